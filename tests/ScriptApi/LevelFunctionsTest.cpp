// The level, mission-number and camera functions: a script builds, starts, stops and deletes the
// demo level in any order, a name with a path builds an empty level, the functions that need a
// level do nothing without one, and the level time, the mission number and the cameras.
#include <gtest/gtest.h>

#include "Level/Level.h"
#include "Render/Camera.h"
#include "Render/PRender.h"
#include "ScriptApiFixture.h"
#include "Vehicles/Physics.h"

namespace {

class LevelFunctionsTest : public ScriptApiFixture {
protected:
    // The physics world is made before any test builds a level, because the demo level gives its
    // car a physics body.
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CopyDemoData();
        physics = MakeManaged<CPPhysics>();
    }
    // The level goes first, while the physics its car uses still exists. Dropping the physics
    // before the level would leave the car's body without its world during clean-up.
    void TearDown() override
    {
        DeleteLevel();
        physics = nullptr;
        ScriptApiFixture::TearDown();
    }
    CPPtr<CPPhysics> physics;
};

TEST_F(LevelFunctionsTest, AScriptRunsTheDemoLevelThroughItsLifeInAnyOrder)
{
    EXPECT_EQ(Run("InitLevel('demo') StartLevel() ShowCheckPoint()"), "");
    ASSERT_NE(CPLevel::Instance, nullptr);
    EXPECT_TRUE(CPLevel::Instance->IsRunning());
    EXPECT_TRUE(CPLevel::Instance->Marker()->IsVisible());
    // The marker is moved on the running level, and its x of 7 is read back from the level itself
    // and not from the script.
    EXPECT_EQ(Run("ChangeCheckpointPosition(7, 8)"), "");
    EXPECT_FLOAT_EQ(CPLevel::Instance->Marker()->GetPosition().x, 7.0f);
    EXPECT_EQ(Run("InitLevel('demo') StartLevel()"), "") << "the running level is released first";
    EXPECT_EQ(Run("DeleteLevel() DeleteLevel()"), "") << "deleting a running level, then none";
    EXPECT_EQ(CPLevel::Instance, nullptr);
    EXPECT_EQ(Run("InitLevel('demo') StartLevel() StopLevel() StopLevel() DeleteLevel()"), "");
}

TEST_F(LevelFunctionsTest, WithoutALevelNothingHappens)
{
    // Run gives back the script's error text, so an empty string proves that the whole chain got
    // to its end.
    EXPECT_EQ(Run("StartLevel() StopLevel() ShowCheckPoint() ChangeCheckpointPosition(1, 2) SetLevelTime(5) "
                  "SetCameraPos(1, 2, 3) SetCameraZAngle(1) DeleteLevel()"),
              "");
    // Two rounds of escaping apply: the C++ literal leaves two backslashes for each four, and Lua
    // turns those into one, so the name is ..\..\demo.
    EXPECT_EQ(Run("InitLevel('..\\\\..\\\\demo') StartLevel()"), "");
    ASSERT_NE(CPLevel::Instance, nullptr);
    EXPECT_FALSE(CPLevel::Instance->Car()) << "a name with a path builds an empty level";
    EXPECT_FALSE(CPLevel::Instance->IsRunning());
    // A table cannot be read as a name, so this is a script error, unlike a bad path. The first
    // six characters are just "error:".
    EXPECT_EQ(Call("InitLevel({})").substr(0, 6), "error:");
}

TEST_F(LevelFunctionsTest, LevelTimeMissionNumberAndCameras)
{
    Run("InitLevel('demo')");
    // The file has to exist before LoadCoefficients reads it. Its last number scales the level
    // time here: 120 * 1.5 = 180.
    TempWorkingFolder::PutFile("Data/coeff.dat", "1\r\n1\r\n1\r\n1.5\r\n");
    CPGameData::Instance->SetDifficultFlag(false);
    CPGameData::Instance->LoadCoefficients();
    Run("SetLevelTime(120)");
    EXPECT_FLOAT_EQ(CPLevel::Instance->Timer(), 180.0f);
    // The mission number is cut to a whole number and not rounded, so 3.9 reads back as 3.
    Run("SetCurrentMission(3.9)");
    EXPECT_EQ(Call("GetCurrentMission()"), "3");
    Run("SetCameraPos(1, 2, 3) SetCameraZAngle(0.5)");
    EXPECT_FLOAT_EQ(CPLevel::Instance->GetCamera()->LookAt().z, 3.0f);
    EXPECT_FLOAT_EQ(CPLevel::Instance->GetCamera()->Angle(), 0.5f);
    Run("SetDefaultCamera()");
    EXPECT_TRUE(CPRender::Instance->Layers().count(19));
}

}  // namespace
