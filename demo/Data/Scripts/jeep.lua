-- The demo car's script, named by jeep.rdf: the car's activation hands it the car. The actions of
-- Actions.cfg drive it: the direction keys give the throttle and the steering, "fire" and the
-- left mouse button hold the trigger, "mine" drops mines, "prev_weapon" and "next_weapon" (and the
-- mouse wheel) switch weapons and "super_weapon" fires the smart bomb. Every frame the turret aims
-- at the ground point under the mouse pointer, or at the object there. Each blow the car takes
-- goes to the log and off its armour, by the difficulty's coefficient. When its armour is gone
-- (the main script passes "player_dead" on) the car is destroyed and takes no more input.
-- A car that stays put while a driving key is held lies on its side or is caught: it is jumped
-- sideways, toward one side and then the other, until it moves again; away from a wall or a crate
-- that holds it on one side.
local car
local held = {up = 0, down = 0, left = 0, right = 0}
local pointerX, pointerY = 0.5, 0.5
-- Radians at full lock; a positive angle turns the car to its left.
local lock = 0.45

local function Drive()
    SetCarParams(car, held.up - held.down, (held.left - held.right) * lock)
end

local function Trigger(on)
    SetShot(car, on)
end

-- Keys send a press and a release, the wheel only a release: weapons change on the release.
local onAction = {
    fire = function(down) Trigger(down) end,
    mouse0 = function(down) Trigger(down) end,
    mine = function(down) SetMineShot(car, down) end,
    prev_weapon = function(down) if not down then SetPrevWeapon(car) end end,
    next_weapon = function(down) if not down then SetNextWeapon(car) end end,
    super_weapon = function(down) if down then SmartBomb() end end,
}

local function Act(action, state)
    local down = state == '1'
    if held[action] then
        held[action] = down and 1 or 0
        Drive()
    elseif onAction[action] then
        onAction[action](down)
    end
end

-- A jump through the car's middle cannot turn it: it slides it along the ground, and a car on its
-- side slid toward its underside trips over its lower edge back onto its wheels. Slid toward its
-- roof it only slides, so the next jump goes the other way. Something within reach on one side
-- leaves no room to trip that way: the jump goes away from it, twice as hard, and the next one
-- back toward it.
local kStuckSeconds, kStuckReach = 3, 0.5
local kJumpSideways, kJumpUp = 45, 10
local kHoldReach, kHoldHeight, kAwayFactor = 3.5, 1, 2
local stuckFor, stuckX, stuckY, jumpSide = 0, 0, 0, 1

-- Whether a wall, a crate or an enemy stands within reach of the car's middle that way.
local function HeldFrom(x, y, dx, dy)
    return not CrossPlayerRay(x, y, kHoldHeight, dx * kHoldReach, dy * kHoldReach, 0)
end

local function JumpWhenStuck()
    local x, y = GetPlayerPosition()
    if held.up + held.down == 0 or (x - stuckX) ^ 2 + (y - stuckY) ^ 2 > kStuckReach ^ 2 then
        stuckFor, stuckX, stuckY = 0, x, y
        return
    end
    stuckFor = stuckFor + GetDeltaTime()
    if stuckFor < kStuckSeconds then return end
    -- Across the car's heading in the ground's plane.
    local heading = GetPlayerDirection()
    local acrossX, acrossY = math.sin(heading), -math.cos(heading)
    local heldAcross, heldBack = HeldFrom(x, y, acrossX, acrossY), HeldFrom(x, y, -acrossX, -acrossY)
    local push = 1
    if heldAcross ~= heldBack then
        jumpSide, push = heldAcross and -1 or 1, kAwayFactor
    end
    local side = jumpSide * push
    Jump(car, acrossX * side * kJumpSideways, acrossY * side * kJumpSideways, kJumpUp * push)
    SaveLog('jeep: jumped')
    stuckFor, jumpSide = 0, -jumpSide
end

-- The object under the pointer is aimed at unless it is the car itself.
local function Aim()
    local hit, object, x, y = CrossInterfaceRay(pointerX, pointerY)
    if not hit or object == car then object = nil end
    SetWeaponPos(x, y, 0, object)
end

-- The level holds the car while it is active: the reference activation hands over goes back at once.
-- A new car starts with no key held: a key let go between levels, while no car listened, is not
-- held still.
local function Heard(command, first, second)
    if command == 'add_object' then
        car = StringToPointer(first)
        Release(car)
        for direction in pairs(held) do held[direction] = 0 end
        Drive()
    elseif command == 'delete_object' then
        car = nil
    elseif command == 'mouse_move' then
        pointerX, pointerY = tonumber(first) or pointerX, tonumber(second) or pointerY
    elseif command == 'key_action' and car then
        Act(first, second)
    elseif command == 'damage' then
        SaveLog('jeep: damage ' .. (first or ''))
        if car then DamagePlayer(car, tonumber(first) or 0) end
    elseif command == 'player_dead' and car then
        SaveLog('jeep: destroyed')
        KillPlayer(car)
        car = nil
    end
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    if car then
        Aim()
        JumpWhenStuck()
    end
end
