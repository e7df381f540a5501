// The player and car functions through a real Lua state: the direction angles, the car's inputs,
// buttons, damage and death on the demo level's car with non-finite numbers refused, the ray test,
// script-made shots, the smart bomb, the jump impulse and empty handles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "Level/Level.h"
#include "ScriptApiFixture.h"
#include "Support/RecordingShot.h"
#include "Vehicles/Car.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
constexpr double kPi = std::numbers::pi;

class PlayerFunctionsTest : public ScriptApiFixture {
protected:
    void SetUp() override
    {
        ScriptApiFixture::SetUp();
        CopyDemoData();
        physics = MakeManaged<CPPhysics>();
        weapons = MakeManaged<CPWeaponsSystem>();
        // The prototypes share one launches list, so a test tells the shots apart by their key and
        // clears the list between steps.
        for (const char* key : {"super", "trasser11"})
            weapons->AddPrototype(key, MakeManaged<RecordingShot>(key, &launches));
    }
    // The level is deleted while its physics and weapons are alive, and the weapons go before
    // launches, to which their prototypes point.
    void TearDown() override
    {
        DeleteLevel();
        weapons = nullptr;
        physics = nullptr;
        ScriptApiFixture::TearDown();
    }
    // Builds the demo level and publishes its car as the Lua global "car", so the scripts and the
    // returned reference act on the same object. It must run before any script that names car.
    CPPlayerCar& DemoCar()
    {
        Run("InitLevel('demo')");
        CPPlayerCar* car = CPLevel::Instance ? CPLevel::Instance->Car().Get() : nullptr;
        EXPECT_NE(car, nullptr);
        SetHandle("car", car);
        return *car;
    }
    // The numbers of a call's results.
    std::vector<double> Numbers(const std::string& call)
    {
        // The results arrive as one string split by '|', with booleans turned into 1 and 0:
        // "0.5|true" gives {0.5, 1}. Any other text makes std::stod throw, which fails the test.
        std::vector<double> numbers;
        std::stringstream results(Call(call));
        for (std::string item; std::getline(results, item, '|');)
            numbers.push_back(item == "true" ? 1 : item == "false" ? 0 : std::stod(item));
        return numbers;
    }

    CPPtr<CPPhysics> physics;
    CPPtr<CPWeaponsSystem> weapons;
    std::vector<SPLaunch> launches;
};

TEST_F(PlayerFunctionsTest, KeyPressesTurnIntoDirectionsAndSteering)
{
    // Angles start at 0 for (0, -1) and grow through (1, 0) up to 2 pi, so (-1, 0) is 3 pi / 2 and
    // not -pi / 2. A key value below 1 counts as not pressed: 0.9 sideways leaves the angle at 0.
    // With no key at all the result is 0 too, the same as forward.
    const std::pair<const char*, double> moves[] = {
        {"0, -1", 0},          {"1, 0", kPi / 2}, {"0, 1", kPi},  {"-1, 0", 3 * kPi / 2},
        {"1, 1", 3 * kPi / 4}, {"0.9, -1", 0},    {"0, 0", 0},
    };
    for (const auto& [keys, angle] : moves)
        EXPECT_NEAR(Numbers(std::string("GetMoveDirection(") + keys + ")").at(0), angle, 1e-5) << keys;
    // Heading 0 without a level: forward is (0, -1).
    const struct {
        const char* keys;
        // Steering is signed, in radians, and negative towards positive x. When y is 1 the car
        // reverses and the angle is taken from straight back, so (1, 1) gives -pi / 4 with reverse
        // and not -3 pi / 4.
        double steer;
        bool reverse;
    } rotations[] = {
        {"0, -1", 0, false},       {"0, 1", 0, true},         {"1, 0", -kPi / 2, false}, {"-1, 0", kPi / 2, false},
        {"1, -1", -kPi / 4, false}, {"1, 1", -kPi / 4, true}, {"0, 0", 0, false},
    };
    for (const auto& r : rotations) {
        const std::vector<double> result = Numbers(std::string("GetRotateDirection(5, 6, ") + r.keys + ")");
        // This has to stop the test, since the next lines index both results.
        ASSERT_EQ(result.size(), 2u) << r.keys;
        EXPECT_NEAR(result[0], r.steer, 1e-5) << r.keys;
        EXPECT_EQ(result[1], r.reverse ? 1 : 0) << r.keys;
    }
    EXPECT_EQ(Call("GetPlayerDirection()"), "0");
}

TEST_F(PlayerFunctionsTest, TheScriptsDriveTheLevelCarAndNothingNonFiniteGetsIn)
{
    CPPlayerCar& car = DemoCar();
    EXPECT_EQ(car.Name(), "PLAYER");
    EXPECT_NE(CarOf(car), nullptr) << "the level gave it a physics car";
    EXPECT_EQ(Call("SetCarParams(car, 1, 0.5)"), "");
    EXPECT_FLOAT_EQ(car.Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(car.Steering(), 0.5f);
    // In Lua 0/0 is not a number and 1/0 is infinity. Both are dropped, so the throttle stays 1
    // and the steering 0.5 from the call before, and a nil car is passed over without an error.
    EXPECT_EQ(Run("SetCarParams(car, 0/0, 1/0) SetCarParams(nil, 3, 3)"), "");
    EXPECT_FLOAT_EQ(car.Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(car.Steering(), 0.5f);

    // The aim point reaches the level's car even with nil, or nothing at all, as the fourth
    // argument. A non-finite x rejects the call, so x keeps its 1.
    EXPECT_EQ(Call("SetWeaponPos(1, 2, 3, nil)"), "");
    EXPECT_EQ(car.AimPoint().y, 2.0f);
    Run("SetWeaponPos(0/0, 2, 3, car) SetWeaponPos(1/0, 2, 3)");
    EXPECT_EQ(car.AimPoint().x, 1.0f);
    const std::vector<double> position = Numbers("GetPlayerPosition()");
    ASSERT_EQ(position.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(position[0]), car.GetPosition().x);

    // The fixture's configuration fits nothing: no weapon takes the fire button, no mine is held.
    Run("SetShot(car, true) SetMineShot(car, true) SetNextWeapon(car) SetPrevWeapon(car)");
    EXPECT_FALSE(car.Firing());
    EXPECT_FALSE(car.MineRequested());
    // A slot of -1 means that no weapon is chosen, and stepping to the next or previous one leaves
    // it so.
    EXPECT_EQ(car.WeaponSlot(), -1);
    EXPECT_EQ(Call("SetCurrentWeapon(car, 'nosuch')"), "");
    EXPECT_FALSE(car.Turret());
    EXPECT_EQ(Call("SetCurrentWeapon(car, {})").substr(0, 6), "error:");

    // The result tells whether the player is still alive. Damage of 5 leaves 95 armour, damage to
    // nil reports true and changes nothing, and 500 is more than what is left, so it gives false.
    EXPECT_EQ(Call("DamagePlayer(car, 5)"), "true");
    EXPECT_FLOAT_EQ(car.Armour(), 95.0f);
    EXPECT_EQ(Call("DamagePlayer(nil, 500)"), "true");
    EXPECT_EQ(Call("DamagePlayer(car, 500)"), "false");
    // The car is already dead here, so killing it again must be harmless.
    EXPECT_EQ(Run("KillPlayer(car) KillPlayer(nil) PlayerShot()"), "");
    EXPECT_TRUE(car.IsDead());
}

TEST_F(PlayerFunctionsTest, RaysJumpsShotsAndTheSmartBomb)
{
    EXPECT_EQ(Call("CrossPlayerRay(0, 0, 1, 10, 0, 0)"), "false|1|0|0") << "no level: not clear, the unit direction";
    CPPlayerCar& car = DemoCar();
    // A clear ray returns its vector at full length, (10, 0, 0), while a blocked one returns the
    // unit direction, as the call without a level does.
    EXPECT_EQ(Call("CrossPlayerRay(0, 0, 60, 10, 0, 0)"), "true|10|0|0");
    Run("StartLevel()");
    CPLevel::Instance->UpdateRules();
    ASSERT_FALSE(CPLevel::Instance->DynamicObjects().empty());
    const SPVector3 box = CPLevel::Instance->DynamicObjects().front()->CollisionBox().centre;
    // The ray starts 20 above the box's centre and runs 40 down, to 20 below it, so it passes
    // through the centre whatever the height of the box.
    const std::string above = std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.z + 20);
    EXPECT_EQ(Call("CrossPlayerRay(" + above + ", 0, 0, -40)"), "false|0|0|-1") << "a box near the car";
    // A zero vector has no direction, so the result stays at zeros where dividing by its length
    // would give numbers that are not finite.
    EXPECT_EQ(Call("CrossPlayerRay(0, 0, 1, 0, 0, 0)"), "false|0|0|0");

    EXPECT_EQ(Call("IsRigid(car)"), "true");
    // A bare game object has no rigid body, so IsRigid is false and Jump has nothing to push.
    CPPtr<CPGameObject> plain = MakeManaged<CPGameObject>("plain");
    plain->SetPosition({10, 0, 0});
    plain->UpdateTransform();
    SetHandle("plain", plain.Get());
    EXPECT_EQ(Call("IsRigid(plain)"), "false");
    EXPECT_EQ(Run("Jump(plain, 0, 0, 5) Jump(nil, 0, 0, 5) Jump(car, 0/0, 0, 0)"), "");
    Platform::RigidBody* body = PhysicDataOf(car)->RigidBody();
    // One non-finite impulse would stay in the velocity for good, because every later sum with it
    // is non-finite too.
    EXPECT_TRUE(std::isfinite(body->GetVelocity().x));
    Run("Jump(car, 0, 0, 5)");
    EXPECT_GT(body->GetVelocity().z, 0.0f);

    // Height is removed from both vectors. The start keeps the object's x of 10 and loses the 5 in
    // z. The direction (1, 0, 2) loses its z before any scaling, since normalising it first would
    // leave an x of about 0.45. An unknown key launches nothing.
    EXPECT_EQ(Run("Shot('trasser11', plain, 0, 0, 5, 1, 0, 2) Shot('nosuch', plain, 0, 0, 0, 1, 0, 0)"), "");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].position, (SPVector3{10, 0, 0})) << "on the ground plane";
    EXPECT_EQ(launches[0].direction, (SPVector3{1, 0, 0})) << "level";
    EXPECT_EQ(Call("Shot({}, plain, 0, 0, 0, 1, 0, 0)").substr(0, 6), "error:");
    launches.clear();

    // With one super weapon the first call launches and takes the count to 0, so the second finds
    // none and the count does not go below zero.
    CPGameData::Instance->SetActiveSuperWeaponCount(1);
    Run("SmartBomb() SmartBomb()");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].key, "super");
    EXPECT_EQ(CPGameData::Instance->ActiveConfig().superWeaponCount, 0);

    Run("InitPlayer()");
    EXPECT_EQ(CPGameData::Instance->ActiveConfig().weapon1, "mgun") << "the demo's player file";
}

}  // namespace
