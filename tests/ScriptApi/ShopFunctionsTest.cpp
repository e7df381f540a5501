// The shop functions over small item tables of the test's own: an item's texts and numbers in
// record order, what the shop offers by mission and fitted slots, the two car configurations, the
// automatic fitting by budget over the presets, and the money with its notice to "gamemenu".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptApiFixture.h"
#include "Support/ScriptCommands.h"

namespace {

// Lays a second CPGameData, built from the item tables below, over the one the base fixture
// loaded. The scripts then work on the object that data owns, so a test can set money or mission
// directly and see the effect through Call, or the other way round.
class ShopFunctionsTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        // The last number of a line is the mission from which the item is offered: mgun from 0,
        // nuke only from 16. The two rocket lines differ in their fourth field and description,
        // which shows the line that answers for the key.
        PutData("w_info.dat",
                "mgun; w_mgun; 100; 2; 3.5; 4; 5.5; 6.5; 7; 8.5; 9.5; w_mgun_d; 0\n"
                "rocket; w_rocket; 300; 1; 0; 0; 60; 0.5; 10; 1; 0; w_nowhere_d; 1\n"
                "gauss; w_gauss; 800; 1; 0; 0; 120; 0.25; 5; 0.5; 0; w_gauss_d; 2\n"
                "rocket; w_rocket; 300; 3; 0; 0; 60; 0.5; 10; 1; 0; w_rocket_d; 1\n"
                "nuke; w_nuke; 9000; 1; 0; 0; 1; 1; 1; 1; 0; w_nuke_d; 16\n");
        PutData("m_info.dat", "mine; m_mine; 50; 1; 2.5; 3.5; 4; 5.5; 6.5; 7.5; m_mine_d; 2\n");
        PutData("sw_info.dat", "smart; sw_smart; 500; sw_smart_d; 0\n");
        PutData("b_info.dat", "bamper1; b_1; 60; 1.5; b_1_d; 1\n");
        PutData("e_info.dat", "repair; e_repair; 70; 2.5; e_repair_d; 0\nlaser; e_laser; 40; 0; e_laser_d; 0\n");
        PutData("a_info.dat", "armor1; a_1; 80; 150; a_1_d; 3\n");
        PutData("d_info.dat", "engine1; d_1; 90; 1.5; 2.5; 3.5; 0.25; 0.5; d_1_d; 5\n");
        // Items whose text keys have no line here, such as w_rocket or b_1, come back with an
        // empty text. The key strings_only has a text but belongs to no item.
        PutData("strings.txt", "w_mgun ~ Machine gun\nw_mgun_d ~ Fires fast\nm_mine ~ Mine\nm_mine_d ~ Drops\n"
                               "sw_smart ~ Smart bomb\nd_1 ~ Engine\nstrings_only ~ Only a text\n");
        // Presets 0 to 5 of missions 1 and 2, from dear to cheap so that the walk down shows.
        PutData("shop.dat", "rocket;none;none;none;none;none;none;none;0;none\n"   // 300
                            "gauss;none;none;none;none;none;none;none;0;none\n"    // 800
                            "mgun;none;none;none;none;none;none;none;0;none\n"     // 100
                            "mgun;rocket;none;none;none;none;none;none;0;none\n"   // 400
                            "gauss;rocket;none;none;none;none;none;none;0;none\n"  // 1100
                            "gauss;rocket;mgun;none;none;none;none;none;2;mine\n");  // 2250
        // Worth 100 for mgun and 50 for the mine; AutoSetting adds these 150 to the money.
        PutData("player.dat", "mgun\nnone\nnone\nmine\n");
        // Must be saved before the next object is built, so that TearDown can put the base
        // fixture's data back.
        previousData = CPGameData::Instance;
        data = std::make_unique<CPGameData>();
        data->Load();
        gameMenu = MakeManaged<CPLuaScript>("gamemenu", "interface");
        TempWorkingFolder::PutFile("Data/Scripts/gamemenu.lua", "while true do Update() end");
        gameMenu->Load("gamemenu");
        gameMenu->Start();
        // Money notices go to the script named "gamemenu", so it has to be in the manager; its
        // endless loop keeps it from finishing.
        CPScriptManager::Instance->AddScript(gameMenu);
        // Joins the two results of a name function, for example "2:rocket,rocket". The count is
        // the one returned, not one taken from the table, so a mismatch between them would show.
        Run("function Listed(count, keys) return count .. ':' .. table.concat(keys, ',') end");
    }
    void TearDown() override
    {
        gameMenu = nullptr;
        data.reset();
        // Put back before the base TearDown, which destroys the object it points to.
        CPGameData::Instance = previousData;
        ScriptApiFixture::TearDown();
    }

    static void PutData(const std::string& name, const std::string& contents)
    {
        TempWorkingFolder::PutFile("Data/" + name, contents);
    }

    std::unique_ptr<CPGameData> data;
    CPPtr<CPLuaScript> gameMenu;

private:
    CPGameData* previousData = nullptr;
};

// Unknown keys are told from empty fields by the number of results: GetWeaponInfo('armor1')
// returns nothing at all, as its key is in another table, whereas a missing text only leaves its
// place between the bars empty.
TEST_F(ShopFunctionsTest, AnItemGivesItsTextsAndNumbersInRecordOrderAndAnUnknownKeyNothing)
{
    struct Case {
        const char* call;
        const char* results;
    } cases[] = {
        {"GetWeaponInfo('mgun')", "Machine gun|100|2|3.5|4|5.5|6.5|7|8.5|9.5|Fires fast|0"},
        {"GetMineInfo('mine')", "Mine|50|1|2.5|3.5|4|5.5|6.5|7.5|Drops|2"},
        {"GetSuperWeaponInfo('smart')", "Smart bomb|500||0"},
        {"GetBumperInfo('bamper1')", "|60|1.5||1"},
        {"GetEquipmentInfo('repair')", "|70|2.5||0"},
        {"GetArmorInfo('armor1')", "|80|150||3"},
        {"GetEngineInfo('engine1')", "Engine|90|1.5|2.5|3.5|0.25|0.5||5"},
        // The map answers the later of two lines with one key.
        {"GetWeaponInfo('rocket')", "|300|3|0|0|60|0.5|10|1|0||1"},
        {"GetWeaponInfo('armor1')", ""},
        {"GetArmorInfo('')", ""},
        {"GetEngineInfo()", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.call), c.results) << c.call;
}

TEST_F(ShopFunctionsTest, TheShopOffersWhatTheMissionReachesAndTheCarDoesNotCarry)
{
    // At mission 1 with mgun fitted, both rocket lines are offered and gauss (2) and nuke (16) are
    // not yet reached. Fitting one rocket hides both lines, since the key is compared. The
    // difficult flag shifts the reach: mission 1 then offers gauss, and mission 20 no longer
    // offers nuke. A super weapon stays on offer at a count of 2 and goes at 3.
    struct Case {
        const char* setup;
        const char* call;
        const char* offered;
    } cases[] = {
        {"SetCurrentMission(1)", "GetWeaponNames()", "2:rocket,rocket"},  // mgun is fitted
        {"SetCurrentMission(2)", "GetWeaponNames()", "3:rocket,gauss,rocket"},
        {"SetCurrentMission(1) SetCarInfo('', '', '')", "GetWeaponNames()", "3:mgun,rocket,rocket"},
        {"SetCurrentMission(1) SetCarInfo('', 'rocket', '')", "GetWeaponNames()", "1:mgun"},
        {"SetCurrentMission(0) SetCarInfo()", "GetWeaponNames()", "1:mgun"},
        {"SetCurrentMission(1) SetDifficult(true)", "GetWeaponNames()", "3:rocket,gauss,rocket"},
        {"SetCurrentMission(20) SetDifficult(true)", "GetWeaponNames()", "3:rocket,gauss,rocket"},
        {"SetCurrentMission(20)", "GetWeaponNames()", "4:rocket,gauss,rocket,nuke"},
        {"SetCurrentMission(2)", "GetMineNames()", "0:"},
        {"SetCurrentMission(2) SetCarInfo()", "GetMineNames()", "1:mine"},
        {"SetCurrentMission(1) SetCarInfo('', '', '', 'laser', '')", "GetEquipmentNames()", "1:repair"},
        {"SetCurrentMission(1) SetCarInfo('', '', '', 'laser', 'repair')", "GetEquipmentNames()", "0:"},
        {"SetCurrentMission(1) SetCarInfo('', '', '', '', '', 'bamper1')", "GetBumperNames()", "0:"},
        {"SetCurrentMission(3)", "GetArmorNames()", "1:armor1"},
        {"SetCurrentMission(4)", "GetEngineNames()", "0:"},
        {"SetCurrentMission(5) SetCarInfo('', '', '', '', '', '', 'engine1')", "GetEngineNames()", "0:"},
        {"SetCurrentMission(1) SetCarInfo('', '', '', '', '', '', '', '', 'smart', 2)", "GetSuperWeaponNames()",
         "1:smart"},
        {"SetCurrentMission(1) SetCarInfo('', '', '', '', '', '', '', '', 'smart', 3)", "GetSuperWeaponNames()", "0:"},
    };
    for (const Case& c : cases) {
        // The game data keeps its state between cases, so the flag and the fitting are reset here.
        // The mission is not, which is why each setup sets it.
        Run("SetDifficult(false) SetCarInfo('mgun', '', '', '', '', '', '', '', '', 0, 'mine')");
        ASSERT_EQ(Run(c.setup), "") << c.setup;
        EXPECT_EQ(Call("Listed(" + std::string(c.call) + ")"), c.offered) << c.setup << " " << c.call;
    }
}

TEST_F(ShopFunctionsTest, OnlyAKeyOfAnItemTableIsAValidName)
{
    // One key from each of the seven item tables.
    for (const char* name : {"mgun", "mine", "smart", "bamper1", "laser", "armor1", "engine1"})
        EXPECT_EQ(Call(std::string("IsValidGameDataName('") + name + "')"), "true") << name;
    // Text keys such as w_mgun do not count, and case matters.
    for (const char* call : {"IsValidGameDataName('strings_only')", "IsValidGameDataName('w_mgun')",
                             "IsValidGameDataName('')", "IsValidGameDataName('MGUN')", "IsValidGameDataName()"})
        EXPECT_EQ(Call(call), "false") << call;
}

TEST_F(ShopFunctionsTest, TheShopConfigurationBecomesTheCarsOnlyWhenCommitted)
{
    // Eleven fields: three weapons, two pieces of equipment, bumper, engine, armor, super weapon,
    // its count, and the mine.
    const char* const kPlayers = "mgun|||||||||0|mine";
    EXPECT_EQ(Call("GetCarInfo()"), kPlayers);
    EXPECT_EQ(Call("GetRealCarInfo()"), kPlayers);
    Run("SetCarInfo('gauss', 'rocket', 'anything', 'repair', 'laser', 'bamper1', 'engine1', 'armor1', 'smart', 2.9, "
        "'mine')");
    const char* const kBought = "gauss|rocket|anything|repair|laser|bamper1|engine1|armor1|smart|2|mine";
    EXPECT_EQ(Call("GetCarInfo()"), kBought) << "keys are not checked, the count is truncated";
    EXPECT_EQ(Call("GetRealCarInfo()"), kPlayers);
    Run("CommitCarSettings()");
    EXPECT_EQ(Call("GetRealCarInfo()"), kBought);
    // Changing the shop's configuration after the commit leaves the car's as it was, so the commit
    // copies the values.
    Run("SetCarInfo('mgun')");
    EXPECT_EQ(Call("GetCarInfo()"), "mgun|||||||||0|") << "missing arguments are empty slots";
    EXPECT_EQ(Call("GetRealCarInfo()"), kBought);
}

TEST_F(ShopFunctionsTest, AutoSettingFitsTheDearestPresetOfTheMissionThatTheBudgetBuys)
{
    // The budget is the money plus the worth of the fitted car, and the walk goes down from the
    // mission's last preset to the first one that fits. With 1000 the budget is 1150: preset 5 at
    // 2250 is too dear, preset 4 at 1100 fits and leaves 50. An exact match is enough, as 2100 +
    // 150 buys preset 5. Order decides, not price, as the mission 1 case with 1000 shows.
    struct Case {
        int mission;
        float money;  // besides the player's car, which is worth 150
        const char* weapon1;
        const char* weapon2;
        float moneyAfter;
    } cases[] = {
        {2, 2100, "gauss", "rocket", 0},  // preset 5 at 2250
        {2, 1000, "gauss", "rocket", 50},  // preset 4 at 1100
        {2, 400, "mgun", "rocket", 150},  // preset 3 at 400
        {1, 1000, "mgun", "", 1050},  // preset 2 at 100, though preset 1 at 800 fits
        {9, 2100, "gauss", "rocket", 0},  // past the presets: from the last one down
        {1, -100, "", "", -100},  // nothing fits
        {0, 5000, "", "", 5000},  // no preset belongs to mission 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        SCOPED_TRACE(c.money);
        // The former case may have changed the shop's fitting, so the car is brought back to its
        // worth of 150 before each run.
        Run("SetCarInfo('mgun', '', '', '', '', '', '', '', '', 0, 'mine')");
        data->SetMoney(c.money);
        data->SetMissionNumber(c.mission);
        // Empties the menu's queue, so that what is heard later comes from AutoSetting alone.
        TakeCommands(gameMenu);
        Run("AutoSetting()");
        // An empty weapon1 marks a case where no preset fits. The shop then keeps mgun, the money
        // stays as it was, even below zero, and no notice is sent.
        const bool fitted = *c.weapon1 != 0;
        EXPECT_EQ(data->ShopConfig().weapon1, fitted ? c.weapon1 : "mgun");
        EXPECT_EQ(data->ShopConfig().weapon2, c.weapon2);
        EXPECT_FLOAT_EQ(data->Money(), c.moneyAfter);
        const std::vector<std::string> heard = TakeCommands(gameMenu);
        if (fitted)
            EXPECT_EQ(heard, std::vector<std::string>{"change_money " + std::to_string(c.moneyAfter)});
        else
            EXPECT_TRUE(heard.empty());
        EXPECT_EQ(data->ActiveConfig().weapon1, "mgun") << "the car in play keeps its fitting";
    }
    data->SetMissionNumber(2);
    data->SetMoney(2100);
    Run("AutoSetting()");
    // The preset line gives only a count of 2, yet the fitted configuration also names the super
    // weapon, smart.
    EXPECT_EQ(Call("GetCarInfo()"), "gauss|rocket|mgun||||||smart|2|mine") << "every field of the preset";
}

TEST_F(ShopFunctionsTest, MoneyIsSetWithANoticeAndReadTruncatedAndANumberNoFloatHoldsIsRefused)
{
    Run("SetMoney(1500)");
    EXPECT_EQ(TakeCommands(gameMenu), std::vector<std::string>{"change_money 1500.000000"});
    EXPECT_EQ(Call("GetMoney()"), "1500");
    // The fraction is dropped towards zero on reading: 99.99 gives 99 and -2.7 gives -2.
    Run("SetMoney(99.99)");
    EXPECT_EQ(Call("GetMoney()"), "99");
    Run("SetMoney(-2.7)");
    EXPECT_EQ(Call("GetMoney()"), "-2");
    Run("SetMoney('250')");
    EXPECT_EQ(Call("GetMoney()"), "250");
    // Takes the notices of the accepted amounts, so that the empty queue checked after the loop
    // proves the refused ones sent none.
    TakeCommands(gameMenu);
    // NaN, the infinities and 1e300, which is beyond the largest float, leave the former 250 in
    // place.
    for (const char* call : {"SetMoney(0/0)", "SetMoney(1/0)", "SetMoney(-1/0)", "SetMoney(1e300)"}) {
        Run(call);
        EXPECT_EQ(Call("GetMoney()"), "250") << call;
    }
    EXPECT_TRUE(TakeCommands(gameMenu).empty());
    Run("SetMoney()");
    EXPECT_EQ(Call("GetMoney()"), "0") << "a missing amount reads 0";
}

TEST(ShopFunctionsWithoutDataTest, EveryFunctionAnswersEmptyWithoutTheGameData)
{
    TempWorkingFolder folder;
    // The test means something only if no earlier test left its game data behind.
    ASSERT_EQ(CPGameData::Instance, nullptr);
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    for (const luaL_Reg* table : GameScriptFunctionTables())
        RegisterFunctionTable(state, table);
    // Without data the shapes stay the same: a name list is 0 and an empty table, and the car
    // still has eleven fields with a count of 0. Only GetWeaponInfo returns nothing, so w is nil.
    const char* const kChunk =
        "SetCarInfo('mgun') CommitCarSettings() AutoSetting() SetMoney(5) "
        "local n, t = GetWeaponNames() local w = GetWeaponInfo('mgun') "
        "local car = table.concat({GetCarInfo()}, '|') "
        "result = n .. ':' .. #t .. ':' .. tostring(w) .. ':' .. car .. ':' .. GetMoney() .. ':' .. "
        "tostring(IsValidGameDataName('mgun'))";
    ASSERT_EQ(luaL_dostring(state, kChunk), 0) << lua_tostring(state, -1);
    lua_getglobal(state, "result");
    EXPECT_STREQ(lua_tostring(state, -1), "0:0:nil:|||||||||0|:0:false");
    lua_close(state);
}

}  // namespace
