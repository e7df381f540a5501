/*
 * Checks the text files that fill the game data (strings, shop presets, the player's car and the
 * coefficients) and the notice sent when the money changes. Each test writes a small file into the
 * data folder, loads it and compares the values read back, including short, missing or malformed
 * input. The files do not share one fallback: a missing player file empties both car
 * configurations, while a missing coefficient file leaves the last values. The shop configuration
 * is a draft that takes effect only when committed.
 */
#include "Script/ScriptManager.h"
#include "World/GameDataFixture.h"

TEST_F(GameDataTest, StringTableKeepsTheSecondFieldAndInsertsMissingKeys)
{
    // Fields are split at the tilde unless it stands inside quotes. A third field is ignored, a
    // key without a text gets the empty one, and of two lines with the same key the later wins.
    PutData("strings.txt",
            "title ~ Kestrava ~ dropped third part\n"
            "\"quoted ~ key\" ~ \"text ~ with tilde\"\n"
            "lonely key\n"
            "twice ~ first\n"
            "twice ~ second\n"
            "// note ~ not a string\n");
    data.Load();

    EXPECT_EQ(data.GetString("title"), "Kestrava");
    EXPECT_EQ(data.GetString("quoted ~ key"), "text ~ with tilde");
    EXPECT_EQ(data.GetString("lonely key"), "");
    EXPECT_EQ(data.GetString("twice"), "second");
    EXPECT_EQ(data.GetString("// note"), "");

    // The inserting lookup: a missing key is added with the empty text and stays empty.
    EXPECT_EQ(data.GetString("absent"), "");
    // Equal addresses show that both lookups return the same stored entry and not a separate empty
    // text.
    EXPECT_EQ(&data.GetString("absent"), &data.GetString("absent"));
    EXPECT_EQ(data.GetString("Title"), "");  // keys are case-sensitive
}

TEST_F(GameDataTest, ShopPresetsMapNoneToEmptyAndCarrySmartOnlyWithCharges)
{
    PutData("sw_info.dat", "other; s; 100\n");
    // The fields are three weapons, two equipment slots, bumper, engine, armor, the super weapon
    // count and the mine. There is no field for the super weapon's name: a count of 2 yields
    // smart, a count of 0 leaves it empty.
    PutData("shop.dat",
            "mgun; none; none; none; none; none; none; none; 2; none\n"
            "mgun; rl; \"odd;gun\"; repair; laser; bamper1; engine1; armor1; 0; mine\n"
            "short\n");
    data.Load();

    ASSERT_EQ(data.ShopPresets().size(), 3u);
    SPCarConfig first;
    first.weapon1 = "mgun";
    first.superWeapon = "smart";
    first.superWeaponCount = 2;
    EXPECT_EQ(data.ShopPresets()[0], first);

    const SPCarConfig& second = data.ShopPresets()[1];
    EXPECT_EQ(second.weapon2, "rl");
    EXPECT_EQ(second.weapon3, "odd;gun");
    EXPECT_EQ(second.equipment1, "repair");
    EXPECT_EQ(second.equipment2, "laser");
    EXPECT_EQ(second.bumper, "bamper1");
    EXPECT_EQ(second.engine, "engine1");
    EXPECT_EQ(second.armor, "armor1");
    EXPECT_EQ(second.superWeapon, "");
    EXPECT_EQ(second.superWeaponCount, 0);
    EXPECT_EQ(second.mine, "mine");

    // Fields absent from a short line keep their defaults, and the line still yields a preset.
    SPCarConfig shortLine;
    shortLine.weapon1 = "short";
    EXPECT_EQ(data.ShopPresets()[2], shortLine);
}

TEST_F(GameDataTest, PlayerFileFillsBothConfigurationsLineByLine)
{
    // The order differs from shop.dat: three weapons, mine, armor, bumper, engine, super weapon,
    // its count, then two equipment slots. Comments and blank lines take no place, so an empty
    // slot must be written as none. This file stops after the count, which leaves the equipment
    // empty.
    PutData("player.dat",
            "// starting car\n"
            "mgun\n"
            "none\n"
            "\n"
            "rl\n"
            "mine\n"
            "armor1\n"
            "bamper1\n"
            "engine1\n"
            "smart\n"
            "2\n");
    data.Load();

    SPCarConfig expected;
    expected.weapon1 = "mgun";
    expected.weapon3 = "rl";  // the blank line is skipped, "none" is the empty slot
    expected.mine = "mine";
    expected.armor = "armor1";
    expected.bumper = "bamper1";
    expected.engine = "engine1";
    expected.superWeapon = "smart";
    expected.superWeaponCount = 2;
    EXPECT_EQ(data.ShopConfig(), expected);
    EXPECT_EQ(data.ActiveConfig(), expected);

    // Here the full eleven values are given, so i and j reach the equipment slots; the twelfth
    // line is ignored.
    PutData("player.dat", "a\nb\nc\nd\ne\nf\ng\nh\n1\ni\nj\nbeyond the eleventh\n");
    data.LoadPlayer();
    EXPECT_EQ(data.ActiveConfig().equipment1, "i");
    EXPECT_EQ(data.ActiveConfig().equipment2, "j");
    EXPECT_EQ(data.ActiveConfig().superWeaponCount, 1);

    std::filesystem::remove("Data/player.dat");
    data.LoadPlayer();
    EXPECT_EQ(data.ShopConfig(), SPCarConfig());
    EXPECT_EQ(data.ActiveConfig(), SPCarConfig());
}

TEST_F(GameDataTest, ShopConfigurationBecomesActiveOnlyOnCommit)
{
    SPCarConfig shop;
    shop.weapon1 = "gauss";
    shop.superWeaponCount = 1;
    data.SetCarConfig(shop);
    EXPECT_EQ(data.ShopConfig(), shop);
    EXPECT_EQ(data.ActiveConfig(), SPCarConfig());
    data.CommitCarConfig();
    EXPECT_EQ(data.ActiveConfig(), shop);
}

TEST_F(GameDataTest, CoefficientsComeFromTheFileOrAreOneNeverZeroOrUnset)
{
    // Reads the getters afresh at each call, in the order of the lines in coeff.dat.
    auto coefficients = [this] {
        return std::vector<float>{data.EnemyLifeCoefficient(), data.PlayerDamageCoefficient(),
                                  data.BonusChanceCoefficient(), data.LevelTimeCoefficient()};
    };
    const std::vector<float> ones{1.0f, 1.0f, 1.0f, 1.0f};

    data.Load();  // no file at all
    EXPECT_EQ(coefficients(), ones);

    // A missing or unreadable line gives 1 for its own place. In the fourth case abc gives 1, 3
    // follows, the comment and the blank line are skipped, 4 comes third and x5 gives 1. A zero
    // written in the file is kept as it is.
    struct Case {
        const char* file;
        std::vector<float> values;
    } cases[] = {
        {"1.5\n0.5\n2\n0.75\n", {1.5f, 0.5f, 2.0f, 0.75f}},
        {"2.5\n0.25\n", {2.5f, 0.25f, 1.0f, 1.0f}},
        {"", ones},
        {"abc\n3\n// comment\n\n4\nx5\n", {1.0f, 3.0f, 4.0f, 1.0f}},
        {"0\n1\n1\n1\n", {0.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        PutData("coeff.dat", c.file);
        data.LoadCoefficients();
        EXPECT_EQ(coefficients(), c.values) << c.file;
    }

    // With the difficult flag set, the file is present but its values are not used. Changing the
    // flag alone is not tested; each change is followed by a new load.
    PutData("coeff.dat", "3\n4\n5\n6\n");
    data.SetDifficultFlag(true);
    data.LoadCoefficients();
    EXPECT_EQ(coefficients(), ones);
    data.SetDifficultFlag(false);
    data.LoadCoefficients();
    EXPECT_EQ(coefficients(), (std::vector<float>{3.0f, 4.0f, 5.0f, 6.0f}));

    // A missing file leaves the last values.
    std::filesystem::remove("Data/coeff.dat");
    data.LoadCoefficients();
    EXPECT_EQ(coefficients(), (std::vector<float>{3.0f, 4.0f, 5.0f, 6.0f}));
}

TEST_F(GameDataTest, SetMoneyTellsTheGameMenuEveryTime)
{
    // The manager is never passed to the game data object; creating it and adding the menu script
    // is enough for SetMoney to reach the script.
    auto* manager = new CPScriptManager;
    CPPtr<CPLuaScript> menu(new CPLuaScript("gamemenu", "interface"));
    menu->Start();
    manager->AddScript(menu);

    data.SetMoney(1500.0f);
    // The same amount again must send a second command, and the negative amount after it is
    // neither refused nor raised to zero. The menu receives amounts as text with six decimals.
    data.SetMoney(1500.0f);
    data.SetMoney(-0.5f);
    EXPECT_FLOAT_EQ(data.Money(), -0.5f);
    ASSERT_EQ(menu->Commands().size(), 3u);
    EXPECT_EQ(menu->Commands()[0].command, "change_money");
    EXPECT_EQ(menu->Commands()[0].parameters, std::vector<std::string>{"1500.000000"});
    EXPECT_EQ(menu->Commands()[1].parameters, std::vector<std::string>{"1500.000000"});
    EXPECT_EQ(menu->Commands()[2].parameters, std::vector<std::string>{"-0.500000"});

    // The manager goes first, then the test's own reference to the script, so that neither still
    // holds it when the garbage is collected.
    delete manager;
    menu = nullptr;
    CPManagedObject::CollectGarbage();
}
