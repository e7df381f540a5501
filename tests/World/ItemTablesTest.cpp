/*
 * Checks how text from the data files becomes numbers, item records and finally the price of a
 * car. Apart from the plain number conversions, each test writes small tables into the fixture's
 * fresh folder, calls Load once and then asks the store. The files have to be written before Load,
 * since the records are filled there. Items are looked up in two ways that differ for repeated
 * keys: Find answers with one record, while Ordered lists the lines in file order.
 */
#include <cmath>

#include "Core/DataFields.h"
#include "World/GameDataFixture.h"

TEST(DataFieldsTest, NumbersFollowTheAtoiAndAtofRuleWithinTheirRange)
{
    // Reading stops at the first character that does not fit: "12.75" is 12 as an integer, and
    // "1e3" is 1 as an integer but 1000 as a real. Integers out of range stop at the nearest
    // limit, while a real too large for its type, "1e999", gives 0 and not infinity. The lowest
    // integer is written as a subtraction because 2147483648 alone is no int.
    struct Case {
        const char* text;
        int integer;
        float real;
    } cases[] = {
        {"", 0, 0.0f},           {"abc", 0, 0.0f},       {"12.75", 12, 12.75f},      {"  -7x", -7, -7.0f},
        {"+3", 3, 3.0f},          {"1e3", 1, 1000.0f},    {"99999999999", 2147483647, 99999999999.0f},
        {"-99999999999", -2147483647 - 1, -99999999999.0f}, {"1e999", 1, 0.0f},     {"--5", 0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.integer) << c.text;
        EXPECT_FLOAT_EQ(TextToFloat(c.text), c.real) << c.text;
    }
}

// Neighbouring columns hold different numbers, so a reader that swaps or skips one fails here. The
// fractions are all exact in a float.
TEST_F(GameDataTest, ItemTablesFillTheirRecordsColumnByColumn)
{
    // Counting the price as figure 1, each later figure starts with its own number: 2, 3.5, 4, up
    // to 9.5. That is also how shopFigure3 and shopFigure9 get their numbers. The description key
    // and the first mission close the line.
    PutData("w_info.dat", "mgun; w_mgun; 100; 2; 3.5; 4; 5.5; 6.5; 7; 8.5; 9.5; w_mgun_d; 3\n");
    // Here the values run one behind the count: the price is figure 1, the stock per mine is
    // figure 2 with the value 1, and shopFigure8 holds 7.5.
    PutData("m_info.dat", "mine; m_mine; 50; 1; 2.5; 3.5; 4; 5.5; 6.5; 7.5; m_mine_d; 2\n");
    // A super weapon has no figures between its price and its description key.
    PutData("sw_info.dat", "smart; sw_smart; 500; sw_smart_d; 4\n");
    // Bumpers, equipment and armor share one layout, with a single value after the price.
    PutData("b_info.dat", "bamper1; b_1; 60; 1.5; b_1_d; 1\n");
    PutData("e_info.dat", "repair; e_repair; 70; 2.5; e_repair_d; 2\n");
    PutData("a_info.dat", "armor1; a_1; 80; 150; a_1_d; 3\n");
    PutData("d_info.dat", "engine1; d_1; 90; 1.5; 2.5; 3.5; 0.25; 0.5; d_1_d; 5\n");
    data.Load();

    const SPWeaponInfo* weapon = data.Weapons().Find("mgun");
    // A key that is not found gives a null pointer, so the test has to stop here before reading
    // through it.
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->nameKey, "w_mgun");
    EXPECT_EQ(weapon->price, 100);
    EXPECT_EQ(weapon->ammoPerShot, 2);
    EXPECT_FLOAT_EQ(weapon->shopFigure3, 3.5f);
    EXPECT_EQ(weapon->shopFigure4, 4);
    EXPECT_FLOAT_EQ(weapon->shotStrength, 5.5f);
    EXPECT_FLOAT_EQ(weapon->ammoPerSecond, 6.5f);
    EXPECT_EQ(weapon->ammoCapacity, 7);
    EXPECT_FLOAT_EQ(weapon->shotsPerSecond, 8.5f);
    EXPECT_FLOAT_EQ(weapon->shopFigure9, 9.5f);
    EXPECT_EQ(weapon->descriptionKey, "w_mgun_d");
    EXPECT_EQ(weapon->firstMission, 3);

    const SPMineInfo* mine = data.Mines().Find("mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->price, 50);
    EXPECT_EQ(mine->stockPerMine, 1);
    EXPECT_FLOAT_EQ(mine->shopFigure3, 2.5f);
    EXPECT_FLOAT_EQ(mine->stockPerSecond, 3.5f);
    EXPECT_EQ(mine->stockCapacity, 4);
    EXPECT_FLOAT_EQ(mine->minesPerSecond, 5.5f);
    EXPECT_FLOAT_EQ(mine->triggerRadius, 6.5f);
    EXPECT_FLOAT_EQ(mine->shopFigure8, 7.5f);
    EXPECT_EQ(mine->descriptionKey, "m_mine_d");
    EXPECT_EQ(mine->firstMission, 2);

    const SPSuperWeaponInfo* super = data.SuperWeapons().Find("smart");
    ASSERT_NE(super, nullptr);
    EXPECT_EQ(super->price, 500);
    EXPECT_EQ(super->descriptionKey, "sw_smart_d");
    EXPECT_EQ(super->firstMission, 4);

    ASSERT_NE(data.Bumpers().Find("bamper1"), nullptr);
    EXPECT_FLOAT_EQ(data.Bumpers().Find("bamper1")->value, 1.5f);
    ASSERT_NE(data.Equipment().Find("repair"), nullptr);
    EXPECT_EQ(data.Equipment().Find("repair")->descriptionKey, "e_repair_d");
    ASSERT_NE(data.Armor().Find("armor1"), nullptr);
    EXPECT_FLOAT_EQ(data.Armor().Find("armor1")->value, 150.0f);
    EXPECT_EQ(data.Armor().Find("armor1")->firstMission, 3);

    const SPEngineInfo* engine = data.Engines().Find("engine1");
    ASSERT_NE(engine, nullptr);
    EXPECT_FLOAT_EQ(engine->carParam1, 1.5f);
    EXPECT_FLOAT_EQ(engine->carParam3, 3.5f);
    EXPECT_FLOAT_EQ(engine->heatingPerSecond, 0.25f);
    EXPECT_FLOAT_EQ(engine->coolingPerSecond, 0.5f);
    EXPECT_EQ(engine->descriptionKey, "d_1_d");
    EXPECT_EQ(engine->firstMission, 5);
}

TEST_F(GameDataTest, ItemLinesKeepQuotesDuplicatesShortLinesAndCommentsAsTheFileSays)
{
    // Four records come out of this: the first mgun, the quoted key, onlykey and the second mgun.
    // A comment mark drops its whole line even behind good fields, the block takes its first and
    // last lines with it, and the blank line makes no record.
    PutData("w_info.dat",
            "mgun; w_mgun; 100; 1; 0; 0; 0; 0; 10; 5; 0; desc; 1\n"
            "\"odd;key\"; \"name;with;semicolons\"; 20\n"
            "// dropped; 1; 2\n"
            "lgun; w_lgun; 30 // a comment anywhere drops the line\n"
            "/* block\n"
            "ignored; x; 1\n"
            "end */\n"
            "\n"
            "onlykey\n"
            "mgun; w_mgun2; 200; 2; 0; 0; 0; 0; 20; 6; 0; desc2; 4\n");
    data.Load();

    const auto& ordered = data.Weapons().Ordered();
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0].first, "mgun");
    EXPECT_EQ(ordered[0].second.price, 100);
    // Quotes are taken off and shield the semicolons inside them, so this line has three fields
    // and not six.
    EXPECT_EQ(ordered[1].first, "odd;key");
    EXPECT_EQ(ordered[1].second.nameKey, "name;with;semicolons");
    EXPECT_EQ(ordered[2].first, "onlykey");
    EXPECT_EQ(ordered[3].first, "mgun");
    EXPECT_EQ(ordered[3].second.price, 200);

    // The map answers the later line; the list shows the key twice.
    ASSERT_NE(data.Weapons().Find("mgun"), nullptr);
    EXPECT_EQ(data.Weapons().Find("mgun")->nameKey, "w_mgun2");
    EXPECT_EQ(data.Weapons().Find("mgun")->firstMission, 4);
    EXPECT_EQ(data.Weapons().Find("lgun"), nullptr);
    EXPECT_EQ(data.Weapons().Find("ignored"), nullptr);

    // A line may end early: missing texts stay empty and missing numbers stay 0.
    const SPWeaponInfo* bare = data.Weapons().Find("onlykey");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->nameKey.empty());
    EXPECT_TRUE(bare->descriptionKey.empty());
    EXPECT_EQ(bare->price, 0);
    EXPECT_EQ(bare->ammoCapacity, 0);
    EXPECT_EQ(bare->firstMission, 0);
}

TEST_F(GameDataTest, AMissingTableStaysEmptyAndLoadingGoesOn)
{
    // Only three of the files exist. The player file and the string table must still be read
    // although the engine table is missing.
    PutData("w_info.dat", "mgun; w; 100\n");
    PutData("player.dat", "mgun\nnone\nnone\n");
    PutData("strings.txt", "w ~ Machine gun\n");
    data.Load();

    EXPECT_TRUE(data.Engines().Ordered().empty());
    EXPECT_EQ(data.Engines().Find("engine1"), nullptr);
    EXPECT_EQ(data.ActiveConfig().weapon1, "mgun");
    // The blanks around the tilde are dropped, while the one inside the text stays.
    EXPECT_EQ(data.GetString("w"), "Machine gun");
}

TEST_F(GameDataTest, CarPriceAddsEveryFittedItemAndTheSuperWeaponPerCharge)
{
    // A line with an empty key must not be what an empty slot costs.
    PutData("w_info.dat", "mgun; w; 100\nrl; w; 1000\n; w; 70000\n");
    // The line with the empty key has a price of its own, so an empty slot that was looked up by
    // mistake would show in the sum.
    PutData("e_info.dat", "repair; e; 10\nlaser; e; 20\n;e;900\n");
    PutData("a_info.dat", "armor1; a; 300\n;a;1\n");
    PutData("b_info.dat", "bamper1; b; 40\n;b;1\n");
    PutData("d_info.dat", "engine1; d; 5000\n;d;1\n");
    PutData("m_info.dat", "mine; m; 7\n;m;1\n");
    PutData("sw_info.dat", "smart; s; 500\n;s;1\n");
    data.Load();

    // The second weapon slot stays empty on purpose: it must add nothing, not the 70000 of the
    // line without a key. The whole car costs 7977, of which 1500 are three charges at 500.
    SPCarConfig full;
    full.weapon1 = "mgun";
    full.weapon3 = "rl";
    full.equipment1 = "repair";
    full.equipment2 = "laser";
    full.armor = "armor1";
    full.bumper = "bamper1";
    full.engine = "engine1";
    full.mine = "mine";
    full.superWeapon = "smart";
    full.superWeaponCount = 3;

    SPCarConfig onlySuper;
    onlySuper.superWeapon = "smart";
    onlySuper.superWeaponCount = 2;
    SPCarConfig superWithoutCharges = onlySuper;
    // The key still names a known item, but without charges it costs nothing.
    superWithoutCharges.superWeaponCount = 0;
    SPCarConfig negativeCharges = onlySuper;
    // Multiplying plainly would give 500 times -4, a price of -2000; a count below zero must add
    // nothing instead.
    negativeCharges.superWeaponCount = -4;
    SPCarConfig unknownKeys;
    unknownKeys.weapon1 = "nosuchgun";
    unknownKeys.engine = "mgun";  // a key of another table is not an engine

    struct Case {
        const char* what;
        SPCarConfig config;
        float price;
    } cases[] = {
        {"empty", SPCarConfig(), 0.0f},
        {"full", full, 100 + 1000 + 10 + 20 + 300 + 40 + 5000 + 7 + 3 * 500},
        {"only a super weapon", onlySuper, 1000.0f},
        {"super weapon without charges", superWithoutCharges, 0.0f},
        {"negative charges", negativeCharges, 0.0f},
        {"unknown keys", unknownKeys, 0.0f},
    };
    // The car's price depends only on the configuration passed in and the tables loaded above, so
    // one load serves all the cases.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(data.GetCarPrice(c.config), c.price) << c.what;
}
