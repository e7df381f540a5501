// The enemies' steering forces of the vehicle: seek and flee, and pursuit's look into the
// quarry's future by where it lies and how it heads, capped by the longest look, with the
// time to cover a distance finite however still the pursuer stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AI/SimpleVehicle.h"

namespace {
CPPtr<SimpleVehicle> Vehicle(const SPVector3& at, const SPVector3& forward, float speed)
{
    CPPtr<SimpleVehicle> vehicle = MakeManaged<SimpleVehicle>();
    vehicle->origin = at;
    vehicle->forward = forward;
    if (speed > 0) {
        vehicle->SetMaxSpeed(speed);
        vehicle->SetSpeed(speed);
    }
    return vehicle;
}
}  // namespace

class SteeringTest : public ::testing::Test {
protected:
    void TearDown() override { CPManagedObject::CollectGarbage(); }
};

TEST_F(SteeringTest, PursuitSeeksTheQuarryAsFarAheadAsWhereItLiesAndHowItHeadsSay)
{
    // The pursuer stands at the origin facing +y; the quarry moves at 0.5.
    const struct {
        const char* name;
        float ownSpeed;
        SPVector3 quarryAt;
        SPVector3 quarryForward;
        float maxTime;
        SPVector3 expected;
    } cases[] = {
        {"ahead, the same way: 4 x 2 s", 1, {0, 2, 0}, {0, 1, 0}, 10, {0, 5, 0}},
        {"ahead, opposite: 0.85 x 2 s", 1, {0, 2, 0}, {0, -1, 0}, 10, {0, 0.15f, 0}},
        {"behind, across: 2 x 2 s", 1, {0, -2, 0}, {1, 0, 0}, 10, {2, -3, 0}},
        {"aside, the same way: 1 x 2 s", 1, {2, 0, 0}, {0, 1, 0}, 10, {2, 0, 0}},
        {"no look ahead", 1, {0, 2, 0}, {0, 1, 0}, 0, {0, 1, 0}},
        {"a still pursuer looks as far as it may", 0, {0, 2, 0}, {0, 1, 0}, 10, {0, 7, 0}},
        {"a still pursuer on the quarry looks 1 s ahead", 0, {0, 0, 0}, {0, 1, 0}, 10, {0, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        const CPPtr<SimpleVehicle> own = Vehicle({0, 0, 0}, {0, 1, 0}, c.ownSpeed);
        const CPPtr<SimpleVehicle> quarry = Vehicle(c.quarryAt, c.quarryForward, 0.5f);
        const SPVector3 force = own->SteerForPursuit(*quarry, c.maxTime);
        EXPECT_NEAR(force.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(force.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(force.z, c.expected.z, 1e-5f) << c.name;
    }
}

TEST_F(SteeringTest, SeekAndFleeAllowForTheOwnVelocityAndTheTimeToCoverADistanceIsNeverNotANumber)
{
    const CPPtr<SimpleVehicle> own = Vehicle({1, 1, 0}, {0, 1, 0}, 2);
    EXPECT_EQ(own->SteerForSeek({4, 1, 0}), SPVector3(3, -2, 0));
    EXPECT_EQ(own->SteerForFlee({4, 1, 0}), SPVector3(-3, -2, 0));
    EXPECT_EQ(PredictionTime(2, 4), 0.5f);
    EXPECT_TRUE(std::isinf(PredictionTime(2, 0)));
    EXPECT_EQ(PredictionTime(0, 0), 1.0f);
}
