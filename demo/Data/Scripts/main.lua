-- The main script: starts the menu music and shows the main menu, whose script "menu" answers its
-- buttons (the demo level's "New game" among them); then runs one step per frame to the end of
-- the game, playing the sound of each word the level says to it, and at the end gives back the
-- screen it created.
PlayMusic('menu.wav')
-- The purse of a new game: with what the car's guns sell for it buys the rocket launcher, the
-- plasma gun and the gauss gun in the shop.
SetMoney(12000)
local menu = CreateInterface('menu', 0)
ActivateInterface(menu)
while true do
    Update()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == 'release_all' then Release(menu) end
        -- What the level and the car say ("say_show", "say_point", "say_critical", "say_super")
        -- is heard as the sound of that name.
        if command:sub(1, 4) == 'say_' then PlaySpecialSound(command) end
    end
end
