// The in-game display on a screen of the conventional names over the demo level's car: the
// border arrow's crossing and place, the armour in percent, the weapon and mine icons, the
// check-point notice for its first four seconds, the arrow toward a check point off the screen
// and its blink, the aiming cursor, and the function quiet without a screen or a level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/Config.h"
#include "Interface/Interface.h"
#include "Level/Level.h"
#include "Render/Camera.h"
#include "ScriptApi/GameInterfaceFunctions.h"
#include "ScriptApiFixture.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
using ScriptApi::PlaceEdgeArrow;
using ScriptApi::SegmentIntersection2D;

constexpr const char* kHud =
    "caller\r\ninterface.tga,256,256\r\nlight,off\r\n\r\n"
    "window\r\nslot2 100,700,64,64,0,0,8,8\r\n"
    "window\r\nmgun 0,0,64,64,0,0,8,8\r\n"
    "window\r\nhmgun 0,0,64,64,0,0,8,8\r\n"
    "window\r\nshotgun 0,0,64,64,0,0,8,8\r\n"
    "window\r\nno_mina 300,700,64,64,0,0,8,8\r\n"
    "window\r\nmine 0,0,64,64,0,0,8,8,false\r\n"
    "window\r\nmines 380,700,64,64,0,0,8,8,false\r\n"
    "window\r\nsuper1 500,700,64,64,0,0,8,8,false\r\n"
    "window\r\ncheckpoint 312,100,400,40,0,0,8,8,false\r\n"
    "window\r\narrow 0,0,32,32,0,0,8,8,false\r\n"
    "text\r\nmines menu,390,710\r\ntext\r\nbombs menu,510,710\r\ntext\r\nlife menu,20,20\r\n"
    "text\r\ncheckpoint menu,330,110\r\n"
    "cursor\r\nrocket box.rdf\r\ncursor\r\nbullet box.rdf\r\n";

class GameInterfaceFunctionsTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CopyDemoData();
        CPGameData::Instance->Load();  // the demo's tables and its player's car
        physics = MakeManaged<CPPhysics>();
        weapons = MakeManaged<CPWeaponsSystem>();
        CPConfig::screenWidth = 1024;
        CPConfig::screenHeight = 768;
        TempWorkingFolder::PutFile("Data/Interface/hud1024.int", kHud);
        screen = CreateScreen("hud", "hud");
        ASSERT_NE(screen, nullptr);
        CPGlobalTimer::DeltaTime = 0.5f;
        Update();  // no level: the shared timers start from 0
    }
    void TearDown() override
    {
        Run("Release(hud)");
        DeleteLevel();
        weapons = nullptr;
        physics = nullptr;
        ScriptApiFixture::TearDown();
    }

    CPPlayerCar& DemoCar(const std::string& mine = "mine")
    {
        SPCarConfig config = CPGameData::Instance->ActiveConfig();
        config.mine = mine;
        config.superWeaponCount = 2;
        CPGameData::Instance->SetCarConfig(config);
        CPGameData::Instance->CommitCarConfig();
        Run("InitLevel('demo')");
        CPPlayerCar* car = CPLevel::Instance ? CPLevel::Instance->Car().Get() : nullptr;
        EXPECT_NE(car, nullptr);
        return *car;
    }
    // The level camera looks from above the car down the world's -y.
    CPPerspectiveCamera& CameraOverCar(const CPPlayerCar& car)
    {
        CPPerspectiveCamera& camera = *CPLevel::Instance->GetCamera()->GetCamera();
        const SPVector3 at = car.GetPosition();
        camera.SetEye({at.x, at.y, at.z + 5});
        camera.SetLookAt({at.x, at.y - 10, at.z});
        camera.SetUp({0, 0, 1});
        camera.Update();
        return camera;
    }
    void Update() { ASSERT_EQ(Run("UpdateGameInterface(hud)"), ""); }
    bool Visible(const char* name) { return screen->FindWindow(name)->IsVisible(); }
    const std::string& Text(const char* item) { return screen->TextItems().at(item).text; }
    void ExpectNotice(bool shown, const std::string& when)
    {
        EXPECT_EQ(Visible("checkpoint"), shown) << when;
        EXPECT_EQ(Text("checkpoint"), shown ? "GO TO THE CHECKPOINT!" : "") << when;
    }
    // Moves the pending check point onto the car, and the level's rules see it reached.
    void ReachCheckPoint(const CPPlayerCar& car)
    {
        const SPVector3 at = car.GetPosition();
        CPLevel::Instance->MoveMarker(at.x, at.y);
        CPLevel::Instance->UpdateRules();
        ASSERT_FALSE(CPLevel::Instance->Marker());
    }

    CPPtr<CPPhysics> physics;
    CPPtr<CPWeaponsSystem> weapons;
    CPInterface* screen = nullptr;
};

TEST(GameInterfaceGeometryTest, SegmentsCrossOnlyWithinBothLengths)
{
    const struct {
        SPVector2 a, b, c, d;
        bool crosses;
        SPVector2 at;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}},    // touching the end counts
        {{0, 0}, {0.9f, 0}, {1, -1}, {1, 1}, false, {}},    // short of the other segment
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},        // parallel
        {{0, 0}, {1, 0}, {0.5f, 0}, {2, 0}, false, {}},     // on one line: parallel too
        {{0, 0}, {0, 0}, {-1, -1}, {1, 1}, false, {}},      // no length
    };
    for (const auto& c : cases) {
        SPVector2 at{-7, -7};
        EXPECT_EQ(SegmentIntersection2D(c.a, c.b, c.c, c.d, at), c.crosses) << c.b.x << "," << c.c.x;
        if (c.crosses) {
            EXPECT_FLOAT_EQ(at.x, c.at.x);
            EXPECT_FLOAT_EQ(at.y, c.at.y);
        }
    }
}

TEST(GameInterfaceGeometryTest, TheArrowSitsFifteenPixelsInsideTheBorderItPointsAt)
{
    CPConfig::screenWidth = 1025;  // halves are truncated
    CPConfig::screenHeight = 768;
    const float inset = 15 / std::sqrt(2.0f);
    const struct {
        SPVector3 v, at;
    } cases[] = {
        {{612, 384, 0}, {1009, 384, 0}},                           // right of the centre
        {{512, 300, 0}, {512, 15, 0}},                             // above: the top border first
        {{0, 384, 0}, {15, 384, 0}},                               // left
        {{512 + 384, 384 + 384, 0}, {896 - inset, 768 - inset, 0}},  // down the diagonal: the bottom
        {{512, 384, 0}, {0, 0, 0}},                                // at the centre: no direction
    };
    for (const auto& c : cases) {
        const SPVector3 at = PlaceEdgeArrow(c.v);
        EXPECT_NEAR(at.x, c.at.x, 1e-3) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(at.y, c.at.y, 1e-3) << c.v.x << "," << c.v.y;
        EXPECT_EQ(at.z, 0);
    }
    CPConfig::screenWidth = 0;
    CPConfig::screenHeight = 0;
    EXPECT_EQ(PlaceEdgeArrow({100, 0, 0}), (SPVector3{0, 0, 0})) << "a screen without a size has no border";
    CPConfig::RestoreInitialValues();
}

TEST_F(GameInterfaceFunctionsTest, ArmourShowsInWholePercent)
{
    CPPlayerCar& car = DemoCar();
    const float max = car.MaxArmour();
    ASSERT_GT(max, 0);
    const struct {
        float percent;
        const char* shown;
    } cases[] = {{37.9f, "037"}, {100, "100"}, {0.99f, "000"}, {5, "005"}};
    for (const auto& c : cases) {
        car.SetArmour(max * c.percent / 100);
        Update();
        EXPECT_EQ(Text("life"), c.shown) << c.percent;
    }
    EXPECT_EQ(Text("bombs"), "02");
    EXPECT_TRUE(Visible("super1"));
}

TEST_F(GameInterfaceFunctionsTest, TheSelectedWeaponAndTheMineSitOnTheirPlaces)
{
    CPPlayerCar& car = DemoCar();
    ASSERT_EQ(car.WeaponSlot(), 0);
    ASSERT_TRUE(car.MineFitted());
    Update();
    EXPECT_TRUE(Visible("mgun"));
    EXPECT_EQ(screen->FindWindow("mgun")->X(), screen->FindWindow("slot2")->X());
    EXPECT_EQ(screen->FindWindow("mgun")->Y(), screen->FindWindow("slot2")->Y());
    EXPECT_FALSE(Visible("slot2"));
    EXPECT_FALSE(Visible("hmgun"));
    EXPECT_TRUE(Visible("mine"));
    EXPECT_EQ(screen->FindWindow("mine")->X(), screen->FindWindow("no_mina")->X());
    EXPECT_FALSE(Visible("no_mina"));
    EXPECT_TRUE(Visible("mines"));
    EXPECT_EQ(Text("mines"), "05") << "the demo mine's capacity, full";
    car.SetMineCharge(0.5f);
    Update();
    EXPECT_EQ(Text("mines"), "02") << "truncated";

    // The heavy gun is a key the screen hides on every update; the weapon shown moves on.
    car.SetWeaponSlot(1);
    Update();
    EXPECT_TRUE(Visible("hmgun"));
    car.SetWeaponSlot(2);
    Update();
    EXPECT_TRUE(Visible("shotgun"));
    EXPECT_FALSE(Visible("hmgun"));
    car.SetWeaponSlot(0);
    Update();
    EXPECT_FALSE(Visible("shotgun")) << "a weapon the fixed names leave out is hidden too";
    car.SetWeaponSlot(CPPlayerCar::kNoWeapon);
    Update();
    EXPECT_FALSE(Visible("mgun")) << "no weapon, no icon";

    // The icon of a weapon the car no longer has (sold for the next game) goes as well.
    car.SetWeaponSlot(2);
    Update();
    SPCarConfig config = CPGameData::Instance->ActiveConfig();
    config.weapon1 = config.weapon2 = config.weapon3 = "";
    CPGameData::Instance->SetCarConfig(config);
    CPGameData::Instance->CommitCarConfig();
    car.SetWeaponSlot(CPPlayerCar::kNoWeapon);
    Update();
    EXPECT_FALSE(Visible("shotgun")) << "no weapon fitted, no icon";
}

TEST_F(GameInterfaceFunctionsTest, WithoutAMineTheEmptyPlaceShows)
{
    DemoCar("");
    Update();
    EXPECT_TRUE(Visible("no_mina"));
    EXPECT_FALSE(Visible("mine"));
    EXPECT_EQ(Text("mines"), "00");

    // The mine of an earlier level's car goes with it: the next car has none.
    DemoCar();
    Update();
    ASSERT_TRUE(Visible("mine"));
    DemoCar("");
    Update();
    EXPECT_TRUE(Visible("no_mina"));
    EXPECT_FALSE(Visible("mine")) << "no mine fitted, no mine's icon";
}

TEST_F(GameInterfaceFunctionsTest, TheNoticeShowsForTheFirstFourSecondsOfEachCheckPoint)
{
    CPPlayerCar& car = DemoCar();
    CameraOverCar(car);
    Run("StartLevel() ShowCheckPoint()");
    ASSERT_TRUE(CPLevel::Instance->Marker());
    CPGlobalTimer::DeltaTime = 0.5f;  // the start counted no time
    for (int call = 1; call <= 7; ++call) {
        Update();
        ExpectNotice(true, std::to_string(call * 0.5) + " s");
    }
    Update();
    ExpectNotice(false, "at 4 s");
    Run("ShowCheckPoint()");
    Update();
    ExpectNotice(false, "the same check point, still pending");

    // As the game runs its frame: the next check point shows before the display runs again.
    ReachCheckPoint(car);
    Run("ShowCheckPoint()");
    Update();
    ExpectNotice(true, "the second check point, shown in the frame the first was reached");

    ReachCheckPoint(car);
    Update();
    ExpectNotice(false, "reached");
    Run("ShowCheckPoint()");
    Update();
    ExpectNotice(true, "the third check point");
    ReachCheckPoint(car);
    Update();
    ExpectNotice(false, "the last one reached within its four seconds: the text goes too");
}

TEST_F(GameInterfaceFunctionsTest, TheArrowBlinksAtTheBorderWhileTheCheckPointIsOffTheScreen)
{
    CPPlayerCar& car = DemoCar();
    CameraOverCar(car);
    Run("ShowCheckPoint()");
    const SPVector3 at = car.GetPosition();
    CPGlobalTimer::DeltaTime = 0.1f;

    CPLevel::Instance->MoveMarker(at.x, at.y - 20);  // ahead, in view
    for (int call = 0; call < 5; ++call)
        Update();
    EXPECT_FALSE(Visible("arrow"));

    CPLevel::Instance->MoveMarker(at.x, at.y + 20);  // behind the camera
    const CPPtr<CPWindow> arrow = screen->FindWindow("arrow");
    const bool blinks[] = {false, false, true, true, true, false};  // toggles at 0.3 s and 0.6 s
    for (bool shown : blinks) {
        Update();
        EXPECT_EQ(arrow->IsVisible(), shown);
    }
    const SPVector3 place = PlaceEdgeArrow({0, 2048, 0});
    EXPECT_FLOAT_EQ(arrow->X(), place.x);
    EXPECT_FLOAT_EQ(arrow->Y(), place.y);
    EXPECT_NEAR(arrow->Angle(), kPi, 1e-5) << "the world's +y points down the screen";
    EXPECT_NEAR(place.y, 768 - 15, 2) << "at the bottom border, inside";
}

// A display whose panels lie along the screen's border names the band clear of them: the arrow's
// middle then runs on the band's border, on the ray from the band's middle toward the point the
// world's direction gives (here 32 to 992 across and 136 to 672 down, its middle at 511.5, 403.5).
TEST_F(GameInterfaceFunctionsTest, ABandKeepsTheArrowsMiddleOnItsBorder)
{
    TempWorkingFolder::PutFile("Data/Interface/banded1024.int",
                               std::string(kHud) + "window\r\narrow_band 32,136,960,536,0,0,0,0,false\r\n");
    CPInterface* banded = CreateScreen("banded", "banded");
    ASSERT_NE(banded, nullptr);
    CPPlayerCar& car = DemoCar();
    CameraOverCar(car);
    Run("ShowCheckPoint()");
    const SPVector3 at = car.GetPosition();
    const struct {
        float dx, dy;
        SPVector2 middle;
    } cases[] = {
        {0, 20, {428.14f, 671.5f}},  // behind the camera: the band's foot, left of the middle
        {40, 0, {991.5f, 277.45f}},  // to the right: the band's right side, above the middle
    };
    for (const auto& c : cases) {
        CPLevel::Instance->MoveMarker(at.x + c.dx, at.y + c.dy);
        ASSERT_EQ(Run("UpdateGameInterface(banded)"), "");
        const CPPtr<CPWindow> arrow = banded->FindWindow("arrow");
        EXPECT_NEAR(arrow->X() + arrow->Width() / 2, c.middle.x, 0.05f) << c.dx << "," << c.dy;
        EXPECT_NEAR(arrow->Y() + arrow->Height() / 2, c.middle.y, 0.05f) << c.dx << "," << c.dy;
    }
    Run("Release(banded)");
}

TEST_F(GameInterfaceFunctionsTest, TheCursorFollowsTheWeaponKind)
{
    CPPlayerCar& car = DemoCar();
    Update();
    EXPECT_EQ(screen->CurrentCursorName(), "bullet") << "the machine gun";
    EXPECT_TRUE(screen->Cursors().at("bullet")->IsVisible());
    EXPECT_FALSE(screen->Cursors().at("rocket")->IsVisible());
    SPCarConfig config = CPGameData::Instance->ActiveConfig();
    config.weapon1 = "rlauncher";
    CPGameData::Instance->SetCarConfig(config);
    CPGameData::Instance->CommitCarConfig();
    car.SelectWeapon();
    Update();
    EXPECT_EQ(screen->CurrentCursorName(), "rocket");
}

TEST_F(GameInterfaceFunctionsTest, NothingHappensWithoutAScreenAndLittleWithoutALevel)
{
    EXPECT_EQ(Run("UpdateGameInterface(nil) UpdateGameInterface({}) UpdateGameInterface(0)"), "");
    EXPECT_EQ(Text("bombs"), "00") << "the fixture's car has no charges";
    EXPECT_TRUE(Visible("super1"));
    EXPECT_FALSE(Visible("no_mina")) << "no car: the mine display is left hidden";
    EXPECT_EQ(Text("life"), "");
    // A level refused at loading has no car: the car's part is skipped.
    Run("InitLevel('nosuch')");
    ASSERT_TRUE(CPLevel::Instance);
    Update();
    EXPECT_EQ(Text("life"), "");
}

}  // namespace
