// The player's car on ODE: four downward line sensors and one controller per step make a body
// that rests on its springs, drives forward along its -y axis, stops when the throttle reverses,
// turns left for a positive steering angle, ignores sensors beyond the fourth and refuses
// non-finite inputs.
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
    // The demo jeep's mass: light, so that the engine's force and the bodies' damping give a top
    // speed of about 9 units a second and a coast to rest within a few seconds.
    static constexpr float kCarMass = 1.0f;
    // How far three simulated seconds of full throttle take it from rest.
    static constexpr float kThreeSecondsLeast = 18.0f;
    static constexpr float kThreeSecondsMost = 26.0f;

    CPPtr<CPGameObject> MakeCar(const SPVector3& at)
    {
        CPPtr<CPGameObject> car = DemoShapedCar(at, kCarMass);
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
    Drive(car, 0, 0, 3.0f);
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
    EXPECT_GT(settled - 0.6f, 0.1f);
    EXPECT_LT(settled, CPCar::kSensorReach - CPCar::kSensorHeight);
    const CPCar& physicsCar = *CarOf(*car);
    for (int wheel = 0; wheel < CPCar::kWheels; ++wheel)
        EXPECT_FALSE(physicsCar.Airborne(wheel)) << wheel;
    EXPECT_LT(physicsCar.Speed(), 0.1f);
    EXPECT_NEAR(car->GetPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(car->GetPosition().y, 0.0f, 0.01f);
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
