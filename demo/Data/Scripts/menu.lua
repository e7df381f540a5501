-- The menu script: the main menu, the settings page, the video page and the shop page, one of them
-- shown at a time, or none while the demo level is played; the shop script answers the shop's
-- buttons and says "shop_closed" when the player leaves it. Every screen whose file names this script sends
-- its clicks here; the first screen activated is the main menu, which then builds the other two
-- and gives them back at the end. Each command it hears, but the mouse moves, goes to the log.
local screens = {}  -- by page: main, options, video, shop
local shown         -- the page on the screen; nil while the level is played
local playing = false
local step = 0.1
local kEscape = '27'

local function Percent(volume)
    return tostring(ToInt(volume * 100 + 0.5)) .. '%'
end

local function Stepped(volume, delta)
    volume = volume + delta
    if volume < 0 then return 0 end
    if volume > 1 then return 1 end
    return volume
end

-- The first action of Actions.cfg is the one whose key the page shows and assigns.
local function FirstAction()
    local count, keys, labels = GetActionNames()
    if count > 0 then return labels[1], keys[1] end
end

local function ShowSettings()
    SetText(screens.options, 'sound_text', 'Sound ' .. Percent(GetSoundVolume()))
    SetText(screens.options, 'music_text', 'Music ' .. Percent(GetMusicVolume()))
    local label, key = FirstAction()
    if label then SetText(screens.options, 'key_text', label .. ': ' .. key) end
end

local function Hide()
    if shown then DeactivateInterface(screens[shown]) end
    shown = nil
end

local function Show(page)
    if page == shown then return end
    Hide()
    shown = page
    ActivateInterface(screens[page])
    UpdateInterfaceBuffers(screens[page])
end

-- Activation hands this script a reference of its own; the screens are held elsewhere.
local function Added(handleText)
    local screen = StringToPointer(handleText)
    Release(screen)
    if not screens.main then
        screens.main, shown = screen, 'main'
        screens.options = CreateInterface('options', 0)
        screens.video = CreateInterface('video', 0)
        screens.shop = CreateInterface('shop', 0)
        screens.game = CreateInterface('game', 0)
    end
end

-- The demo level with the follow camera and its first check point, under the in-game display.
local function NewGame()
    Hide()
    InitLevel('demo')
    LoadMissionInfo('demo.mis')
    StartLevel()
    ShowCheckPoint()
    ActivateInterface(screens.game)
    playing = true
end

-- Escape ends the level and brings the main menu back.
local function LeaveLevel()
    DeactivateInterface(screens.game)
    StopLevel()
    DeleteLevel()
    playing = false
    Show('main')
end

-- Each page answers its own buttons only: a hidden screen still reports a release over the
-- button it last had under the mouse.
local buttons = {
    main = {
        new_game = NewGame,
        video = function() Show('video') PlayVideo('intro.avi') end,
        options = function() Show('options') ShowSettings() end,
        shop = function() Show('shop') end,
        exit = function() KillAllTasks() end,
    },
    options = {
        sound_down = function() SetSoundVolume(Stepped(GetSoundVolume(), -step)) ShowSettings() end,
        sound_up = function() SetSoundVolume(Stepped(GetSoundVolume(), step)) ShowSettings() end,
        music_down = function() SetMusicVolume(Stepped(GetMusicVolume(), -step)) ShowSettings() end,
        music_up = function() SetMusicVolume(Stepped(GetMusicVolume(), step)) ShowSettings() end,
        assign_key = function() SetAssignKey() SetText(screens.options, 'key_text', 'Press a key ...') end,
        back = function() SaveActions() Show('main') end,
    },
}

local function ShownButton(name)
    local page = shown and buttons[shown]
    return page and page[name]
end

local function KeyAssigned(key)
    local label = FirstAction()
    if label then SetAction(label, key) end
    ShowSettings()
end

local function Heard(command, first)
    if command ~= 'mouse_move' then SaveLog('menu: ' .. command .. ' ' .. (first or '')) end
    if command == 'add_object' then
        Added(first)
    elseif command == 'button' and ShownButton(first) then
        PlaySpecialSound('click')
        ShownButton(first)()
    elseif command == 'window' and shown == 'video' then
        StopVideo()
        Show('main')
    elseif command == 'video_end' and shown == 'video' then
        Show('main')
    elseif command == 'key_assign' and shown == 'options' then
        KeyAssigned(first)
    elseif command == 'shop_closed' and shown == 'shop' then
        Show('main')
    elseif command == 'key' and first == kEscape and playing then
        LeaveLevel()
    elseif command == 'release_all' then
        Release(screens.options)
        Release(screens.video)
        Release(screens.shop)
        Release(screens.game)
    end
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    if shown then UpdateInterface(screens[shown]) end
end
