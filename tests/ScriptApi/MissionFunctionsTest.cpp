// The mission functions on the demo level: the mission file read against the level's sources and
// the AI's enemy kinds, check points read by index (zeros outside the mission), and bonuses
// dropped at a check point by its chance and its bonus shares.
#include <gtest/gtest.h>

#include "AI/Task.h"
#include "Core/Log.h"
#include "Level/Level.h"
#include "ScriptApiFixture.h"
#include "Support/RecordingShot.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {

class MissionFunctionsTest : public ScriptApiFixture {
protected:
    // The AI and the weapons are in place before the level is built, and so before a mission is
    // read against them or a bonus is dropped.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CopyDemoData();
        physics = MakeManaged<CPPhysics>();
        ai = MakeManaged<AI_Task>();
        weapons = MakeManaged<CPWeaponsSystem>();
        // The prototype keeps a pointer to launches and records its shots there.
        weapons->AddPrototype("gift", MakeManaged<RecordingShot>("gift", &launches));
        TempWorkingFolder::PutFile("Data/Levels/test.mis",
                                   "12.5 1 2 3 walker,100 100 gift,100\n"
                                   "2 0 0 0 walker,100 -1 gift,100\n"
                                   "3 0 0 0 walker,100 100 gift,0\n");
        Run("InitLevel('demo')");
    }
    // Members are destroyed in reverse order, so launches would go before weapons. Clearing
    // weapons here means that no prototype is left pointing at a dead vector.
    void TearDown() override
    {
        DeleteLevel();
        weapons = nullptr;
        ai = nullptr;
        physics = nullptr;
        ScriptApiFixture::TearDown();
    }

    CPPtr<CPPhysics> physics;
    CPPtr<AI_Task> ai;
    CPPtr<CPWeaponsSystem> weapons;
    std::vector<SPLaunch> launches;
};

TEST_F(MissionFunctionsTest, CheckPointsAreReadByIndexWithZerosOutsideTheMission)
{
    EXPECT_EQ(Call("GetCheckPointsCount()"), "0");
    Run("LoadMissionInfo('test.mis')");
    EXPECT_EQ(Call("GetCheckPointsCount()"), "3");
    // The position comes first and the line's leading number last, so "12.5 1 2 3" reads back as
    // 1|2|3|12.5.
    EXPECT_EQ(Call("GetCheckPointInfo(0)"), "1|2|3|12.5");
    // Three check points have the indices 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(Call("GetCheckPointInfo(3)"), "0|0|0|0");
    EXPECT_EQ(Call("GetCheckPointInfo(-1)"), "0|0|0|0");
    // The refused name also empties the mission read before it: the count falls from 3 to 0.
    Run("LoadMissionInfo('..\\\\demo.lvl')");
    EXPECT_EQ(Call("GetCheckPointsCount()"), "0") << "a name leaving Data\\Levels reads nothing";
}

TEST_F(MissionFunctionsTest, BonusesDropByTheCheckPointsChanceAndShares)
{
    Run("LoadMissionInfo('test.mis')");
    // The arguments are x, y and the check point's index. Check point 0 has a chance of 100 and
    // one bonus with a share of 100, so exactly one launch follows whatever is drawn.
    Run("SetBonus(4, 5, 0)");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].position, (SPVector3{4, 5, 0}));
    EXPECT_EQ(launches[0].direction, (SPVector3{4, 5, 0}));
    EXPECT_EQ(launches[0].value, -1.0f);
    // A drop depends on a random draw, so one quiet call would prove little. Twenty rounds of four
    // calls make 80 tries, and the count must still be the 1 from before.
    for (int i = 0; i < 20; ++i)
        Run("SetBonus(1, 1, 1) SetBonus(1, 1, 2) SetBonus(1, 1, 7) SetBonus(1, 1, -2)");
    EXPECT_EQ(launches.size(), 1u) << "a negative chance never drops, a draw beyond the shares picks no "
                                      "bonus, an index outside drops nothing";
}

TEST_F(MissionFunctionsTest, TheDemoMissionNamesTheDemosKindsAndSourcesInFullShares)
{
    std::vector<std::string> log;
    // The sink holds a reference to the local log, so it is taken out again before the messages
    // are checked and well before log goes out of scope.
    CPLog::SetSink([&log](int, const std::string& message) { log.push_back(message); });
    Run("LoadMissionInfo('demo.mis')");
    CPLog::SetSink({});
    for (const std::string& line : log)
        EXPECT_EQ(line.find("WRONG ENEMY"), std::string::npos) << line;
    for (const std::string& line : log)
        EXPECT_EQ(line.find("MUST BE"), std::string::npos) << line;
    EXPECT_EQ(Call("GetCheckPointsCount()"), "3");
    const CPMissionInfo& mission = CPGameData::Instance->Mission();
    EXPECT_EQ(mission.Sources("1").size(), 1u);
    EXPECT_EQ(mission.Sources("2").size(), 1u);
    EXPECT_EQ(mission.Sources("3").size(), 1u);
}

}  // namespace
