-- The demo car's script, named by jeep.rdf: the car's activation hands it the car. The actions of
-- Actions.cfg drive it: the direction keys give the throttle and the steering, "fire" and the
-- left mouse button hold the trigger, "mine" drops mines, "prev_weapon" and "next_weapon" (and the
-- mouse wheel) switch weapons and "super_weapon" fires the smart bomb. Every frame the turret aims
-- at the ground point under the mouse pointer, or at the object there. Each blow the car takes
-- goes to the log and off its armour, by the difficulty's coefficient. When its armour is gone
-- (the main script passes "player_dead" on) the car is destroyed and takes no more input. A car
-- that lies on its side or its roof is righted by the car itself; one on its wheels, held at a wall,
-- is the player's to drive away.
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
    end
end
