-- The in-game interface's script, as far as the level needs it yet: it writes every change of the
-- money it hears to the log.
local function Heard(command, first)
    if command == 'add_object' then
        -- The screen that names this script holds it: the reference activation hands over goes back.
        Release(StringToPointer(first))
    elseif command == 'change_money' then
        SaveLog('gamemenu: change_money ' .. (first or ''))
    end
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
end
