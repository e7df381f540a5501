-- The main script: runs from start-up to the end of the game, one step per frame.
while true do
    Update()
end
