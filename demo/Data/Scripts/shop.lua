-- The shop script: the shop page lists the weapons on offer at this mission and the car's three
-- weapon slots. A click on a row chooses it and shows its name, description and price. Buy fits
-- the chosen offer into the first empty slot and pays its price, or says why it cannot (every
-- slot full, too little money) until the next click; Sell empties the chosen slot and gives the
-- weapon's price back; Back fits the car with what the shop holds and hands the screen
-- back to the menu script, which shows and draws its pages, the shop's once this script has filled
-- it. Purchases and the car go to the log.
local screen        -- the page while it is shown, held by the menu script
local offers = {}   -- the keys on offer, by row
local chosen        -- the chosen row: { list = 'offer' or 'fitted', row = n }
local refusal       -- why the last Buy bought nothing, or nil
local kOfferRows, kSlots = 9, 3  -- a row for each weapon of the game, so that every offer is in reach
local kRowTop, kRowStep, kOfferLeft, kFittedLeft = 180, 36, 152, 552  -- in the 1024 x 768 layout
local kMarkerReach = 28  -- the marker's left edge before its row's, in layout units
local kLayoutWidth, kLayoutHeight = 1024, 768

-- Weapon 1 to 3, equipment 1 and 2, bumper, engine, armor, super weapon, its count, mine.
local function Car() return { GetCarInfo() } end

local function Price(key)
    local _, price = GetWeaponInfo(key)
    return price or 0
end

local function Name(key) return GetWeaponInfo(key) or key end

-- A point of the layout on this screen: the page's file is read in layout units, but a window is
-- moved in screen pixels.
local function OnScreen(x, y)
    local width, height = GetScreenSize()
    return x * width / kLayoutWidth, y * height / kLayoutHeight
end

local function ChosenKey()
    if not chosen then return nil end
    local key
    if chosen.list == 'offer' then key = offers[chosen.row] else key = Car()[chosen.row] end
    if key ~= '' then return key end
end

local function ShowChosen()
    local key = ChosenKey()
    SetWindowVisible(screen, 'selection', key ~= nil)
    if not key then
        SetText(screen, 'item_name', '')
        SetText(screen, 'item_price', '')
        return
    end
    local info = { GetWeaponInfo(key) }
    SetText(screen, 'item_name', Name(key) .. '^' .. (info[11] or ''))
    SetText(screen, 'item_price', (chosen.list == 'offer' and 'Price ' or 'Sells for ') .. Price(key))
    local left = chosen.list == 'offer' and kOfferLeft or kFittedLeft
    SetWindowPositionShop(screen, 'selection', OnScreen(left - kMarkerReach, kRowTop + kRowStep * (chosen.row - 1)))
end

local function ShowPage()
    local _, keys = GetWeaponNames()
    offers = keys
    for row = 1, kOfferRows do
        local key = offers[row]
        SetWindowVisible(screen, 'offer' .. row, key ~= nil)
        SetText(screen, 'offer' .. row .. '_text', key and Name(key) .. '  ' .. Price(key) or '')
    end
    local car = Car()
    for slot = 1, kSlots do
        SetText(screen, 'fitted' .. slot .. '_text', car[slot] ~= '' and Name(car[slot]) or '(empty)')
    end
    SetText(screen, 'money', 'Money ' .. GetMoney())
    SetText(screen, 'refusal', refusal or '')
    ShowChosen()
    UpdateInterfaceBuffers(screen)
end

local function FreeSlot(car)
    for slot = 1, kSlots do
        if car[slot] == '' then return slot end
    end
end

local function Buy()
    local key = chosen and chosen.list == 'offer' and offers[chosen.row]
    if not key then return end
    local car, price = Car(), Price(key)
    local slot = FreeSlot(car)
    if not slot or GetMoney() < price then
        SaveLog('shop: cannot buy ' .. key .. ', money ' .. GetMoney())
        refusal = slot and 'Not enough money' or 'Every slot is full:^sell a weapon first'
        ShowPage()
        return
    end
    car[slot] = key
    SetCarInfo(unpack(car))
    SetMoney(GetMoney() - price)
    SaveLog('shop: bought ' .. key .. ' for ' .. price .. ', money ' .. GetMoney())
    chosen = { list = 'fitted', row = slot }
    ShowPage()
end

local function Sell()
    local key = chosen and chosen.list == 'fitted' and ChosenKey()
    if not key then return end
    local car, price = Car(), Price(key)
    car[chosen.row] = ''
    SetCarInfo(unpack(car))
    SetMoney(GetMoney() + price)
    SaveLog('shop: sold ' .. key .. ' for ' .. price .. ', money ' .. GetMoney())
    chosen = nil
    ShowPage()
end

local function Back()
    CommitCarSettings()
    SaveLog('shop: car ' .. table.concat({ GetRealCarInfo() }, ','))
    SendCommandByName('menu', 'shop_closed', '')
end

local function Choose(list, row)
    chosen = { list = list, row = row }
    ShowPage()
end

local buttons = { buy = Buy, sell = Sell, back = Back }
for row = 1, kOfferRows do buttons['offer' .. row] = function() Choose('offer', row) end end
for slot = 1, kSlots do buttons['fitted' .. slot] = function() Choose('fitted', slot) end end

-- Activation hands this script a reference of its own; the menu script holds the page.
local function Heard(command, first)
    if command == 'add_object' then
        screen = StringToPointer(first)
        Release(screen)
        chosen, refusal = nil, nil
        SaveLog('shop: open, money ' .. GetMoney())
        ShowPage()
        SendCommandByName('menu', 'shop_ready', '')
    elseif command == 'delete_object' then
        screen = nil
    elseif command == 'button' and screen and buttons[first] then
        PlaySpecialSound('click')
        refusal = nil
        buttons[first]()
    end
end

while true do
    Update()
    while SetNextCommand(globalObject) do
        Heard(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
    end
end
