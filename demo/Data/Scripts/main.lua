-- The main script: starts the menu music and shows the main menu, whose script "menu" answers its
-- buttons ("New game" among them); then runs one step per frame to the end of the game, when it
-- gives back the screen it created, playing the sound of each word the level says to it. The level
-- tells this script's category when its time has run out; the menu ends the game then, unless the
-- car was lost first. The car tells it when its armour is gone or it fell out of the world: the
-- car's script destroys the car then, the menu waits for its wreck and the display stops its clock.
PlayMusic('menu.wav')
local menu = CreateInterface('menu', 0)
ActivateInterface(menu)
while true do
    Update()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == 'release_all' then
            Release(menu)
        elseif command == 'level_failed' then
            SendCommandByName('menu', 'level_failed', '')
        elseif command == 'player_dead' then
            for _, name in ipairs({'jeep', 'menu', 'gamemenu'}) do
                SendCommandByName(name, 'player_dead', '')
            end
        elseif command:sub(1, 4) == 'say_' then
            -- What the level and the car say ("say_show", "say_point", "say_critical", "say_super")
            -- is heard as the sound of that name.
            PlaySpecialSound(command)
        end
    end
end
