// The world acting on a game object: segments through rotated trees, damage to the script and to
// the controlling enemy, burning once, and the animation hooks.
#include <cmath>

#include "Scene/RayQuery.h"
#include "SceneFixture.h"

namespace {

// The centre has w 1 as a point, the half sizes w 0 as a direction. Box(1) is therefore 2 wide and
// its top face lies 1 above the object's origin.
CPObb Box(float half) { return CPObb(SPVector4(0, 0, 0, 1), SPVector4(half, half, half, 0)); }

// A root turned about z with a child box 10 along the root's x axis and a grandchild box 10
// further along the child's own x axis, which is turned again.
struct Tree {
    CPPtr<CPGameObject> root;
    CPPtr<CPGameObject> child;
    CPPtr<CPGameObject> grandchild;
};

// The tree is fully built before the single UpdateTransform on the root, which works out the
// matrices and boxes of all three objects. With both angles 0 the child stands at x = 10 and the
// grandchild at x = 20.
Tree MakeTree(float rootAngle, float childAngle)
{
    Tree tree{MakeManaged<CPGameObject>("root"), MakeManaged<CPGameObject>("child"),
              MakeManaged<CPGameObject>("grandchild")};
    tree.root->SetRotation(QuaternionRotationAxis({0, 0, 1}, rootAngle));
    tree.child->SetPosition({10, 0, 0});
    tree.child->SetRotation(QuaternionRotationAxis({0, 0, 1}, childAngle));
    tree.child->Boxes().push_back(Box(1));
    tree.grandchild->SetPosition({10, 0, 0});
    tree.grandchild->Boxes().push_back(Box(1));
    tree.child->AddChild(tree.grandchild);
    tree.root->AddChild(tree.child);
    tree.root->UpdateTransform();
    return tree;
}

// The translation is in the fourth row of the matrix. It is current only after an UpdateTransform.
SPVector3 WorldPosition(const CPGameObject& object)
{
    return {object.WorldMatrix()[3][0], object.WorldMatrix()[3][1], object.WorldMatrix()[3][2]};
}

// A vertical segment from 20 above down through the point.
SPRayQuery DownThrough(const SPVector3& point)
{
    // The segment reaches 80 below the point. On a hit CrossRay shortens length to the distance of
    // the hit, so a query is built anew for each cast.
    SPRayQuery query;
    query.origin = {point.x, point.y, point.z + 20};
    query.direction = {0, 0, -1};
    query.length = 100;
    return query;
}
}  // namespace

class GameObjectHitsTest : public SceneFixture {};

TEST_F(GameObjectHitsTest, ASegmentFindsTheNearestBoxOfARotatedTreeAtAnyAngle)
{
    // Turning about z moves the boxes sideways but leaves their top faces at z = 1, so the
    // distance 20 - 1 = 19 and the upward normal hold for every pair of angles.
    for (float rootAngle = 0; rootAngle < 2 * kPi; rootAngle += kPi / 7) {
        for (const float childAngle : {0.0f, 0.5f, -2.0f}) {
            SCOPED_TRACE(std::to_string(rootAngle) + " " + std::to_string(childAngle));
            Tree tree = MakeTree(rootAngle, childAngle);
            // The root has no box; the segment still reaches its grandchild through the boxes
            // the root's collision box holds.
            SPRayQuery query = DownThrough(WorldPosition(*tree.grandchild));
            ASSERT_TRUE(tree.root->CrossRay(query));
            EXPECT_EQ(query.hitObject, tree.grandchild);
            EXPECT_EQ(query.hitOwner, tree.root) << "the root when nobody carries a script";
            EXPECT_NEAR(query.length, 19.0f, 1e-3f) << "down to the top face";
            // The normal's z is divided by its length before comparing; 1 then means straight up.
            const SPPlane& plane = query.hitPlane;  // normals are not unit length
            EXPECT_NEAR(plane.c / std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1.0f, 1e-4f);

            // Between the boxes the segment misses, and the query stays as it was.
            const SPVector3 a = WorldPosition(*tree.child);
            const SPVector3 b = WorldPosition(*tree.grandchild);
            // The two centres are 10 apart at any angle, so the midpoint is 5 from each, while a
            // box reaches at most 1.42 sideways from its centre.
            SPRayQuery miss = DownThrough({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
            // Marks the plane, so that a write to it during a miss would be noticed.
            miss.hitPlane = {9, 9, 9, 9};
            EXPECT_FALSE(tree.root->CrossRay(miss));
            EXPECT_FALSE(miss.hitObject);
            EXPECT_FALSE(miss.hitOwner);
            EXPECT_EQ(miss.length, 100.0f);
            EXPECT_EQ(miss.hitPlane.a, 9.0f);
        }
    }
}

TEST_F(GameObjectHitsTest, TheNearestHitWinsAndIgnoredOrNonCollidingSubtreesAreNotHit)
{
    Tree tree = MakeTree(0, 0);
    CPPtr<CPGameObject> roof = MakeManaged<CPGameObject>("roof");
    // Its top face is at z = 6, which gives 20 - 6 = 14, against 19 for the child straight below
    // it.
    roof->SetPosition({10, 0, 5});
    roof->Boxes().push_back(Box(1));
    tree.root->AddChild(roof);
    tree.root->SetPosition({0, 0, 0});
    tree.root->UpdateTransform();

    SPRayQuery query = DownThrough({10, 0, 0});
    ASSERT_TRUE(tree.root->CrossRay(query));
    EXPECT_EQ(query.hitObject, roof) << "the roof lies above the child";
    EXPECT_NEAR(query.length, 14.0f, 1e-3f);

    // No UpdateTransform follows, so the flag has to be looked at when the segment is cast and not
    // only when the boxes are built.
    roof->SetCollision(false);
    SPRayQuery below = DownThrough({10, 0, 0});
    ASSERT_TRUE(tree.root->CrossRay(below));
    EXPECT_EQ(below.hitObject, tree.child);

    // The grandchild still collides by its own flag but can no longer be reached, because the walk
    // stops at its parent.
    tree.child->SetCollision(false);
    SPRayQuery throughGrandchild = DownThrough(WorldPosition(*tree.grandchild));
    EXPECT_FALSE(tree.root->CrossRay(throughGrandchild)) << "a non-colliding child hides its subtree";

    tree.child->SetCollision(true);
    SPRayQuery ignoring = DownThrough({10, 0, 0});
    // The roof is still non-colliding and the grandchild stands at x = 20, so with the child
    // ignored nothing is left at x = 10.
    ignoring.ignore = tree.child;
    EXPECT_FALSE(tree.root->CrossRay(ignoring));
}

TEST_F(GameObjectHitsTest, DamageTellsTheObjectsOwnScriptAndTheScaledBlowToItsEnemy)
{
    CPPtr<CPGameObject> enemy = Object("enemy");
    CPPtr<CPGameObject> arm = Object("arm");
    enemy->AddChild(arm);
    enemy->SetScript(script);
    FakeController controller;
    enemy->SetController(&controller);
    // The factor applies to the controller only: it gets 25 and 6 for blows of 12.5 and 3, while
    // the script is told the unscaled 12.5. A silent blow skips the script but still reaches the
    // controller.
    g_DamageFactor = 2.0f;

    enemy->Damage({0, 0, 0}, {1, 0, 0}, 12.5f, 1, false, 0);
    EXPECT_EQ(Taken(), std::vector<std::string>{"damage 12.500000"});
    enemy->Damage({0, 0, 0}, {1, 0, 0}, 3, 0, true, 0);
    EXPECT_TRUE(Taken().empty()) << "a silent blow says nothing";
    EXPECT_EQ(controller.blows, (std::vector<float>{25.0f, 6.0f}));
    EXPECT_TRUE(controller.lastSilent);

    arm->Damage({0, 0, 0}, {1, 0, 0}, 1, 0, false, 0);
    EXPECT_TRUE(Taken().empty()) << "the part's own script is addressed, and it has none";

    enemy->OnAnimationReport(1.5f);
    enemy->OnAnimationSecondFrame(2.0f);
    enemy->OnAnimationStopped();
    // The arm has no controller of its own, so this call must not add a second "stopped" to the
    // enemy's list.
    arm->OnAnimationStopped();
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"report 1.500000", "second 2.000000", "stopped"}));
}

TEST_F(GameObjectHitsTest, AnObjectBurnsOnceWithAFlameChildOfItsOwn)
{
    FakeFlames flames;
    CPPtr<CPGameObject> tree = Object("tree");
    tree->SetFlameType(0);
    CPPtr<FakePhysics> physics = MakeManaged<FakePhysics>();
    tree->SetPhysics(physics);
    CPPtr<CPGameObject> branch = Object("branch");
    branch->SetFlameType(5);  // no flame system there: a data error that burns nothing
    tree->AddChild(branch);

    // The first call sets the flame type to -1 in the whole tree, and that makes the second do
    // nothing: the flame system is asked twice in all, once for the tree and once for the branch.
    tree->SetOnFire();
    tree->SetOnFire();
    CPPtr<CPGameObject> flame = tree->FindChild("flame");
    ASSERT_TRUE(flame);
    // The branch and the one flame.
    EXPECT_EQ(tree->Children().size(), 2u) << "one flame only";
    EXPECT_EQ(flame->GetKind(), CPGameObject::kParticleSystem);
    // The flame's body must belong to the flame object and not to the tree, and it is started at
    // once, without an Activate.
    auto* body = dynamic_cast<FakeBody*>(flame->Body().Get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->owner, flame.Get());
    EXPECT_TRUE(Running(body));
    EXPECT_EQ(body->Priority(), 200);
    EXPECT_EQ(tree->FlameType(), -1);
    EXPECT_EQ(branch->FlameType(), -1);
    EXPECT_FALSE(branch->FindChild("flame"));
    EXPECT_EQ(physics->positions.size(), 1u) << "the body is put back where the object is";
    EXPECT_EQ(flames.asked, 2);

    // Without a particle manager nothing burns, and nothing breaks.
    CPFlameSource::Instance = nullptr;
    CPPtr<CPGameObject> lone = Object("lone");
    lone->SetFlameType(0);
    // The lone object has a valid flame type, so only the empty Instance keeps it from getting a
    // flame.
    lone->SetOnFire();
    EXPECT_TRUE(lone->Children().empty());
    CPFlameSource::Instance = &flames;
}
