// The steering vehicle: its constructed state, the speed rule, the blend rate of Steer, the turn
// of a stopped vehicle onto its forward axis, truncation to the maximum force, and steps with
// bad input that must leave it finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AI/SimpleVehicle.h"
#include "Core/Log.h"

namespace {
// Every ordered comparison with this value is false, so a plain test for being too large or below
// zero lets it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A not-a-number component fails here too, because its difference from the expected value is never
// within the tolerance.
void ExpectVector(const SPVector3& got, const SPVector3& expected, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-6f) << what;
}

// The vehicle member is made before SetUp installs the sink, so the log holds only what is written
// from SetUp on.
class SimpleVehicleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }
    void TearDown() override
    {
        // The reference is dropped first so that the collection can take the vehicle within this
        // test. The sink goes last: it captures the fixture and must not outlive it.
        vehicle = nullptr;
        CPManagedObject::CollectGarbage();
        CPLog::SetSink({});
    }
    CPPtr<SimpleVehicle> vehicle = MakeManaged<SimpleVehicle>();
    std::vector<std::string> log;
};
}  // namespace

TEST_F(SimpleVehicleTest, ANewVehicleStandsInTheResetFrame)
{
    EXPECT_EQ(vehicle->Speed(), 0.0f);
    ExpectVector(vehicle->Velocity(), {0, 0, 0}, "velocity");
    ExpectVector(vehicle->Forward(), {0, 1, 0}, "forward");
    ExpectVector(vehicle->Side(), {-1, 0, 0}, "side");
    EXPECT_EQ(vehicle->Mass(), 1.0f);
    EXPECT_EQ(vehicle->Radius(), 0.5f);
    EXPECT_EQ(vehicle->MaxForce(), 0.1f);
    EXPECT_EQ(vehicle->MaxSpeed(), 1.0f);
    ExpectVector(vehicle->PredictPosition(0), {0, 0, 0}, "prediction");
    // Any stored speed but 0 reads as the maximum speed.
    vehicle->SetSpeed(0.2f);
    EXPECT_EQ(vehicle->Speed(), 1.0f);
}

TEST_F(SimpleVehicleTest, SteerBlendsTheAccelerationAtNineTimesTheStepWithinItsBounds)
{
    // The rate is nine times the step, held between 0.15 and 0.4: 0.01 s gives 0.09, raised to
    // 0.15; 0.03 s gives 0.27 as it is; 0.1 s gives 0.9, lowered to 0.4.
    const struct {
        float seconds;
        float rate;
    } cases[] = {{0.01f, 0.15f}, {0.03f, 0.27f}, {0.1f, 0.4f}};
    for (const auto& c : cases) {
        // A new vehicle for each row, because the smoothed acceleration carries over from step to
        // step and the expected figure assumes a start from zero.
        CPPtr<SimpleVehicle> v = MakeManaged<SimpleVehicle>();
        v->Steer({0, 0.05f, 0}, c.seconds);
        EXPECT_NEAR(v->SmoothedAcceleration().y, 0.05f * c.rate, 1e-7f) << c.seconds;
    }
}

TEST_F(SimpleVehicleTest, AStoppedVehicleStartsAlongItsForwardAxisWhichThenHoldsItsVelocity)
{
    // The force across the forward axis is turned onto it, keeping its length.
    vehicle->Steer({0.05f, 0, 0}, 0.1f);
    // The force of 0.05 lies along +y after the turn. The blend leaves 0.02 of it, and 0.1 s at
    // mass 1 makes that a speed of 0.002.
    const SPVector3 velocity{0, 0.05f * 0.4f * 0.1f, 0};
    // The forward axis ends up as the velocity itself, 0.002 long, and not as a unit vector.
    ExpectVector(vehicle->Forward(), velocity, "forward");
    ExpectVector(vehicle->Velocity(), velocity, "velocity");
    // The position moves by the new velocity, not the old one of zero: 0.002 x 0.1 s is 0.0002.
    ExpectVector(vehicle->Position(), velocity * 0.1f, "position");
}

TEST_F(SimpleVehicleTest, AForceBeyondTheMaximumIsCutToItAndOneExactlyAsLongPasses)
{
    // Both lengths must give 0.1 x 0.4 = 0.04, since 0.5 is cut to the default maximum of 0.1 and
    // 0.1 is already there.
    for (const float length : {0.5f, 0.1f}) {
        CPPtr<SimpleVehicle> v = MakeManaged<SimpleVehicle>();
        v->Steer({0, length, 0}, 0.1f);
        EXPECT_NEAR(v->SmoothedAcceleration().y, 0.1f * 0.4f, 1e-7f) << length;
    }
}

TEST_F(SimpleVehicleTest, BadForcesAndStepsLeaveTheVehicleFinite)
{
    // The components of 3e38 fit a float, but their squares overflow, so the measured length is
    // infinite although the force is finite.
    const struct {
        const char* name;
        SPVector3 force;
        float seconds;
        float maxSpeed;
    } cases[] = {
        {"zero force", {0, 0, 0}, 0.1f, 1.0f},
        {"not-a-number force", {kNaN, 0, 1}, 0.1f, 1.0f},
        {"infinite force", {kInf, -kInf, 0}, 0.1f, 1.0f},
        {"force too long to measure", {3e38f, 3e38f, 3e38f}, 0.1f, 1.0f},
        {"vehicle that may not move", {0.3f, 0.1f, 0}, 0.1f, 0.0f},
        {"not-a-number step", {0.3f, 0.1f, 0}, kNaN, 1.0f},
        {"infinite step", {0.3f, 0.1f, 0}, kInf, 1.0f},
    };
    for (const auto& c : cases) {
        CPPtr<SimpleVehicle> v = MakeManaged<SimpleVehicle>();
        v->SetMaxSpeed(c.maxSpeed);
        // Even steps use the row's force and odd steps an ordinary one, so a bad value kept in the
        // smoothed acceleration would spread through the steps that follow.
        for (int step = 0; step < 20; ++step)
            v->Steer(step % 2 ? SPVector3{0.05f, 0.05f, 0} : c.force, c.seconds);
        EXPECT_TRUE(IsFinite(v->Position())) << c.name;
        EXPECT_TRUE(IsFinite(v->Forward())) << c.name;
        EXPECT_TRUE(IsFinite(v->Velocity())) << c.name;
        EXPECT_TRUE(IsFinite(v->SmoothedAcceleration())) << c.name;
    }
}

TEST_F(SimpleVehicleTest, NonPositiveMassOrRadiusAndNegativeLimitsAreRefusedWithALogLine)
{
    // Each setter returns the value in force afterwards, so a refused call gives back the old one.
    EXPECT_EQ(vehicle->SetMass(0.0f), 1.0f);
    EXPECT_EQ(vehicle->SetMass(-3.0f), 1.0f);
    EXPECT_EQ(vehicle->SetRadius(0.0f), 0.5f);
    EXPECT_EQ(vehicle->SetMaxSpeed(-1.0f), 1.0f);
    EXPECT_EQ(vehicle->SetMaxForce(kNaN), 0.1f);
    // One line for each of the five refusals. The assertion stops the test here if the count is
    // wrong, before the first line is read.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "SimpleVehicle: mass 0.000000 refused, 1.000000 kept\n");
    // A vehicle that may not move is allowed: the player's car standing still is one.
    EXPECT_EQ(vehicle->SetMaxSpeed(0.0f), 0.0f);
    EXPECT_EQ(vehicle->SetMass(2.5f), 2.5f);
    // The two accepted calls add no line, and a maximum speed of 0 is among them.
    EXPECT_EQ(log.size(), 5u);
}
