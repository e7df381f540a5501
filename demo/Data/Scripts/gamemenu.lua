-- The in-game display's script, named by game1024.int: while the demo level is played the menu
-- script activates the display, which hands this script the screen. The display is set once a
-- frame (with the score and the level's time left), at once when the engine asks for it, and
-- drawn; the money the game data reports is written into it and to the log. The level's script, not this one, shows the next check point.
-- The clock stops as the car is lost (the script "main" passes "player_dead" on): the level's
-- time may run out below zero while the wreck burns.
local hud          -- the screen while it is shown
local refreshed    -- set this frame already
local clockStopped

local function Refresh()
    if hud and not refreshed then
        UpdateGameInterface(hud)
        UpdateScore(hud, GetScore())
        if not clockStopped then UpdateTime(hud) end
        refreshed = true
    end
end

local function MoneyChanged(amount)
    SaveLog('gamemenu: change_money ' .. (amount or ''))
    if hud then SetText(hud, 'money', string.format('%d', tonumber(amount) or 0)) end
end

local function Heard(command, first)
    if command == 'add_object' then
        -- The menu script holds the screen: the reference that activation hands over goes back.
        hud = StringToPointer(first)
        Release(hud)
        clockStopped = false
        -- The display keeps the cursor of the last game's weapon, which a car without weapons
        -- would keep: each level begins with the guns' cursor.
        SetCursor(hud, 'bullet')
    elseif command == 'delete_object' then
        hud = nil
    elseif command == 'update_game_interface' then
        Refresh()
    elseif command == 'change_money' then
        MoneyChanged(first)
    elseif command == 'player_dead' then
        clockStopped = true
    end
end

while true do
    Update()
    refreshed = false
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    Refresh()
    if hud then UpdateInterface(hud) end
end
