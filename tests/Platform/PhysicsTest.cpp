// Physics on ODE: small deterministic scenes. Boxes and cylinders fall onto the ground and come to
// rest as their sizes say, line sensors report how deep they reach, controllers act once per
// step, the collision callback hears only the pairs the table names, animated bodies push
// without being pushed, the size limits hold, and numbers that ODE cannot take as they stand are
// held where it can.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/Physics.h"

using namespace Platform;

namespace {
constexpr float kPhysicsStep = 1.0f / 150.0f;
const SPVector3 kGravity{0, 0, -25.8f};

// A world with a 200 x 200 ground at z = 0 of material 2.
std::unique_ptr<PhysicsWorld> WorldWithGround(const PhysicsSizes& sizes = {})
{
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create(sizes, kGravity);
    world->SetMaterial(2, 1.0f, 1.0f);
    const std::vector<SPVector3> vertices{{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    world->SetTerrainMesh(vertices, {{{0, 1, 2}, 2}, {{0, 2, 3}, 2}});
    return world;
}

RigidBody* Box(PhysicsWorld& world, const SPVector3& size, const SPVector3& position, float mass = 1)
{
    RigidBody* body = world.CreateRigidBody();
    body->AddGeometry()->SetBoxSize(size);
    body->SetInertiaTensor(BoxInertiaTensor(size, mass));
    body->SetMass(mass);
    body->SetPos(position);
    return body;
}

void Simulate(PhysicsWorld& world, float seconds)
{
    for (int i = 0; i < static_cast<int>(seconds / kPhysicsStep); ++i)
        world.Advance(kPhysicsStep);
}
}  // namespace

TEST(PhysicsTest, BodiesComeToRestOnTheGroundAsTheirShapesSay)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    RigidBody* flat = Box(*world, {2, 2, 1}, {0, 0, 3});  // 1 high along z
    RigidBody* tall = Box(*world, {1, 1, 3}, {10, 0, 4});
    // A cylinder lies along its local y axis: on the ground its axis is level and it rests on
    // its side, half its diameter up.
    RigidBody* roller = world->CreateRigidBody();
    roller->AddGeometry()->SetCylinder(2, 4);
    roller->SetMass(1);
    roller->SetPos({-10, 0, 3});
    Simulate(*world, 3);

    EXPECT_NEAR(flat->GetPos().z, 0.5f, 0.05f);
    EXPECT_NEAR(tall->GetPos().z, 1.5f, 0.05f);
    EXPECT_NEAR(roller->GetPos().z, 1.0f, 0.05f);
    EXPECT_LT(Vec3Length(flat->GetVelocity()), 0.05f);
}

// Crates of several sizes dropped onto the ground, one on another and side by side, must come to
// rest and fall asleep: a sleeping body's speed is exactly zero. A resting body that kept the
// speed of one step's fall would stay awake, and every resting crate would cost a full step.
TEST(PhysicsTest, CratesThatCameToRestFallAsleep)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 12; ++i) {
        const float size = 1.0f + 0.1f * static_cast<float>(i % 5);
        crates.push_back(Box(*world, {size, 1, 1.5f}, {3.0f * static_cast<float>(i % 6), 4.0f * static_cast<float>(i / 6), 2}));
    }
    crates.push_back(Box(*world, {1, 1, 1.5f}, {0, 0, 5}));  // lands on the first one
    Simulate(*world, 3);
    for (std::size_t i = 0; i < crates.size(); ++i) {
        EXPECT_EQ(Vec3Length(crates[i]->GetVelocity()), 0.0f) << "crate " << i << " is still awake";
        EXPECT_GT(crates[i]->GetPos().z, 0.7f) << "crate " << i << " rests on the ground, not in it";
    }
    EXPECT_NEAR(crates.back()->GetPos().z, 2.25f, 0.05f) << "on top of the first";
}

TEST(PhysicsTest, ALineSensorReportsHowDeepItReachesIntoTheGround)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    RigidBody* car = Box(*world, {2, 4, 1}, {0, 0, 1.0f});
    car->SetActive(true);
    PhysicsSensor* wheel = car->AddSensor();
    wheel->SetLineSensor({1, 2, 0.2f}, {0, 0, -1.5f});
    PhysicsSensor* high = car->AddSensor();
    high->SetLineSensor({0, 0, 5}, {0, 0, -1});
    // Hold the car still so the reading is exact.
    ASSERT_TRUE(car->AddController([&](PhysicsController& controller, float) {
        controller.SetControllerForce({0, 0, 25.8f * car->Mass()});
    }, 0));
    car->SetVelocity({0, 0, 0});
    world->Advance(kPhysicsStep);

    // The line starts 1.2 above the ground and reaches 1.5: 0.3 of it lies below.
    EXPECT_NEAR(wheel->DetectDepth(), 0.3f, 1e-3f);
    EXPECT_NEAR(wheel->DetectNormal().z, 1.0f, 1e-4f);
    const SPVector3 contact = wheel->DetectContactPoint();
    EXPECT_NEAR(contact.x, 1.0f, 1e-3f);
    EXPECT_NEAR(contact.y, 2.0f, 1e-3f);
    EXPECT_NEAR(contact.z, 0.0f, 1e-3f);
    EXPECT_EQ(high->DetectDepth(), 0.0f) << "a line that reaches nothing";
    EXPECT_EQ(wheel->LineUnitVector().z, -1.0f);
    EXPECT_EQ(car->Sensors().size(), 2u);
}

TEST(PhysicsTest, AControllerActsOncePerStepWithTheStepsLength)
{
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create({}, kGravity);
    RigidBody* balloon = Box(*world, {1, 1, 1}, {0, 0, 10}, 2);
    std::vector<float> steps;
    ASSERT_TRUE(balloon->AddController([&](PhysicsController& controller, float step) {
        steps.push_back(step);
        controller.SetControllerForce({0, 0, 25.8f * 2});  // gravity cancelled
    }, 1));
    int everyThird = 0;
    balloon->AddController([&](PhysicsController&, float) { ++everyThird; }, 3);
    Simulate(*world, 0.2f);
    EXPECT_EQ(steps.size(), 30u);
    EXPECT_FLOAT_EQ(steps.front(), kPhysicsStep);
    EXPECT_EQ(everyThird, 10);
    EXPECT_NEAR(balloon->GetPos().z, 10.0f, 1e-3f) << "held up against gravity";
}

TEST(PhysicsTest, TheCallbackHearsOnlyThePairsTheTableNamesAfterTheStep)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    world->SetCollisionResponse(1, 1, kPhysicsResponseImpulse | kPhysicsResponseCallback);
    std::vector<std::pair<RigidBody*, RigidBody*>> heard;
    world->SetCollisionCallback([&](const PhysicsCollision& collision) {
        heard.push_back({collision.bodyA, collision.bodyB});
        world->FreeRigidBody(collision.bodyB);  // the callback may act on bodies
    });
    RigidBody* lower = Box(*world, {1, 1, 1}, {0, 0, 0.5f});
    RigidBody* upper = Box(*world, {1, 1, 1}, {0, 0, 1.6f});
    lower->SetCollisionID(1);
    upper->SetCollisionID(1);
    RigidBody* quiet = Box(*world, {1, 1, 1}, {5, 0, 0.5f});  // id 0 on the ground: no callback
    Simulate(*world, 0.5f);

    ASSERT_EQ(heard.size(), 1u) << "one pair, heard once; the freed body is heard no more";
    EXPECT_TRUE((heard[0].first == lower || heard[0].first == upper) && heard[0].first != heard[0].second);
    EXPECT_NEAR(quiet->GetPos().z, 0.5f, 0.05f);
}

TEST(PhysicsTest, AnAnimatedBodyGoesWhereItIsPutAndPushesRigidBodies)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    AnimatedBody* door = world->CreateAnimatedBody();
    door->AddGeometry()->SetBoxSize({1, 6, 4});
    door->SetPos({-3, 0, 2});
    RigidBody* crate = Box(*world, {1, 1, 1}, {0, 0, 0.5f});
    Simulate(*world, 0.2f);
    for (int i = 0; i < 150; ++i) {
        door->SetPos({-3.0f + 0.02f * static_cast<float>(i), 0, 2});
        world->Advance(kPhysicsStep);
    }
    EXPECT_NEAR(door->GetPos().x, -0.02f, 1e-3f) << "not pushed back";
    // Pushed from 0 to nearly the door's face; a pushed body sinks in a little (the contact
    // layer, and the lag of the push-out behind a door that moves every step).
    EXPECT_GT(crate->GetPos().x, 0.85f) << "the crate was pushed along";
}

TEST(PhysicsTest, MomentumAndImpulsesChangeTheVelocitiesAtOnce)
{
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create({}, {0, 0, 0});
    RigidBody* box = Box(*world, {2, 2, 2}, {0, 0, 0}, 3);
    box->ApplyImpulse({6, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(box->GetVelocity().x, 2.0f, 1e-5f);
    const float moment = BoxInertiaTensor({2, 2, 2}, 3).z;
    box->SetAngularMomentum({0, 0, 4 * moment});
    EXPECT_NEAR(box->GetVelocityAtPoint({1, 0, 0}).y, 4.0f, 1e-4f) << "spinning at 4 about z";
    EXPECT_NEAR(box->GetAngularMomentum().z, 4 * moment, 1e-4f);
    box->SetVelocity({0, 0, 0});
    box->SetAngularMomentum({0, 0, 0});
    box->ApplyImpulse({0, 3, 0}, {1, 0, 0});  // off centre: a turn about z as well
    EXPECT_NEAR(box->GetVelocity().y, 1.0f, 1e-5f);
    EXPECT_NEAR(box->GetAngularMomentum().z, 3.0f, 1e-4f);
}

// Damping is a rate per second: the same in a second of short steps as of long ones, and slow
// bodies are damped as well as fast ones.
TEST(PhysicsTest, DampingSlowsABodyPerSecondWhateverTheSteps)
{
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create({}, {0, 0, 0});
    struct Case {
        float step;
        float speed;
    };
    for (const Case c : {Case{1.0f / 150, 10.0f}, {1.0f / 30, 10.0f}, {1.0f / 150, 0.5f}}) {
        RigidBody* box = Box(*world, {1, 1, 1}, {0, 0, 0});
        box->SetLinearDamping(0.5f);
        box->SetAngularDamping(0.5f);
        box->SetVelocity({c.speed, 0, 0});
        box->SetAngularMomentum({0, 0, c.speed * BoxInertiaTensor({1, 1, 1}, 1).z});
        for (int i = 0; i < static_cast<int>(std::lround(2.0f / c.step)); ++i)
            world->Advance(c.step);
        const float expected = c.speed * std::exp(-1.0f);
        EXPECT_NEAR(box->GetVelocity().x, expected, expected * 0.01f) << c.step << " " << c.speed;
        EXPECT_NEAR(box->GetVelocityAtPoint({1, 0, 0}).y, expected, expected * 0.01f) << c.step << " " << c.speed;
        world->FreeRigidBody(box);
    }
}

TEST(PhysicsTest, AnInactiveBodyNeitherMovesNorIsTouched)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    RigidBody* parked = Box(*world, {1, 1, 1}, {0, 0, 5});
    parked->SetActive(false);
    RigidBody* falling = Box(*world, {1, 1, 1}, {0, 0, 8});
    Simulate(*world, 2);
    EXPECT_EQ(parked->GetPos().z, 5.0f);
    EXPECT_NEAR(falling->GetPos().z, 0.5f, 0.05f) << "it fell through the inactive body";
    EXPECT_FALSE(parked->IsActive());
}

TEST(PhysicsTest, TheSizeLimitsHold)
{
    PhysicsSizes sizes;
    sizes.rigidBodies = 2;
    sizes.rigidParticles = 1;
    sizes.animatedBodies = 1;
    sizes.geometries = 3;
    sizes.sensors = 1;
    sizes.controllers = 1;
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create(sizes, kGravity);
    RigidBody* first = world->CreateRigidBody();
    RigidBody* second = world->CreateRigidBody();
    EXPECT_EQ(world->CreateRigidBody(), nullptr);
    EXPECT_NE(world->CreateRigidParticle(), nullptr);
    EXPECT_EQ(world->CreateRigidParticle(), nullptr);
    EXPECT_NE(world->CreateAnimatedBody(), nullptr);
    EXPECT_EQ(world->CreateAnimatedBody(), nullptr);
    EXPECT_NE(first->AddGeometry(), nullptr);
    EXPECT_NE(first->AddGeometry(), nullptr);
    EXPECT_NE(second->AddGeometry(), nullptr);
    EXPECT_EQ(second->AddGeometry(), nullptr);
    EXPECT_NE(first->AddSensor(), nullptr);
    EXPECT_EQ(second->AddSensor(), nullptr);
    EXPECT_TRUE(first->AddController([](PhysicsController&, float) {}, 0));
    EXPECT_FALSE(second->AddController([](PhysicsController&, float) {}, 0));

    world->FreeRigidBody(first);  // gives back its body, shapes, sensor and controller
    RigidBody* again = world->CreateRigidBody();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->AddGeometry(), nullptr);
    EXPECT_NE(again->AddSensor(), nullptr);
    EXPECT_TRUE(again->AddController([](PhysicsController&, float) {}, 0));
}

TEST(PhysicsTest, RigidParticlesLeaveEachOtherAlone)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    RigidBody* below = world->CreateRigidParticle();
    below->AddGeometry()->SetBoxSize({1, 1, 1});
    below->SetMass(1);
    below->SetPos({0, 0, 0.5f});
    RigidBody* above = world->CreateRigidParticle();
    above->AddGeometry()->SetBoxSize({1, 1, 1});
    above->SetMass(1);
    above->SetPos({0, 0, 3});
    Simulate(*world, 2);
    EXPECT_NEAR(above->GetPos().z, 0.5f, 0.1f) << "it fell through the other particle to the ground";
}

// Scenery of mass 0 stands where it is put: a heavy body driven into it stops, and neither the
// blow, gravity, an impulse nor a velocity moves it; the pair is still heard as a collision.
TEST(PhysicsTest, ABodyOfMassZeroStopsAHeavyBodyAndNeverMoves)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    world->SetCollisionResponse(1, 1, kPhysicsResponseImpulse | kPhysicsResponseCallback);
    int heard = 0;
    world->SetCollisionCallback([&](const PhysicsCollision&) { ++heard; });
    const SPVector3 standing{0, 0, 1.5f};  // off the ground, where gravity would take it
    RigidBody* crate = Box(*world, {2, 2, 2}, standing, 0);
    crate->SetCollisionID(1);
    // Sliding along the ground, its front half a unit from the crate's face at the crate's height.
    RigidBody* car = Box(*world, {2, 4, 2}, {0, -3.5f, 1}, 25);
    car->SetCollisionID(1);
    car->SetVelocity({0, 10, 0});
    Simulate(*world, 1);
    EXPECT_LT(car->GetPos().y, -2.9f) << "the car stopped at the crate's face";
    EXPECT_GT(car->GetPos().y, -3.5f) << "having reached it";
    EXPECT_GT(heard, 0) << "the pair is a collision";

    crate->ApplyImpulse({0, 500, 0}, {1, 0, 3});
    crate->SetVelocity({5, 0, 0});
    crate->SetAngularMomentum({0, 0, 10});
    Simulate(*world, 1);
    const SPVector3 at = crate->GetPos();
    EXPECT_EQ(at.x, standing.x);
    EXPECT_EQ(at.y, standing.y);
    EXPECT_EQ(at.z, standing.z);
    EXPECT_EQ(Vec3Length(crate->GetVelocity()), 0.0f);
    EXPECT_EQ(crate->GetRotationQ().w, 1.0f) << "not turned";

    crate->SetMass(2);  // a mass again: it falls
    Simulate(*world, 1);
    EXPECT_LT(crate->GetPos().z, 1.1f);
}

namespace {
// A number a level part's file may hold that ODE cannot take as it stands, given to a box body of
// mass 1 (or to a second shape of it) that drops onto a crate on the ground.
struct OddNumber {
    const char* name;
    std::function<void(RigidBody& body, PhysicsGeometry& shape)> give;
};

// The mass of a part whose file holds the bits 0x00000060 in hundredths: the least positive float.
const float kDenormalMass = std::bit_cast<float>(0x00000060u) * 0.01f;
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const OddNumber kOddNumbers[] = {
    {"DenormalMass",
     [](RigidBody& body, PhysicsGeometry&) {
         body.SetInertiaTensor(BoxInertiaTensor({1, 1, 1}, kDenormalMass));
         body.SetMass(kDenormalMass);
     }},
    // A spinning body with the moments of a needle 1e18 long and 1e-20 thick.
    {"NeedleMoments",
     [](RigidBody& body, PhysicsGeometry&) {
         body.SetInertiaTensor(BoxInertiaTensor({1e18f, 1e-20f, 1e-20f}, 1));
         body.SetAngularMomentum({1, 2, 3});
     }},
    {"InfiniteCylinder", [](RigidBody&, PhysicsGeometry& shape) { shape.SetCylinder(kInfinity, 1); }},
    {"HugeCylinder", [](RigidBody&, PhysicsGeometry& shape) { shape.SetCylinder(1e38f, 5); }},
    {"HugeBox",
     [](RigidBody& body, PhysicsGeometry& shape) {
         shape.SetBoxSize({1e38f, 1e38f, 1e38f});
         body.SetInertiaTensor(BoxInertiaTensor({1e38f, 1e38f, 1e38f}, 1));
     }},
    {"FarPlace", [](RigidBody& body, PhysicsGeometry&) { body.SetPos({1e38f, -kInfinity, kNaN}); }},
    {"OddRotation", [](RigidBody& body, PhysicsGeometry&) { body.SetRotation({kNaN, kInfinity, 0, 1}); }},
};

bool Finite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const SPQuaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class OddNumberTest : public ::testing::TestWithParam<OddNumber> {};
}  // namespace

// Whatever the number, the world steps on and every body keeps a finite place and rotation.
TEST_P(OddNumberTest, AWorldTakesItAndStepsOn)
{
    std::unique_ptr<PhysicsWorld> world = WorldWithGround();
    RigidBody* crate = Box(*world, {1, 1, 1}, {0, 0, 0.5f});
    RigidBody* body = Box(*world, {1, 1, 1}, {0, 0, 1.6f});
    GetParam().give(*body, *body->AddGeometry());
    Simulate(*world, 1);
    for (const RigidBody* each : {crate, body}) {
        EXPECT_TRUE(Finite(each->GetPos()));
        EXPECT_TRUE(Finite(each->GetRotationQ()));
    }
}

INSTANTIATE_TEST_SUITE_P(FromLevelParts, OddNumberTest, ::testing::ValuesIn(kOddNumbers),
                         [](const ::testing::TestParamInfo<OddNumber>& info) { return info.param.name; });
