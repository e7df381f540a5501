-- The demo's crates: every blow that reaches one goes to the log with its strength. The level
-- holds its crates, so the reference that activation hands over goes back at once.
while true do
    Update()
    while SetNextCommand(globalObject) do
        local command, first = GetCurrentCommand(globalObject), GetCurrentParams(globalObject)
        if command == 'add_object' then
            Release(StringToPointer(first))
        elseif command == 'damage' then
            SaveLog('crate: damage ' .. (first or ''))
        end
    end
end
