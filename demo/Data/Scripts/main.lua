-- The main script: starts the menu music and shows the main menu, whose script "menu" answers its
-- buttons; then runs one step per frame to the end of the game.
PlayMusic('menu.wav')
local menu = CreateInterface('menu', 0)
ActivateInterface(menu)
while true do
    Update()
end
