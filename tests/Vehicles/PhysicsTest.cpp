// The level's physics on ODE: bodies from the objects' descriptions with the stored sizes in the
// physics' order, fixed steps fed 1.5 times the frame time, bodies parked at depths of their own
// and freed five updates later, tracked objects following their bodies, the player's car
// damaging what it hits, the paused timer, the size limits, and objects or worlds going away
// while bodies still exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Scene/ObjectController.h"
#include "Vehicles/Physics.h"
#include "Vehicles/PhysicsFixture.h"

namespace {

// Takes the blows an object passes on; it may take the object out of play when hit.
class RecordingController : public CPObjectController {
public:
    struct Blow {
        float amount;
        float kind;
    };
    void Damage(const SPVector3&, const SPVector3&, float amount, float, bool, float kind) override
    {
        blows.push_back({amount, kind});
        if (leaveOnHit && owner)
            owner->Physics()->Disable();
    }
    void OnAnimationStopped() override {}
    void OnAnimationReport(float) override {}
    void OnAnimationSecondFrame(float) override {}
    void SetGibOnDeath(bool) override {}

    std::vector<Blow> blows;
    bool leaveOnHit = false;
    CPGameObject* owner = nullptr;
};


TEST_F(PhysicsTest, AFrameRunsWholeStepsOfOneHundredFiftiethAndCarriesTheRestOver)
{
    InitWithGround();
    CPPtr<CPGameObject> box = BoxObject({0, 0, 50}, 1, 1, 1);
    Enter(box);
    int steps = 0;
    Data(box).RigidBody()->AddController([&](Platform::PhysicsController&, float) { ++steps; }, 1);

    CPGlobalTimer::DeltaTime = 0.01f;
    physics->Update();
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(physics->TimeNotStepped(), 0.0016667f, 1e-6f);
    physics->Update();  // 0.015 + 0.00167 holds two steps again
    EXPECT_EQ(steps, 4);
    EXPECT_NEAR(physics->TimeNotStepped(), 0.0033333f, 1e-6f);

    CPGlobalTimer::DeltaTime = 0;
    physics->Update();
    EXPECT_EQ(steps, 4);
    EXPECT_NEAR(physics->TimeNotStepped(), 0.0033333f, 1e-6f);

    // A stall of ten seconds steps a quarter of a second and leaves less than a step over.
    CPGlobalTimer::DeltaTime = 10.0f;
    physics->Update();
    EXPECT_EQ(steps, 4 + CPPhysics::kMostStepsPerUpdate);
    EXPECT_LE(physics->TimeNotStepped(), CPPhysics::kStepSeconds);
}

TEST_F(PhysicsTest, StoredHeightAndDepthChangePlacesAndTrackedObjectsFollowTheirBodies)
{
    InitWithGround(1.0f);  // the owner's place lifts the ground
    // A 1, B 2, C 3: the box is 1 wide, 3 high (y) and 2 deep (z), so it rests 1 above the ground.
    CPPtr<CPGameObject> tracked = BoxObject({0, 0, 5}, 1, 2, 3);
    CPPtr<CPGameObject> untracked = BoxObject({10, 0, 5}, 1, 2, 3);
    Enter(tracked);
    untracked->Physics()->Enable();
    physics->DeactivateObject(*untracked);  // a body in the world that nobody follows

    Run(3.0f);
    EXPECT_NEAR(tracked->GetPosition().z, 2.0f, 0.05f);
    EXPECT_NEAR(tracked->WorldMatrix()[3][2], 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(untracked->GetPosition().z, 5.0f);
    EXPECT_TRUE(physics->IsTracked(tracked.Get()));
    EXPECT_FALSE(physics->IsTracked(untracked.Get()));
}

TEST_F(PhysicsTest, MassDecidesTheKindOfBodyAndAZeroMassGetsNoInertia)
{
    InitWithGround();
    CPPtr<CPGameObject> animated = BoxObject({0, 0, 3}, 2, 2, 2, -1);
    CPPtr<CPGameObject> weightless = BoxObject({5, 0, 3}, 2, 2, 2, 0);
    animated->Physics()->Enable();
    weightless->Physics()->Enable();

    ASSERT_NE(Data(animated).AnimatedBody(), nullptr);
    EXPECT_EQ(Data(animated).RigidBody(), nullptr);
    EXPECT_EQ(Data(animated).AnimatedBody()->UserData(), animated.Get());
    ASSERT_NE(Data(weightless).RigidBody(), nullptr);
    EXPECT_EQ(Data(weightless).RigidBody()->Mass(), 0.0f);
    EXPECT_EQ(Data(weightless).RigidBody()->CollisionID(), CPPhysics::kRigidCollisionId);

    // An animated body goes where its object is put.
    animated->SetPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(Data(animated).AnimatedBody()->GetPos().y, 2.0f);
    Run(0.5f);
}

TEST_F(PhysicsTest, RemovedBodiesAreParkedAtDepthsOfTheirOwnAndFreedByTheFifthUpdate)
{
    InitWithGround();
    CPPtr<CPGameObject> box = BoxObject({0, 0, 5}, 1, 1, 1);
    std::vector<float> depths;
    for (int removal = 1; removal <= 200; ++removal) {
        box->Physics()->Enable();
        Platform::RigidBody* body = Data(box).RigidBody();
        ASSERT_NE(body, nullptr);
        box->Physics()->Disable();
        depths.push_back(body->GetPos().z);
        EXPECT_FALSE(body->IsActive());
        EXPECT_EQ(body->UserData(), nullptr);
        physics->Update();
    }
    EXPECT_FLOAT_EQ(depths[0], -1000.0f);
    EXPECT_FLOAT_EQ(depths[1], -1500.0f);
    EXPECT_FLOAT_EQ(depths[198], -100000.0f);
    EXPECT_FLOAT_EQ(depths[199], -1000.0f);

    // The last removal waits four more updates that step time and goes with the fifth.
    EXPECT_EQ(physics->ParkedBodies(), 4u);
    Run(3 * kFrame);
    EXPECT_EQ(physics->ParkedBodies(), 1u);
    Run(kFrame);
    EXPECT_EQ(physics->ParkedBodies(), 0u);
}

TEST_F(PhysicsTest, DisableThenEnableInOneFrameGivesANewBodyWhileTheOldOneIsParked)
{
    InitWithGround();
    CPPtr<CPGameObject> box = BoxObject({0, 0, 5}, 1, 1, 1);
    Enter(box);
    Platform::RigidBody* old = Data(box).RigidBody();
    box->Physics()->Disable();
    physics->DeactivateObject(*box);  // after the removal: nothing left to deactivate
    box->Physics()->Enable();

    ASSERT_NE(Data(box).RigidBody(), nullptr);
    EXPECT_NE(Data(box).RigidBody(), old);
    EXPECT_EQ(physics->ParkedBodies(), 1u);
    EXPECT_FLOAT_EQ(Data(box).RigidBody()->GetPos().z, 5.0f);
}

TEST_F(PhysicsTest, WhileTheTimerIsStoppedNothingIsSteppedCreatedTrackedOrFreed)
{
    InitWithGround();
    CPPtr<CPGameObject> parked = BoxObject({0, 0, 5}, 1, 1, 1);
    CPPtr<CPGameObject> falling = BoxObject({5, 0, 5}, 1, 1, 1);
    parked->Physics()->Enable();
    parked->Physics()->Disable();
    Enter(falling);

    CPPtr<CPGlobalTimer> timer = MakeManaged<CPGlobalTimer>();
    timer->Stop();
    CPPtr<CPGameObject> late = BoxObject({-5, 0, 5}, 1, 1, 1);
    Enter(late);
    Run(1.0f);
    EXPECT_EQ(physics->ParkedBodies(), 1u);
    EXPECT_FLOAT_EQ(falling->GetPosition().z, 5.0f);
    EXPECT_FALSE(Data(late).HasBody());
    EXPECT_FALSE(physics->IsTracked(late.Get()));

    timer->Start();
    late->Physics()->Enable();  // a later try succeeds
    EXPECT_TRUE(Data(late).HasBody());
    Run(5 * kFrame);
    EXPECT_EQ(physics->ParkedBodies(), 0u);
    EXPECT_LT(falling->GetPosition().z, 5.0f);
}

// Speeds along x, held by the car's controller; the car is heavy so the hit hardly slows it. Amounts and kinds as the
// object's controller hears them.
struct HitCase {
    float speed;
    bool hurts;
    float amount;
    float kind;
};

class CarHitTest : public PhysicsTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CarHitTest, TheCarDamagesWhatItHitsByItsSpeed)
{
    const HitCase hit = GetParam();
    InitWithGround();
    CPPtr<CPGameObject> car = BoxObject({0, 0, 10}, 2, 1, 1, 10000);
    CPPtr<CPGameObject> crate = BoxObject({1.3f, 0, 10}, 0.5f, 0.5f, 0.5f, 1);
    // The car holds its speed every step, as the hold controller does.
    Data(car).SetHasController(true);
    Data(car).SetHold(true);
    Data(car).SetHoldMotion({hit.speed, 0, 0}, {0, 0, 0});
    RecordingController controller;
    controller.owner = crate.Get();
    controller.leaveOnHit = true;  // an object that leaves play when hit, inside the callback
    crate->SetController(&controller);
    Data(crate).SetHasController(true);
    Enter(car);
    Enter(crate);
    physics->SetPlayerCar(car);

    Run(3 * kFrame);
    crate->SetController(nullptr);
    if (!hit.hurts) {
        EXPECT_TRUE(controller.blows.empty());
        return;
    }
    ASSERT_FALSE(controller.blows.empty());
    EXPECT_NEAR(controller.blows[0].amount, hit.amount, 0.02f);
    EXPECT_EQ(controller.blows[0].kind, hit.kind);
    EXPECT_FALSE(Data(crate).HasController());
    EXPECT_FALSE(Data(crate).HasBody());
}

INSTANTIATE_TEST_SUITE_P(Speeds, CarHitTest,
                         ::testing::Values(HitCase{20, true, 20.0f / 15.0f, 0}, HitCase{10, true, 6, 1},
                                           HitCase{4.5f, false, 0, 0}));

TEST_F(PhysicsTest, TwoObjectsThatAreNotTheCarHurtNobody)
{
    InitWithGround();
    CPPtr<CPGameObject> a = BoxObject({0, 0, 10}, 1, 1, 1, 100);
    CPPtr<CPGameObject> b = BoxObject({1.1f, 0, 10}, 1, 1, 1, 100);
    RecordingController controller;
    b->SetController(&controller);
    Enter(a);
    Enter(b);
    physics->SetPlayerCar(BoxObject({50, 50, 1}, 1, 1, 1));
    Data(a).RigidBody()->SetVelocity({30, 0, 0});
    Run(3 * kFrame);
    b->SetController(nullptr);
    EXPECT_TRUE(controller.blows.empty());
}

TEST_F(PhysicsTest, ACarOfFourWheelsRestingOnTheGroundMeshStaysPut)
{
    InitWithGround();
    CPPtr<CPGameObject> car = BoxObject({3, 4, 1.2f}, 2, 0.6f, 4, 4 * 20.0f);
    // The wheels stand on their sides: their axes along the car's width.
    const SPQuaternion sideways = QuaternionRotationAxis({0, 0, 1}, 1.5707964f);
    for (SPVector3 corner : {SPVector3{1, -1.5f, -0.5f}, {-1, -1.5f, -0.5f}, {1, 1.5f, -0.5f}, {-1, 1.5f, -0.5f}}) {
        SPPhysicShape wheel;
        wheel.shapeKind = SPPhysicShape::kCylinder;
        wheel.position = corner;
        wheel.orientation = sideways;
        wheel.diameter = 0.8f;
        wheel.sizeB = 0.3f;
        Data(car).GeometryRecords().push_back(wheel);
    }
    Data(car).SetHasController(true);  // a driven car never sleeps, so any drift would show
    Enter(car);
    Run(2.0f);
    const SPVector3 settled = car->GetPosition();
    Run(10.0f);
    const SPVector3 later = car->GetPosition();
    EXPECT_NEAR(later.x, settled.x, 0.02f);
    EXPECT_NEAR(later.y, settled.y, 0.02f);
    EXPECT_NEAR(later.z, settled.z, 0.02f);
    EXPECT_NEAR(later.z, 0.4f + 0.5f, 0.1f);  // on its wheels
}

TEST_F(PhysicsTest, ABodyBeyondTheSizeLimitIsRefusedWithTheKitsMessage)
{
    InitWithGround();
    for (int i = 0; i < Platform::PhysicsSizes{}.rigidBodies; ++i)
        BoxObject({0, 0, -50.0f - 2.0f * static_cast<float>(i)}, 1, 1, 1)->Physics()->Enable();
    EXPECT_TRUE(log.empty());
    CPPtr<CPGameObject> extra = BoxObject({0, 0, 5}, 1, 1, 1);
    Enter(extra);
    EXPECT_FALSE(Data(extra).HasBody());
    EXPECT_TRUE(Logged("Run out of RigidBodies. Increase 'rigidBodiesCount'.\n"));
    Run(kFrame);
}

TEST_F(PhysicsTest, ObjectsAndWorldsGoingAwayLeaveNothingBehind)
{
    InitWithGround();
    CPPtr<CPGameObject> survivor = BoxObject({0, 0, 5}, 1, 1, 1);
    Enter(survivor);
    {
        CPPtr<CPGameObject> doomed = MakeManaged<CPGameObject>("doomed");
        CPPtr<CPPhysicData> data = MakeManaged<CPPhysicData>(doomed.Get());
        data->MainRecord().mass = 1;
        data->GeometryRecords().push_back(data->MainRecord());
        doomed->SetPhysics(data);
        Enter(doomed);
    }
    CPManagedObject::CollectGarbage();  // a tracked object dies in play: its body is parked, it is no longer followed
    EXPECT_EQ(physics->ParkedBodies(), 1u);
    Run(0.5f);

    // A second level: the old world's bodies go, no description keeps one.
    InitWithGround();
    EXPECT_FALSE(Data(survivor).HasBody());
    survivor->Physics()->Disable();
    Enter(survivor);
    EXPECT_TRUE(Data(survivor).HasBody());
    physics->Stop();
    EXPECT_FALSE(Data(survivor).HasBody());
    EXPECT_EQ(physics->World(), nullptr);
    survivor->Physics()->Enable();  // between levels: no world, no body
    EXPECT_FALSE(Data(survivor).HasBody());
}

}  // namespace
