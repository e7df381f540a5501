-- The menu script: the main menu, the settings page and the video page, one of them shown at a
-- time. Every screen whose file names this script sends its clicks here; the first screen
-- activated is the main menu, which then builds the other two.
local main, options, video, shown
local step = 0.1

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
    SetText(options, 'sound_text', 'Sound ' .. Percent(GetSoundVolume()))
    SetText(options, 'music_text', 'Music ' .. Percent(GetMusicVolume()))
    local label, key = FirstAction()
    if label then SetText(options, 'key_text', label .. ': ' .. key) end
end

local function Show(screen)
    if screen == shown then return end
    if shown then DeactivateInterface(shown) end
    shown = screen
    ActivateInterface(screen)
    UpdateInterfaceBuffers(screen)
end

-- Activation hands this script a reference of its own; the screens are held elsewhere.
local function Added(handleText)
    local screen = StringToPointer(handleText)
    Release(screen)
    if not main then
        main, shown = screen, screen
        options = CreateInterface('options', 0)
        video = CreateInterface('video', 0)
    end
end

local buttons = {
    video = function() Show(video) PlayVideo('intro.avi') end,
    options = function() Show(options) ShowSettings() end,
    exit = function() KillAllTasks() end,
    sound_down = function() SetSoundVolume(Stepped(GetSoundVolume(), -step)) ShowSettings() end,
    sound_up = function() SetSoundVolume(Stepped(GetSoundVolume(), step)) ShowSettings() end,
    music_down = function() SetMusicVolume(Stepped(GetMusicVolume(), -step)) ShowSettings() end,
    music_up = function() SetMusicVolume(Stepped(GetMusicVolume(), step)) ShowSettings() end,
    assign_key = function() SetAssignKey() SetText(options, 'key_text', 'Press a key ...') end,
    back = function() SaveActions() Show(main) end,
}

local function KeyAssigned(key)
    local label = FirstAction()
    if label then SetAction(label, key) end
    ShowSettings()
end

local function Heard(command, first)
    if command == 'add_object' then
        Added(first)
    elseif command == 'button' and buttons[first] then
        PlaySpecialSound('click')
        buttons[first]()
    elseif command == 'window' and shown == video then
        StopVideo()
        Show(main)
    elseif command == 'video_end' and shown == video then
        Show(main)
    elseif command == 'key_assign' and shown == options then
        KeyAssigned(first)
    end
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    if shown then UpdateInterface(shown) end
end
