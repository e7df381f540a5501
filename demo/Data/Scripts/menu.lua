-- The menu script: the main menu, the settings page, the video page, the shop page, the save and
-- load page, the high-score page and the page of a won mission, one of them shown at a time, or
-- none while a level is played; the shop script answers the shop's buttons, says "shop_ready" once it has
-- filled the shop's page and "shop_closed" when the player leaves it. The level's script says
-- "level_won" at its last check point and "car_destroyed" once the car's wreck has burnt, and the
-- script "main" passes on "player_dead" as the car is lost and "level_failed" when the level's
-- time has run out: a car lost before that ends the game as a destroyed one. A game that ends
-- leaves the player file's car, the new game's purse and the first mission for the next one, which
-- the main menu's shop can fit out first. Every screen whose file names this script sends its
-- clicks here; the first screen activated is the main menu, which then builds the others and gives
-- them back at the end. The script hears the player's actions too, for the "menu" action, whose
-- key leaves the level wherever Options has put it; Escape closes the page shown. Each command it
-- hears, but the mouse moves and the other actions, goes to the log, and so does each high-score
-- line and each action's row it shows.
local screens = {}  -- by page: main, options, video, shop, saves, scores, complete
local shown         -- the page on the screen; nil while the level is played
local playing = false
local step = 0.1
local kEscape = '27'
local kEnter, kBackspace = '13', '8'
-- P and p save from the level: no action's key and no driving key, so the car stands as the page opens.
local kSaveKeys = {['80'] = true, ['112'] = true}
-- The action that leaves the level, and its row's label: the rows give labels and keys, not names.
local kMenuAction, kMenuLabel = 'menu', 'Menu'
local kEscapeKeyName = 'Esc'
local kSlots, kLongestName = 13, 16
local savesMode             -- 'save' from the level, 'load' from the main menu
local entry                 -- the name being typed for a new high score, or nil
-- The name takes only keys pressed on its page. Until then what is typed is set aside: the first
-- key released there keeps a single character (pressed and released on the page) and drops more
-- (the repeats of a key held from the level); a spell without a typed character, longer than the
-- delay before a held key repeats, opens the name as well.
local kQuietSeconds = 0.75
local entryListens, sinceKey, setAside
local betweenMissions       -- the shop is open between two missions: leaving it plays the next
local lost                  -- how the game the high-score page ends was lost: the title's key
local carLost               -- the car of the level played is lost: its wreck ends the level
local kWinScore = 1000      -- what winning a level adds to the score
-- A won mission says so with the score over the level, which goes on beneath it, for a few
-- seconds of the game's clock or until a click.
local kCompleteSeconds = 3
local completeLeft          -- the seconds the page of the won mission has left; nil while not shown
-- The purse of a new game: with what the car's guns sell for it buys the rocket launcher, the
-- plasma gun and the gauss gun in the shop.
local kNewGamePurse = 12000

-- The campaign by mission number from 1, the number the shop's items count their first mission
-- by: each mission's level, its mission file and the seconds it gives the level.
local kMissions = {
    {level = 'demo', file = 'demo.mis', seconds = 180},
    {level = 'dunes', file = 'dunes.mis', seconds = 240},
}
local kFirstMission, kLastMission = 1, #kMissions

local function Percent(volume)
    return tostring(ToInt(volume * 100 + 0.5)) .. '%'
end

local function Stepped(volume, delta)
    volume = volume + delta
    if volume < 0 then return 0 end
    if volume > 1 then return 1 end
    return volume
end

-- One row of the settings page for each action of Actions.cfg, in its order: the label and the
-- key, or a prompt while that row's key is being assigned. Rows beyond the actions are hidden.
local kActionRows = 12
local assigning             -- the row whose key the next released key becomes, or nil

local function ShowActions()
    local _, keys, labels = GetActionNames()
    for row = 1, kActionRows do
        local label = labels[row]
        local text = ''
        if label then
            text = label .. ': ' .. (row == assigning and 'press a key' or keys[row])
            SaveLog('menu: action ' .. row .. ' ' .. label .. ' ' .. keys[row])
        end
        SetWindowVisible(screens.options, 'key' .. row, label ~= nil)
        SetText(screens.options, 'key' .. row .. '_text', text)
    end
    UpdateInterfaceBuffers(screens.options)
end

-- The difficult game's row, its box ticked while the game is the difficult one. The box and the
-- tick are pictures on the row that let the pointer through, so that a click on them is the row's.
local function ShowDifficult()
    local difficult = GetDifficult()
    LockButton(screens.options, 'difficult_box')
    LockButton(screens.options, 'difficult_tick')
    SetWindowVisible(screens.options, 'difficult_tick', difficult == 1)
    SaveLog('menu: difficult ' .. difficult)
end

local function ShowSettings()
    SetText(screens.options, 'sound_text', 'Sound ' .. Percent(GetSoundVolume()))
    SetText(screens.options, 'music_text', 'Music ' .. Percent(GetMusicVolume()))
    ShowDifficult()
    ShowActions()
end

-- The next key released is the row's; a click on another row moves the prompt there.
local function AssignKey(row)
    assigning = row
    SetAssignKey()
    ShowActions()
end

-- The key of the "menu" action; nil when Actions.cfg has no such action or it has lost its key to
-- another one.
local function MenuKey()
    local _, keys, labels = GetActionNames()
    for row, label in ipairs(labels) do
        if label == kMenuLabel and keys[row] ~= '' and keys[row] ~= GetString('undefined') then
            return keys[row]
        end
    end
end

local function KeyAssigned(key)
    local _, _, labels = GetActionNames()
    local label = labels[assigning]
    assigning = nil
    if label then SetAction(label, key) end
    ShowActions()
end

-- A page shown over the level takes the pointer: the display's aiming cursor, which follows the
-- mouse as well, is set aside (the display switches it by the weapon only while it has one) and
-- comes back when the level is played on.
local aimingCursor          -- the display's cursor while a page covers the level, or nil

local function SetAimingCursorAside()
    if playing and not aimingCursor then
        aimingCursor = GetCursor(screens.game)
        SetCursor(screens.game, '')
    end
end

local function BringAimingCursorBack()
    if aimingCursor and playing then SetCursor(screens.game, aimingCursor) end
    aimingCursor = nil
end

local function Hide()
    if shown then DeactivateInterface(screens[shown]) end
    shown = nil
    BringAimingCursorBack()
end

local function Show(page)
    if page == shown then return end
    Hide()
    shown = page
    SetAimingCursorAside()
    ActivateInterface(screens[page])
    UpdateInterfaceBuffers(screens[page])
end

-- The shop's page is filled by its own script when activated, and takes the screen only once
-- that script says it is ready, so that its first frame is complete; until then the page before
-- it stays on the screen and answers nothing.
local shopOpening = false

local function OpenShop()
    shopOpening = true
    ActivateInterface(screens.shop)
end

local function ShopReady()
    shopOpening = false
    Hide()
    shown = 'shop'
    UpdateInterfaceBuffers(screens.shop)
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
        screens.saves = CreateInterface('saves', 0)
        screens.scores = CreateInterface('scores', 0)
        screens.game = CreateInterface('game', 0)
        screens.complete = CreateInterface('complete', 0)
    end
end

-- The current mission of the campaign; a number beyond it (a save of another data set) plays
-- the nearest one.
local function CurrentMission()
    local number = GetCurrentMission()
    return kMissions[math.max(kFirstMission, math.min(number, kLastMission))]
end

-- The current mission's level with the follow camera and its first check point, under the in-game
-- display.
local function PlayLevel()
    local mission = CurrentMission()
    Hide()
    -- The display times the check point's notice while it sees one pending; set once without a
    -- level, it shows the notice again for the new level's first check point.
    UpdateGameInterface(screens.game)
    InitLevel(mission.level)
    LoadMissionInfo(mission.file)
    StartLevel()
    SetLevelTime(mission.seconds)
    PlayMusic('level.wav')
    ShowCheckPoint()
    ActivateInterface(screens.game)
    playing, carLost = true, false
end

-- The car of the player file, the purse and the first mission of a new game, for the game to
-- come: the main menu's shop offers what that mission offers.
local function ReadyNewGame()
    InitPlayer()
    SetMoney(kNewGamePurse)
    SetCurrentMission(kFirstMission)
end

local function NewGame()
    SetKills(0)
    PlayLevel()
end

-- The two lines where a new result's name is typed, the name on a line of its own so that the
-- longest stays within the panel; empty when there is none.
local function ShowEntry()
    local typing = entry and ('Your score ' .. GetScore() .. ', your name:^' .. entry .. '_') or ''
    SetText(screens.scores, 'entry', typing)
end

-- The twelve lines of the table; after a destroyed car or the time run out the page says so and
-- offers a new game.
local function ShowScores()
    SetTextString(screens.scores, 'title', lost or 'high_scores')
    SetText(screens.scores, 'new_game_label', lost and GetString('new_game') or '')
    SetWindowVisible(screens.scores, 'new_game', lost ~= nil)
    Show('scores')
    for line = 1, 12 do
        local name, score = GetScoreLine(line - 1)
        SetText(screens.scores, 'line' .. line, line .. '.  ' .. name .. '  ' .. score)
        SaveLog('menu: high score ' .. line .. ' ' .. name .. ' ' .. score)
    end
    ShowEntry()
end

-- The typed name takes the score's line, "noname" when nothing was typed; the score is then
-- spent, so leaving again does not enter it twice.
local function EnterScore()
    local score, name = GetScore(), entry
    entry = nil
    local line = AddScore(score)
    if line >= 0 then SetScoreLine(name ~= '' and name or 'noname', score, line) end
    SetKills(0)
    ShowScores()
end

local function TypeName(code)
    if not entryListens then
        sinceKey = 0
        table.insert(setAside, code)
        return
    end
    if code == kEnter then EnterScore() return end
    if code == kBackspace then
        entry = entry:sub(1, -2)
    elseif (tonumber(code) or 0) >= 32 and #entry < kLongestName then
        entry = entry .. GetChar(code)
    end
    ShowEntry()
end

local function KeyReleasedOnEntry()
    local typed = setAside
    setAside = {}
    if #typed > 1 then return end
    entryListens = true
    if typed[1] then TypeName(typed[1]) end
end

local function EndLevel()
    StartGlobalTimer()
    DeactivateInterface(screens.game)
    StopLevel()
    DeleteLevel()
    PlayMusic('menu.wav')
    playing = false
end

-- The high-score page at the end of a game, with the line for the player's name when the score
-- earns one, and how it was lost ("car_destroyed", "time_out") when it was; from then on the car
-- and the purse are a new game's.
local function ShowFinalScores(how)
    lost = how
    ReadyNewGame()
    entry = IsInTable(GetScore()) and '' or nil
    entryListens, sinceKey, setAside = false, 0, {}
    if entry then SetAssignKey() end
    ShowScores()
end

-- The menu's key ends the level, keeps the game in the autosave slot and brings the main menu
-- back, or first the high-score page when the score earns a line.
local function LeaveLevel()
    EndLevel()
    SaveGame('save13.sav')
    if IsInTable(GetScore()) then
        ShowFinalScores()
    else
        ReadyNewGame()
        Show('main')
    end
end

-- The last check point reached: the win adds to the score at once, and the page that says so
-- shows it; nothing the level does from then on (the car lost, the time run out, a key) counts.
local function LevelWon()
    SetKills(GetScore() + kWinScore)
    completeLeft = kCompleteSeconds
    SetText(screens.complete, 'score', 'Score ' .. GetScore())
    SaveLog('menu: mission complete, score ' .. GetScore())
    -- Shown while still playing, so that the page's pointer takes the aiming cross's place.
    Show('complete')
    playing = false
end

-- The won mission's page done with: the next mission, kept in the autosave slot, after the shop;
-- the last mission won ends the game on the high-score page. The page stays until the next one
-- takes the screen.
local function MissionCompleted()
    completeLeft = nil
    EndLevel()
    local next = GetCurrentMission() + 1
    if next > kLastMission then
        ShowFinalScores()
        return
    end
    SetCurrentMission(next)
    SaveGame('save13.sav')
    betweenMissions = true
    OpenShop()
end

-- The time ran out: the game ends on the high-score page, which says so.
local function LevelFailed()
    EndLevel()
    ShowFinalScores('time_out')
end

local function CarDestroyed()
    EndLevel()
    ShowFinalScores('car_destroyed')
end

local function ShopClosed()
    if betweenMissions then
        betweenMissions = false
        PlayLevel()
    else
        Show('main')
    end
end

-- A slot's title, "(empty)" when it holds no game; the last slot is named the autosave's on both
-- pages, whether it holds one yet or not.
local function SlotTitle(slot, title)
    if title ~= '' then return title end
    return slot == kSlots and GetString('autosave') .. ' (empty)' or '(empty)'
end

-- The slots with their titles; saving pauses the level beneath.
local function ShowSaves(mode)
    savesMode = mode
    if mode == 'save' then StopGlobalTimer() end
    Show('saves')
    SetText(screens.saves, 'title', mode == 'save' and 'Save game' or 'Load game')
    local _, titles = GetSaves()
    for slot = 1, kSlots do
        SetText(screens.saves, 'slot' .. slot .. '_text', slot .. '.  ' .. SlotTitle(slot, titles[slot]))
    end
end

local function LeaveSaves()
    if savesMode == 'save' then
        StartGlobalTimer()
        Hide()
    else
        Show('main')
    end
end

-- Saving goes back to the level; loading a slot that holds a game plays it on.
local function SlotClicked(slot)
    local name = 'save' .. slot .. '.sav'
    if savesMode == 'save' then
        SaveGame(name)
        LeaveSaves()
        return
    end
    local _, titles = GetSaves()
    if titles[slot] == '' then return end
    LoadGame(name)
    PlayLevel()
end

-- Each page answers its own buttons only: the pages share this script and some of their buttons'
-- names.
local buttons = {
    main = {
        new_game = NewGame,
        video = function() Show('video') PlayVideo('intro.avi') end,
        options = function() Show('options') ShowSettings() end,
        shop = OpenShop,
        exit = function() KillAllTasks() end,
        load = function() ShowSaves('load') end,
        scores = function() lost = nil ShowScores() end,
    },
    options = {
        sound_down = function() SetSoundVolume(Stepped(GetSoundVolume(), -step)) ShowSettings() end,
        sound_up = function() SetSoundVolume(Stepped(GetSoundVolume(), step)) ShowSettings() end,
        music_down = function() SetMusicVolume(Stepped(GetMusicVolume(), -step)) ShowSettings() end,
        music_up = function() SetMusicVolume(Stepped(GetMusicVolume(), step)) ShowSettings() end,
        difficult = function() SetDifficult(GetDifficult() ~= 1) ShowSettings() end,
        back = function() assigning = nil SaveActions() Show('main') end,
    },
    saves = {back = LeaveSaves},
    scores = {
        back = function() if entry then EnterScore() end Show('main') end,
        new_game = function() if entry then EnterScore() end NewGame() end,
    },
}
for slot = 1, kSlots do
    buttons.saves['slot' .. slot] = function() SlotClicked(slot) end
end
for row = 1, kActionRows do
    buttons.options['key' .. row] = function() AssignKey(row) end
end

local function ShownButton(name)
    local page = shown and not shopOpening and buttons[shown]
    return page and page[name]
end

-- Escape closes the page shown as its Back does; the main menu and the shop's page (its own
-- script's) stay, and so do the settings while a key is assigned, for Escape may be that key, and
-- the high scores while a name is typed.
local function ClosePage()
    if shopOpening then return end
    if shown == 'options' and not assigning then
        buttons.options.back()
    elseif shown == 'video' then
        StopVideo()
        Show('main')
    elseif shown == 'saves' then
        LeaveSaves()
    elseif shown == 'scores' and not entry then
        buttons.scores.back()
    end
end

-- Esc as the menu's key (or with no key for the menu): the page shown closes, and the level, with
-- no page over it, is left.
local function EscapeAsMenu()
    if playing and not shown then
        LeaveLevel()
    else
        ClosePage()
    end
end

-- One press of Esc while the "menu" action is on it comes both as the action and as the typed
-- Escape: the action then does all of Escape's work and the typed one nothing, so the press acts
-- once whichever is heard first. On another key the menu's key leaves the level, the save page
-- over it included, and Escape closes pages only.
local function MenuPressed()
    if MenuKey() == kEscapeKeyName then
        EscapeAsMenu()
    elseif playing then
        LeaveLevel()
    end
end

local function EscapeTyped()
    local menuKey = MenuKey()
    if not menuKey then
        EscapeAsMenu()
    elseif menuKey ~= kEscapeKeyName then
        ClosePage()
    end
end

-- What the log keeps of a command: the menu action's with its press or release; nothing of the
-- mouse moves and the other actions, which come with every key and button of the level.
local function Logged(command, first, second)
    if command == 'key_action' then
        if first == kMenuAction then SaveLog('menu: key_action ' .. first .. ',' .. (second or '')) end
    elseif command ~= 'mouse_move' then
        SaveLog('menu: ' .. command .. ' ' .. (first or ''))
    end
end

local function Heard(command, first, second)
    Logged(command, first, second)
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
    elseif command == 'window' and completeLeft then
        MissionCompleted()
    elseif command == 'key_assign' and shown == 'options' and assigning then
        KeyAssigned(first)
    elseif command == 'key_assign' and shown == 'scores' and entry and not entryListens then
        KeyReleasedOnEntry()
    elseif command == 'shop_ready' and shopOpening then
        ShopReady()
    elseif command == 'shop_closed' and shown == 'shop' then
        ShopClosed()
    elseif command == 'level_won' and playing then
        LevelWon()
    elseif command == 'player_dead' and playing then
        carLost = true
    elseif command == 'level_failed' and playing and not carLost then
        LevelFailed()
    elseif command == 'car_destroyed' and playing then
        CarDestroyed()
    elseif command == 'key_action' and first == kMenuAction and second == '1' then
        MenuPressed()
    elseif command == 'key' and first == kEscape then
        EscapeTyped()
    elseif command == 'key' and kSaveKeys[first] and playing and not shown then
        ShowSaves('save')
    elseif command == 'key' and entry and shown == 'scores' then
        TypeName(first)
    elseif command == 'release_all' then
        Release(screens.options)
        Release(screens.video)
        Release(screens.shop)
        Release(screens.saves)
        Release(screens.scores)
        Release(screens.game)
        Release(screens.complete)
    end
end

ReadyNewGame()
while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
    if entry and not entryListens then
        sinceKey = sinceKey + GetDeltaTime()
        entryListens = sinceKey >= kQuietSeconds
        if entryListens then setAside = {} end
    end
    if completeLeft then
        completeLeft = completeLeft - GetDeltaTime()
        if completeLeft <= 0 then MissionCompleted() end
    end
    if shown then UpdateInterface(screens[shown]) end
end
