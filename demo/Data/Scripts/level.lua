-- The script of both campaign levels, named by demo.rdf and dunes.rdf: the level's start activates
-- its mesh, which hands this script the mesh, and the script raises the level's landmark, a radio
-- mast in its south-west corner. Then, as a mission does, every source of the mission
-- lying 60 to 70 units from the car sends two enemies of its kind, a few units apart. A check point
-- reached may drop a bonus where its marker stood, by the chance and the list the mission gives it,
-- and shows the next marker; the last one (the mission lists one line per check point of its
-- level) wins the level, which the menu hears as "level_won". What the enemies report goes to the
-- log, and so do the check points, the car's place and the list of live enemies, a second after
-- the start and every four seconds after that. The car's death (it is this script that the car
-- calls "level") goes to the menu as "car_destroyed" once the wreck has burnt for a while. Its log
-- lines begin with "demo:".
local kSpread = 3
local kFirstDump, kDumpEvery = 1, 4
local kWreckSeconds = 2
local running = false
local sinceStart, nextDump = 0, kFirstDump
local wreckLeft  -- seconds until the menu hears of the car's death; nil while the car lives

-- Two of the source's kind beside it; a point taken by the level's objects or outside the level
-- spawns nothing.
local function SpawnTwo(kind, x, y)
    for _, dx in ipairs({-kSpread, kSpread}) do
        local found, ex, ey = GetPositionForEnemy(kind, 0, 'fixed', x + dx - 2, y - 2)
        if found then AddEnemy(kind, ex, ey) end
    end
end

local function SpawnAtNearSources()
    for point = 1, GetCheckPointsCount() do
        if IsEnemySourceNear(true, point) then
            local kind, fromSource, x, y = GetEnemyType(point, true)
            if fromSource and kind ~= '' then SpawnTwo(kind, x, y) end
        end
    end
end

local function Started(handleText)
    -- The level holds its mesh: the reference that activation hands over goes back at once, once
    -- the mesh has raised the landmark, which its own mesh places.
    local mesh = StringToPointer(handleText)
    Shot('mast', mesh, 0, 0, 0, 0, 1, 0)
    Release(mesh)
    running, sinceStart, nextDump, wreckLeft = true, 0, kFirstDump, nil
    SpawnAtNearSources()
end

-- The level names a check point by its number, the mission by its index from 0.
local function PointReached(number, x, y)
    SaveLog('demo: check_point ' .. (number or ''))
    local index, bonusX, bonusY = tonumber(number), tonumber(x), tonumber(y)
    if index and bonusX and bonusY then
        SetBonus(bonusX, bonusY, index - 1)
    end
    if index == GetCheckPointsCount() then
        SaveLog('demo: level_won')
        SendCommandByName('menu', 'level_won', '')
    else
        ShowCheckPoint()
    end
end

local function Heard(command, first, second, third)
    if command == 'add_object' then
        Started(first)
    elseif command == 'check_point' then
        PointReached(first, second, third)
    elseif command == 'death' then
        SaveLog('demo: death')
        wreckLeft = kWreckSeconds
    elseif command == 'delete_object' then
        running, wreckLeft = false, nil
    elseif command == 'enemy_death' or command == 'enemy_invisible' then
        SaveLog('demo: ' .. command .. ' ' .. (first or ''))
    end
end

local function DumpWhenDue()
    sinceStart = sinceStart + GetDeltaTime()
    if sinceStart < nextDump then return end
    nextDump = nextDump + kDumpEvery
    SaveLog('demo: ' .. GetAICount() .. ' enemies at ' .. string.format('%.2f', sinceStart))
    local x, y = GetPlayerPosition()
    SaveLog(string.format('demo: car at %.1f,%.1f', x or 0, y or 0))
    DumpAIInfo()
end

local function TellOfTheWreckWhenDue()
    wreckLeft = wreckLeft - GetDeltaTime()
    if wreckLeft > 0 then return end
    wreckLeft = nil
    SendCommandByName('menu', 'car_destroyed', '')
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    if running then DumpWhenDue() end
    if wreckLeft then TellOfTheWreckWhenDue() end
end
