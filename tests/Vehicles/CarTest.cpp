// The player's car on ODE: four downward line sensors and one controller per step make a body
// that rests on its springs, drives forward along its -y axis up to the speeds the drive's fade
// names, stops when the throttle reverses, turns left for a positive steering angle without
// tipping over, takes hits and walls without being thrown away, falls back onto its wheels when
// rolled far over, is righted by its own controller when it stays off its wheels but left to its
// driver when a wall stops it upright, backs over its own mine, ignores sensors beyond the fourth
// and refuses non-finite inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "Vehicles/Car.h"
#include "Vehicles/PhysicsFixture.h"

namespace {

// Records what a controller step sets, for calling the car's controller by hand.
class RecordingPhysicsController : public Platform::PhysicsController {
public:
    void SetControllerForce(const SPVector3& value) override { force = value; }
    void SetControllerTorque(const SPVector3& value) override { torque = value; }
    SPVector3 force{1, 1, 1};
    SPVector3 torque{1, 1, 1};
};

class CarTest : public PhysicsTest {
protected:
    // How far three simulated seconds of full throttle take it from rest.
    static constexpr float kThreeSecondsLeast = 44.0f;
    static constexpr float kThreeSecondsMost = 56.0f;

    CPPtr<CPGameObject> MakeCar(const SPVector3& at)
    {
        CPPtr<CPGameObject> car = DemoCar(at);
        objects.push_back(car);
        physics->TrackObject(*car);
        physics->AddObject(*car);
        physics->CreateCar(*car);
        return car;
    }

    static SPVector3 Forward(const CPGameObject& car)
    {
        return Vec3TransformNormal({0, -1, 0}, MatrixRotationQuaternion(car.GetRotation()));
    }
    static float Upright(const CPGameObject& car)
    {
        return Vec3TransformNormal({0, 0, 1}, MatrixRotationQuaternion(car.GetRotation())).z;
    }
    float ForwardSpeed(const CPGameObject& car) const
    {
        return Vec3Dot(PhysicDataOf(car)->RigidBody()->GetVelocity(), Forward(car));
    }

    void Drive(const CPPtr<CPGameObject>& car, float throttle, float steering, float simulatedSeconds)
    {
        physics->SetCarParams(*car, throttle, steering);
        Run(simulatedSeconds / CPPhysics::kTimeFactor);
    }
};

TEST_F(CarTest, RestsOnItsSpringsWithoutSinkingOrBouncing)
{
    InitWithGround();
    CPPtr<CPGameObject> car = MakeCar({0, 0, 2.5f});
    ASSERT_NE(CarOf(*car), nullptr);
    // The damper holds the springs well beyond critical damping: the car creeps the last of the
    // way down over a few seconds.
    Drive(car, 0, 0, 6.0f);
    const float settled = car->GetPosition().z;
    float lowest = settled, highest = settled;
    for (int i = 0; i < 60; ++i) {
        Run(kFrame);
        lowest = std::min(lowest, car->GetPosition().z);
        highest = std::max(highest, car->GetPosition().z);
    }
    // The constant front grip flicks a resting car by a few millimetres at most.
    EXPECT_LT(highest - lowest, 0.01f);
    // The body's box stays clear of the ground and every wheel stands on it.
    EXPECT_GT(settled - 0.3f, 0.4f);
    EXPECT_LT(settled, CPCar::kSensorReach - CPCar::kSensorHeight);
    const CPCar& physicsCar = *CarOf(*car);
    for (int wheel = 0; wheel < CPCar::kWheels; ++wheel)
        EXPECT_FALSE(physicsCar.Airborne(wheel)) << wheel;
    EXPECT_LT(physicsCar.Speed(), 0.1f);
    // Landing, the body pitches and its wheels roll it by a centimetre or two before they brake.
    EXPECT_NEAR(car->GetPosition().x, 0.0f, 0.02f);
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.02f);
}

// Full throttle for three simulated seconds from rest; the band is this backend's measurement.
TEST_F(CarTest, FullThrottleDrivesForwardAndReversingStopsIt)
{
    InitWithGround();
    CPPtr<CPGameObject> car = MakeCar({0, 0, 1.5f});
    Drive(car, 0, 0, 2.0f);
    const SPVector3 start = car->GetPosition();
    Drive(car, 1, 0, 3.0f);
    const SPVector3 moved = car->GetPosition() - start;
    EXPECT_GT(-moved.y, kThreeSecondsLeast);
    EXPECT_LT(-moved.y, kThreeSecondsMost);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
    EXPECT_NEAR(Forward(*car).y, -1.0f, 0.001f);

    physics->SetCarParams(*car, -1, 0);
    float seconds = 0;
    while (Vec3Dot(physics->World() ? PhysicDataOf(*car)->RigidBody()->GetVelocity() : SPVector3{}, Forward(*car)) > 0 &&
           seconds < 20) {
        Run(kFrame);
        seconds += kFrame;
    }
    EXPECT_LT(seconds, 10.0f);
    Drive(car, 0, 0, 3.0f);
    EXPECT_LT(CarOf(*car)->Speed(), 1.0f);
}

// Full throttle passes 20, where the collision damage grows with the speed, and levels off near
// the 30 the drive's fade names; full reverse stays below its fade's 15.
TEST_F(CarTest, FullThrottleLevelsOffNearThirtyAndFullReverseBelowFifteen)
{
    InitWithGround(0, 400);
    CPPtr<CPGameObject> car = MakeCar({0, 300, 1.5f});
    Drive(car, 0, 0, 2.0f);
    float fastest = 0;
    physics->SetCarParams(*car, 1, 0);
    for (int i = 0; i < 12 * 40; ++i) {
        Run(kFrame);
        fastest = std::max(fastest, ForwardSpeed(*car));
    }
    EXPECT_GT(fastest, 27.0f);
    EXPECT_LT(fastest, 35.0f);
    EXPECT_NEAR(ForwardSpeed(*car), fastest, 0.5f) << "levelled off";
    EXPECT_GT(Upright(*car), 0.99f);
    Drive(car, -1, 0, 12.0f);
    EXPECT_LT(ForwardSpeed(*car), -5.0f);
    EXPECT_GT(ForwardSpeed(*car), -15.0f);
}

// Heading -y, the car's left is -x: a positive angle turns the nose toward -x.
TEST_F(CarTest, APositiveSteeringAngleTurnsTheCarToItsLeft)
{
    InitWithGround();
    for (const float steering : {0.4f, -0.4f}) {
        CPPtr<CPGameObject> car = MakeCar({steering * 100, 0, 1.5f});
        Drive(car, 0, 0, 2.0f);
        Drive(car, 1, 0, 1.0f);
        Drive(car, 1, steering, 0.3f);
        const SPVector3 forward = Forward(*car);
        const float turnedLeft = std::atan2(-forward.x, -forward.y);
        EXPECT_GT(turnedLeft * steering, 0.2f * 0.4f) << steering;
        EXPECT_LT(std::fabs(turnedLeft), 1.5f) << steering;
    }
}

// Full lock at full speed turns the car hard, and it keeps all four wheels on the ground.
TEST_F(CarTest, FullLockAtFullSpeedTurnsWithoutTipping)
{
    InitWithGround(0, 400);
    for (const float steering : {0.45f, -0.45f}) {
        CPPtr<CPGameObject> car = MakeCar({steering * 400, 300, 1.5f});
        Drive(car, 0, 0, 2.0f);
        Drive(car, 1, 0, 10.0f);
        ASSERT_GT(ForwardSpeed(*car), 25.0f);
        physics->SetCarParams(*car, 1, steering);
        SPVector3 last = Forward(*car);
        float turnedLeft = 0, lowest = 1;
        for (int i = 0; i < 2 * 40; ++i) {
            Run(kFrame);
            const SPVector3 now = Forward(*car);
            turnedLeft -= std::atan2(Vec3Cross(last, now).z, Vec3Dot(last, now));
            last = now;
            lowest = std::min(lowest, Upright(*car));
        }
        EXPECT_GT(turnedLeft * steering / std::fabs(steering), 3.0f) << steering;
        EXPECT_GT(lowest, 0.95f) << steering;
        for (int wheel = 0; wheel < CPCar::kWheels; ++wheel)
            EXPECT_FALSE(CarOf(*car)->Airborne(wheel)) << steering << " " << wheel;
    }
}

// A standing car hit by a plasma charge (its push of 150 where it strikes) or by an explosion 3
// units off on the ground (3 x a push of 40 x its depth inside the blast's 6 units, through the
// car's middle) is carried a few units at most, and comes to rest on its wheels.
TEST_F(CarTest, AHitCarriesAStandingCarAFewUnitsAndLeavesItOnItsWheels)
{
    InitWithGround();
    struct Case {
        const char* name;
        SPVector3 impulse;
        SPVector3 at;  // from the car's origin
        float farthest;
    } cases[] = {
        {"plasma from ahead", {0, 150, 0}, {0, -1.8f, 0.15f}, 3},
        {"plasma from the side", {-150, 0, 0}, {0.9f, 0, 0.15f}, 1},
        {"explosion behind", {0, -335, 91}, {}, 10},
        {"explosion beside", {-335, 0, 91}, {}, 2},
    };
    float x = -60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPPtr<CPGameObject> car = MakeCar({x += 30, 0, 1.5f});
        Drive(car, 0, 0, 2.0f);
        const SPVector3 from = car->GetPosition();
        PhysicDataOf(*car)->RigidBody()->ApplyImpulse(c.impulse, from + c.at);
        Drive(car, 0, 0, 6.0f);
        const SPVector3 moved = car->GetPosition() - from;
        EXPECT_GT(std::hypot(moved.x, moved.y), 0.05f) << "pushed";
        EXPECT_LT(std::hypot(moved.x, moved.y), c.farthest);
        EXPECT_LT(CarOf(*car)->Speed(), 0.1f);
        EXPECT_GT(Upright(*car), 0.99f);
    }
}

// The level's walls are static boxes: the car meets a thin one at full speed, stops at its face
// without passing into it, and is neither thrown up nor over.
TEST_F(CarTest, AThinStaticWallStopsTheCarAtFullSpeed)
{
    constexpr float kWallY = -300, kThickness = 0.3f;
    InitWithGround(0, 400);
    CPPtr<CPGameObject> wall = BoxObject({0, kWallY, 0}, 40, 4, kThickness, -1);
    wall->Physics()->Enable();
    CPPtr<CPGameObject> car = MakeCar({0, 0, 1.5f});
    Drive(car, 0, 0, 2.0f);
    physics->SetCarParams(*car, 1, 0);
    float atWall = 0, highest = 0, lowest = 1, nearest = 1e9f;
    for (int i = 0; i < 20 * 40; ++i) {
        Run(kFrame);
        const SPVector3 at = car->GetPosition();
        if (atWall == 0 && at.y < kWallY + 5)
            atWall = ForwardSpeed(*car);
        nearest = std::min(nearest, at.y - kWallY);
        if (atWall != 0) {
            highest = std::max(highest, at.z);
            lowest = std::min(lowest, Upright(*car));
        }
    }
    EXPECT_GT(atWall, 27.0f);
    // Its nose goes no deeper into the wall than a step's travel at full speed (0.2).
    EXPECT_GT(nearest, 1.8f + kThickness / 2 - 0.2f) << "its nose stopped at the wall's face";
    EXPECT_LT(highest, 1.2f);
    EXPECT_GT(lowest, 0.95f);
    EXPECT_LT(CarOf(*car)->Speed(), 1.0f);
}

TEST_F(CarTest, InTheAirNoForceActsAndFullThrottleWindsTheWheelsBack)
{
    InitWithGround();
    CPPtr<CPGameObject> car = MakeCar({0, 0, 30});
    CPCar& physicsCar = *CarOf(*car);
    physicsCar.SetInputs(1, 0.3f);
    RecordingPhysicsController controller;
    const float step = CPPhysics::kStepSeconds;
    physicsCar.ControllerCallback(controller, step);
    physicsCar.ControllerCallback(controller, step);
    EXPECT_EQ(controller.force, (SPVector3{0, 0, 0}));
    EXPECT_EQ(controller.torque, (SPVector3{0, 0, 0}));
    for (int wheel = 0; wheel < CPCar::kWheels; ++wheel) {
        EXPECT_TRUE(physicsCar.Airborne(wheel));
        EXPECT_NEAR(physicsCar.Spin(wheel), -2 * step, 1e-6f);
    }
}

TEST_F(CarTest, AFifthSensorOnTheBodyTakesNoPartAndBadInputsAreRefused)
{
    InitWithGround();
    CPPtr<CPGameObject> plain = MakeCar({0, 0, 1.5f});
    CPPtr<CPGameObject> extra = MakeCar({20, 0, 1.5f});
    Platform::PhysicsSensor* fifth = PhysicDataOf(*extra)->RigidBody()->AddSensor();
    ASSERT_NE(fifth, nullptr);
    fifth->SetLineSensor({0, 0, 0}, {0, 0, -5});
    physics->SetCarParams(*plain, 1, 0.2f);
    physics->SetCarParams(*extra, 1, 0.2f);
    physics->SetCarParams(*extra, NAN, INFINITY);
    EXPECT_EQ(CarOf(*extra)->Throttle(), 1.0f);
    EXPECT_EQ(CarOf(*extra)->Steering(), 0.2f);
    Run(1.0f);
    const SPVector3 a = plain->GetPosition();
    const SPVector3 b = extra->GetPosition() - SPVector3{20, 0, 0};
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
    EXPECT_NEAR(a.z, b.z, 0.01f);
}

// The wheel meshes stand where their sensors start, at the height of the last contact, turned
// by the steering angle about their upright axis.
TEST_F(CarTest, WheelMeshesFollowTheirSensorsAndTheSteering)
{
    InitWithGround();
    CPPtr<CPGameObject> car = MakeCar({0, 0, 1.5f});
    Drive(car, 0, 0.3f, 2.0f);
    const CPCar& physicsCar = *CarOf(*car);
    for (int wheel = 0; wheel < CPCar::kWheels; ++wheel) {
        const CPPtr<CPGameObject> node = car->FindChild(CPCar::kWheelNames[wheel]);
        EXPECT_EQ(node->GetPosition().x, physicsCar.SensorStart(wheel).x);
        EXPECT_EQ(node->GetPosition().y, physicsCar.SensorStart(wheel).y);
        EXPECT_EQ(node->GetPosition().z, physicsCar.WheelHeight(wheel));
    }
    const SPQuaternion expected = QuaternionRotationYawPitchRoll(-kPi / 2, -0.3f, physicsCar.Spin(0));
    const SPQuaternion fr = car->FindChild("fr")->GetRotation();
    EXPECT_NEAR(fr.x, expected.x, 1e-6f);
    EXPECT_NEAR(fr.w, expected.w, 1e-6f);
}

}  // namespace

// Its mass sits low in its body's box: rolled by 80 degrees either way and let go, the car falls
// back onto its wheels.
TEST_F(CarTest, ACarRolledFarOverFallsBackOntoItsWheels)
{
    InitWithGround();
    for (const float roll : {80.0f, -80.0f}) {
        CPPtr<CPGameObject> car = MakeCar({roll, 0, 2.0f});
        PhysicDataOf(*car)->RigidBody()->SetRotation(QuaternionRotationAxis({0, 1, 0}, roll * kPi / 180));
        Drive(car, 0, 0, 4.0f);
        EXPECT_GT(Upright(*car), 0.99f) << roll;
    }
}

// The car's own mine lies low and flat behind it: backed over at full reverse, the car is not
// stopped, whether the mine lies under its middle or in the track of its wheels, which ride over
// it, and the mine is left where it lay.
TEST_F(CarTest, BackingOverItsOwnMineTheCarIsNotStopped)
{
    InitWithGround();
    struct Case {
        const char* name;
        bool mine;
        float across;  // the mine's place across the car
        int wheel;     // the rear wheel in its track, or -1
    } cases[] = {
        {"nothing behind it", false, 0, -1},
        {"under its middle", true, 0, -1},
        {"in its right wheels' track", true, 0.95f, 2},
        {"in its left wheels' track", true, -0.95f, 3},
    };
    constexpr float kMineBehind = 5;
    float x = -60, unhindered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPPtr<CPGameObject> car = MakeCar({x += 30, 0, 1.5f});
        CPPtr<CPGameObject> mine;
        if (c.mine) {
            mine = DemoMine({x + c.across, kMineBehind, 0.5f});
            objects.push_back(mine);
            Enter(mine);
        }
        Drive(car, 0, 0, 2.0f);
        const SPVector3 laid = mine ? mine->GetPosition() : SPVector3{};
        const float resting = c.wheel >= 0 ? CarOf(*car)->WheelHeight(c.wheel) : 0;
        float highest = resting;
        physics->SetCarParams(*car, -1, 0);
        for (int i = 0; i < 2 * 40; ++i) {
            Run(kFrame);
            if (c.wheel >= 0)
                highest = std::max(highest, CarOf(*car)->WheelHeight(c.wheel));
        }
        const float backed = car->GetPosition().y;
        if (!c.mine) {
            unhindered = backed;
            ASSERT_GT(unhindered, kMineBehind + 3) << "two seconds of reverse carry it past the mine's place";
            continue;
        }
        EXPECT_GT(backed, unhindered * 0.9f) << "slowed by the mine";
        EXPECT_GT(Upright(*car), 0.95f);
        if (c.wheel >= 0) {
            EXPECT_GT(highest - resting, 0.05f) << "the wheel rode over it";
        }
        const SPVector3 moved = mine->GetPosition() - laid;
        EXPECT_LT(std::hypot(moved.x, moved.y), 0.5f) << "shoved along";
        EXPECT_LT(mine->GetPosition().z, 0.2f) << "lying on the ground";
    }
}

// A car that lies off its wheels is righted by its own controller within five seconds, whatever
// holds it there and whichever driving input is given: on its roof, on its side against a wall
// with its roof or its underside to the wall, leaning with its wheels on a wall, on its side on a
// slope either way round, and on its side while shots keep rocking it. It is lifted and rolled,
// not thrown: it never rises far off the ground nor leaves the place it lay.
TEST_F(CarTest, ACarOffItsWheelsIsRightedWithinFiveSeconds)
{
    constexpr float kWallFace = 99;
    struct Case {
        const char* name;
        float roll;      // about its length, from lying on the ground on its wheels; positive turns
                         // its roof toward +x, where the wall stands
        float fromWall;  // its middle's distance from the wall's face, or 0 far from it
        float height;    // of its middle above the ground
        float slope;     // of the ground, rising toward -x
        float throttle, steering;
        bool underFire;
    } cases[] = {
        {"on its roof, balanced, no key held", kPi, 0, 1.25f, 0, 0, 0, false},
        {"on its side, its roof against a wall, forward held", kPi / 2, 1.25f, 0.95f, 0, 1, 0, false},
        {"on its side, its underside against a wall, reverse held", -kPi / 2, 0.7f, 0.95f, 0, -1, 0, false},
        {"leaning with its wheels on a wall, steered only", -1.2f, 1.33f, 1.1f, 0, 0, 0.45f, false},
        {"on its side on a slope, its roof uphill", 0.35f - kPi / 2, 0, 0.95f, 0.35f, 1, 0, false},
        {"on its side on a slope, its roof downhill", 0.35f + kPi / 2, 0, 0.95f, 0.35f, 1, 0, false},
        {"on its side under fire", kPi / 2, 0, 0.95f, 0, 1, 0.45f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitWithGround(0, 100, c.slope);
        CPPtr<CPGameObject> wall = BoxObject({kWallFace + 1, 0, 1.5f}, 2, 3, 200, -1);
        if (c.fromWall > 0)
            wall->Physics()->Enable();
        const SPVector3 normal{std::sin(c.slope), 0, std::cos(c.slope)};
        const SPVector3 lay = SPVector3{c.fromWall > 0 ? kWallFace - c.fromWall : 0, 0, 0} + normal * c.height;
        CPPtr<CPGameObject> car = MakeCar(lay);
        Platform::RigidBody& body = *PhysicDataOf(*car)->RigidBody();
        body.SetRotation(QuaternionRotationAxis({0, 1, 0}, c.roll));
        physics->SetCarParams(*car, c.throttle, c.steering);
        const auto up = [&] { return Vec3Dot(Vec3TransformNormal({0, 0, 1}, MatrixRotationQuaternion(car->GetRotation())), normal); };
        float highest = 0, moved = 0;
        bool righted = false;
        for (int frame = 0; frame < 5 * 60; ++frame) {
            // Shots through its middle, toward its roof and along its length by turns, shove it
            // about without tipping it.
            if (c.underFire && frame % 18 == 0) {
                const SPMatrix turn = MatrixRotationQuaternion(car->GetRotation());
                const SPVector3 along = frame % 36 == 0 ? Vec3TransformNormal({0, 0, 1}, turn) : Vec3TransformNormal({0, 1, 0}, turn);
                body.ApplyImpulse(Vec3Normalize({along.x, along.y, 0}) * 150, car->GetPosition());
            }
            Run(kFrame);
            if (righted)
                continue;
            const SPVector3 at = car->GetPosition() - lay;
            highest = std::max(highest, Vec3Dot(at, normal));
            moved = std::max(moved, Vec3Length(at - normal * Vec3Dot(at, normal)));
            if (up() > 0.99f) {
                // On its wheels again: the player lets go of the keys.
                righted = true;
                physics->SetCarParams(*car, 0, 0);
            }
        }
        EXPECT_TRUE(righted) << "back on its wheels";
        EXPECT_GT(up(), 0.99f) << "and stays there";
        int airborne = 0;
        for (int wheel = 0; wheel < CPCar::kWheels; ++wheel)
            airborne += CarOf(*car)->Airborne(wheel) ? 1 : 0;
        EXPECT_EQ(airborne, 0) << "wheels off the ground";
        EXPECT_FALSE(CarOf(*car)->Righting());
        EXPECT_LT(highest, 0.3f) << "lifted, not thrown";
        EXPECT_LT(moved, c.underFire ? 4.0f : 1.5f) << "where it lay";
        objects.clear();
        physics = MakeManaged<CPPhysics>();
    }
}

// A car on its wheels is the player's to drive: held nose first against a wall at full throttle it
// is never lifted nor righted, and reverse drives it away.
TEST_F(CarTest, AnUprightCarHeldAgainstAWallIsNotRightedAndBacksAway)
{
    constexpr float kWallFace = -20;
    InitWithGround();
    CPPtr<CPGameObject> wall = BoxObject({0, kWallFace - 1, 1.5f}, 200, 3, 2, -1);
    wall->Physics()->Enable();
    CPPtr<CPGameObject> car = MakeCar({0, kWallFace + 5, 1.5f});
    Drive(car, 0, 0, 2.0f);
    const float resting = car->GetPosition().z;
    physics->SetCarParams(*car, 1, 0);
    float highest = resting;
    bool righted = false;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Run(kFrame);
        highest = std::max(highest, car->GetPosition().z);
        righted = righted || CarOf(*car)->Righting();
    }
    ASSERT_LT(car->GetPosition().y, kWallFace + 2.0f) << "at the wall";
    EXPECT_FALSE(righted);
    EXPECT_LT(highest - resting, 0.2f);
    EXPECT_GT(Upright(*car), 0.99f);
    Drive(car, -1, 0, 2.0f);
    EXPECT_GT(car->GetPosition().y, kWallFace + 8.0f) << "backed away";
}
