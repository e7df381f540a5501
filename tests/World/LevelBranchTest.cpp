// The level's kd-tree of static objects: how it splits, what a visible leaf queues, activation
// near the car and deactivation once it has left, and the ray and sphere queries through it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Render/BatchFixture.h"
#include "Support/Crate.h"
#include "Support/TestCamera.h"
#include "World/LevelBranch.h"

namespace {
class CountingPhysics : public CPObjectPhysics {
public:
    MANAGED_CLASS(CountingPhysics, "CountingPhysics")
    void SetBodyPosition(const SPVector3&) override {}
    void SetBodyRotation(const SPQuaternion&) override {}
    CPPtr<CPObjectPhysics> CopyFor(CPGameObject&) const override { return MakeManaged<CountingPhysics>(); }
    void Enable() override { ++enabled; }
    void Disable() override { ++disabled; }
    int enabled = 0;
    int disabled = 0;
};


CPPtr<CPLevelBranch> Tree(const std::vector<CPPtr<CPGameObject>>& objects)
{
    CPPtr<CPLevelBranch> root = MakeManaged<CPLevelBranch>();
    root->Build(objects);
    root->Split(0);
    return root;
}

SPRayQuery Segment(const SPVector3& origin, const SPVector3& direction, float length)
{
    SPRayQuery query;
    query.origin = origin;
    query.direction = direction;
    query.length = length;
    return query;
}

// The walk the tree's queries must answer like, over the nodes themselves: a segment enters a
// node whose box it touches, upper child before lower; a sphere visits upper, then lower.
bool WalkedCrossRay(const CPLevelBranch& node, SPRayQuery& query)
{
    if (!node.Box().IntersectSegment(query.origin, query.direction, query.length))
        return false;
    if (node.IsLeaf()) {
        bool hit = false;
        for (const CPPtr<CPGameObject>& object : node.Objects())
            hit = object->CrossRay(query) || hit;
        return hit;
    }
    const bool upper = WalkedCrossRay(*node.Upper(), query);
    const bool lower = WalkedCrossRay(*node.Lower(), query);
    return upper || lower;
}

void WalkedSphere(const CPLevelBranch& node, const SPVector3& centre, float radius, std::vector<CPPtr<CPGameObject>>& result)
{
    if (!node.Box().IntersectSphere(centre, radius))
        return;
    if (node.IsLeaf()) {
        for (const CPPtr<CPGameObject>& object : node.Objects())
            if (object->CollisionBox().IntersectSphere(centre, radius))
                result.push_back(object);
        return;
    }
    WalkedSphere(*node.Upper(), centre, radius, result);
    WalkedSphere(*node.Lower(), centre, radius, result);
}

// Crates on a half-unit grid, some on the same spot and some overlapping, so that segments meet
// faces at exactly equal distances; one has its collision off.
std::vector<CPPtr<CPGameObject>> CrowdedCrates(std::mt19937& random)
{
    std::uniform_int_distribution<int> cell(-40, 40);
    std::vector<CPPtr<CPGameObject>> crates;
    for (int i = 0; i < 600; ++i)
        crates.push_back(UnitCrate(static_cast<float>(cell(random)) * 0.5f, static_cast<float>(cell(random)) * 0.5f));
    for (int i = 0; i < 40; ++i)
        crates.push_back(UnitCrate(crates[static_cast<std::size_t>(i) * 7]->GetPosition().x, crates[static_cast<std::size_t>(i) * 7]->GetPosition().y));
    crates[3]->SetCollision(false);
    return crates;
}

SPRayQuery RandomSegment(std::mt19937& random)
{
    std::uniform_real_distribution<float> across(-24, 24), height(-0.5f, 2), unit(-1, 1), length(0.5f, 40);
    SPRayQuery query;
    query.origin = {across(random), across(random), height(random)};
    switch (random() % 4) {
    case 0:  // along an axis: two components exactly zero
        query.direction = random() % 2 ? SPVector3{random() % 2 ? 1.0f : -1.0f, 0, 0} : SPVector3{0, random() % 2 ? 1.0f : -1.0f, 0};
        query.origin = {std::round(query.origin.x), std::round(query.origin.y), 0.5f};
        break;
    case 1:  // flat over the ground
        query.direction = Vec3Normalize({unit(random), unit(random), 0});
        break;
    default:
        query.direction = Vec3Normalize({unit(random), unit(random), unit(random)});
    }
    query.length = length(random);
    query.hitPlane = {9, 9, 9, 9};
    return query;
}
}  // namespace

class LevelBranchTest : public BatchFixture {};

// The segment walk's box tests, in lanes of four and, where the processor has AVX2, of eight.
class LevelBranchLanesTest : public LevelBranchTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LevelBranchTest::SetUp();
        if (!CPBranchIndex::UseEightLanes(GetParam()))
            GTEST_SKIP() << "the processor has no AVX2";
    }
    void TearDown() override
    {
        CPBranchIndex::UseEightLanes(m_eightLanes);
        LevelBranchTest::TearDown();
    }

private:
    bool m_eightLanes = CPBranchIndex::UsesEightLanes();
};
INSTANTIATE_TEST_SUITE_P(Widths, LevelBranchLanesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Eight" : "Four"; });

TEST_F(LevelBranchTest, NodesSplitAtTheMiddleOfTheWidestSpreadOfCentres)
{
    EXPECT_TRUE(Tree({UnitCrate(0, 0)})->IsLeaf()) << "a single object";
    EXPECT_TRUE(Tree({UnitCrate(3, 3), UnitCrate(3, 3)})->IsLeaf()) << "two objects with one centre";

    const CPPtr<CPLevelBranch> alongY = Tree({UnitCrate(0, -10), UnitCrate(0, 10)});
    ASSERT_FALSE(alongY->IsLeaf());
    EXPECT_EQ(alongY->Upper()->Objects()[0]->BoundingBox().centre.y, 10.0f) << "split on y";

    const CPPtr<CPGameObject> left = UnitCrate(-5, -5), right = UnitCrate(5, 5);
    const CPPtr<CPLevelBranch> square = Tree({left, right});
    EXPECT_EQ(square->Upper()->Objects()[0], right) << "equal extents split on x";

    const CPPtr<CPGameObject> middle = UnitCrate(0, 0);
    const CPPtr<CPLevelBranch> three = Tree({UnitCrate(-4, 0), middle, UnitCrate(4, 0)});
    const std::vector<CPPtr<CPGameObject>>& lower = three->Lower()->Objects();
    EXPECT_EQ(lower.size(), 2u);
    EXPECT_EQ(lower[1], middle) << "a centre on the middle goes below";
    EXPECT_EQ(three->Objects().size(), 3u) << "an inner node keeps all objects below it";
}

TEST_F(LevelBranchTest, AVisibleLeafQueuesItsObjectsAndTheShadowsOfItsScenery)
{
    const CPPtr<CPMaterial> material = Material(20), shadow = Material(16);
    CPPtr<CPGameObject> scenery = Mesh(material, 3);
    scenery->SetShadowMaterial(shadow);
    CPPtr<CPGameObject> prop = Mesh(material, 3);
    prop->SetStatic(false);
    CPPtr<CPGameObject> group = MakeManaged<CPGameObject>("group");
    group->AddChild(scenery);
    group->AddChild(prop);
    group->UpdateTransform();
    const CPPtr<CPLevelBranch> root = Tree({group});
    EXPECT_EQ(root->Statics().size(), 1u);
    EXPECT_EQ(root->Others().size(), 1u) << "kind 5, the group, goes into neither list";

    const CPPtr<CPPerspectiveCamera> camera = LookingCamera({0, -20, 10}, {0, 0, 0}, {0, 0, 1}, 100);
    root->View(*camera);
    ASSERT_NE(Block().GroupOf(material.Get()), nullptr);
    EXPECT_EQ(Block().GroupOf(material.Get())->Objects().size(), 2u);
    ASSERT_NE(Block().GroupOf(shadow.Get()), nullptr) << "static scenery draws its shadow";
    EXPECT_EQ(Block().GroupOf(shadow.Get())->Objects().size(), 1u);
    Block().Clear();

    const CPPtr<CPPerspectiveCamera> away = LookingCamera({0, 20, 10}, {0, 40, 10}, {0, 0, 1}, 100);
    root->View(*away);
    EXPECT_EQ(Block().FrameGroupCount(), 0);
}

TEST_F(LevelBranchTest, ObjectsNearTheCarAreActivatedAndThoseItLeftAreDeactivated)
{
    // Props that are not static scenery.
    const CPPtr<CPGameObject> near = UnitCrate(10, 0, CPGameObject::kStaticMesh), far = UnitCrate(300, 0, CPGameObject::kStaticMesh);
    near->SetStatic(false);
    far->SetStatic(false);
    CPPtr<CountingPhysics> physics = MakeManaged<CountingPhysics>();
    near->SetPhysics(physics);
    const CPPtr<CPLevelBranch> root = Tree({near, far});

    root->Activate(0, 0, 80);
    root->Activate(0, 0, 80);
    EXPECT_TRUE(near->IsActive());
    EXPECT_FALSE(far->IsActive());
    EXPECT_EQ(physics->enabled, 1) << "an active leaf does nothing again";

    root->Activate(300, 0, 80);  // the car drove over to the other
    EXPECT_FALSE(near->IsActive());
    EXPECT_TRUE(far->IsActive());
    EXPECT_EQ(physics->disabled, 1);

    root->Activate(0, 0, 80);  // and back
    EXPECT_TRUE(near->IsActive());
    EXPECT_EQ(physics->enabled, 2);

    root->DeactivateAll();
    EXPECT_FALSE(near->IsActive() || far->IsActive());
}

TEST_F(LevelBranchTest, AStaticBuildingsPropComesBackAfterTheCarDroveAwayAndBack)
{
    // A building of static scenery with an animated prop on it, beside another, both below the
    // node that leaves reach when the car drives to the far object.
    const CPPtr<CPGameObject> building = UnitCrate(10, 0, CPGameObject::kStaticMesh);
    const CPPtr<CPGameObject> prop = UnitCrate(0, 0, CPGameObject::kAnimatedMesh);
    prop->SetStatic(false);
    building->AddChild(prop);
    building->UpdateTransform();
    const CPPtr<CPGameObject> beside = UnitCrate(14, 0, CPGameObject::kStaticMesh);
    const CPPtr<CPGameObject> far = UnitCrate(300, 0, CPGameObject::kStaticMesh);
    const CPPtr<CPLevelBranch> root = Tree({building, beside, far});
    ASSERT_FALSE(root->Lower()->IsLeaf());

    root->Activate(0, 0, 80);
    ASSERT_TRUE(building->IsActive() && prop->IsActive());
    root->Activate(300, 0, 80);
    EXPECT_FALSE(prop->IsActive());
    root->Activate(0, 0, 80);
    EXPECT_TRUE(prop->IsActive()) << "what left with its node comes back with it";
    EXPECT_TRUE(building->IsActive());
}

TEST_F(LevelBranchTest, RaysAndSpheresFindTheObjectsOfTheLeavesTheyReach)
{
    const CPPtr<CPGameObject> a = UnitCrate(-20, 0), b = UnitCrate(0, 0), c = UnitCrate(20, 0);
    const CPPtr<CPLevelBranch> root = Tree({a, b, c});

    SPRayQuery query = Segment({-40, 0, 0.5f}, {1, 0, 0}, 100);
    ASSERT_TRUE(root->CrossRay(query));
    EXPECT_EQ(query.hitObject, a) << "the nearest of three in a row";
    EXPECT_NEAR(query.length, 19.5f, 1e-3f);

    SPRayQuery above = Segment({-40, 0, 5}, {1, 0, 0}, 100);
    EXPECT_FALSE(root->CrossRay(above));

    std::vector<CPPtr<CPGameObject>> touched;
    root->QuerySphere({19, 0, 0.5f}, 2, touched);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], c);
}

TEST_P(LevelBranchLanesTest, SegmentsThroughTheTreeHitWhatTheNodeWalkAndEveryObjectInTurnHit)
{
    std::mt19937 random(7);
    const std::vector<CPPtr<CPGameObject>> crates = CrowdedCrates(random);
    const CPPtr<CPLevelBranch> root = Tree(crates);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        SPRayQuery tree = RandomSegment(random), walked = tree, everyObject = tree;
        const bool treeHit = root->CrossRay(tree);
        ASSERT_EQ(treeHit, WalkedCrossRay(*root, walked)) << "segment " << i;
        EXPECT_EQ(tree.hitObject, walked.hitObject) << "segment " << i << ": the same of equally near hits";
        EXPECT_EQ(tree.hitOwner, walked.hitOwner);
        EXPECT_EQ(tree.length, walked.length);
        EXPECT_EQ(std::vector<float>({tree.hitPlane.a, tree.hitPlane.b, tree.hitPlane.c, tree.hitPlane.d}),
                  std::vector<float>({walked.hitPlane.a, walked.hitPlane.b, walked.hitPlane.c, walked.hitPlane.d}));
        bool anyHit = false;
        for (const CPPtr<CPGameObject>& crate : crates)
            anyHit = crate->CrossRay(everyObject) || anyHit;
        ASSERT_EQ(treeHit, anyHit) << "segment " << i;
        EXPECT_EQ(tree.length, everyObject.length) << "segment " << i << ": the nearest hit of all";
        hits += treeHit ? 1 : 0;
    }
    EXPECT_GT(hits, 1000) << "the segments should meet the crowd often";

    // Nodes below the root answer for their own branch, whichever level of the tree they are on.
    const CPLevelBranch* below = root.Get();
    for (int depth = 1; depth <= 5; ++depth) {
        below = depth % 2 ? below->Lower().Get() : below->Upper().Get();
        ASSERT_FALSE(below->IsLeaf());
        int belowHits = 0;
        for (int i = 0; i < 300; ++i) {
            SPRayQuery fromBelow = RandomSegment(random), walked = fromBelow;
            const bool hit = below->CrossRay(fromBelow);
            ASSERT_EQ(hit, WalkedCrossRay(*below, walked)) << "depth " << depth << ", segment " << i;
            EXPECT_EQ(fromBelow.hitObject, walked.hitObject) << "depth " << depth << ", segment " << i;
            EXPECT_EQ(fromBelow.length, walked.length);
            belowHits += hit ? 1 : 0;
        }
        EXPECT_GT(belowHits, 0) << "depth " << depth;
    }

    // A node built but never split is a leaf.
    const CPPtr<CPLevelBranch> built = MakeManaged<CPLevelBranch>();
    built->Build({UnitCrate(0, 0)});
    SPRayQuery query = Segment({-5, 0, 0.5f}, {1, 0, 0}, 10);
    EXPECT_TRUE(built->CrossRay(query));
    std::vector<CPPtr<CPGameObject>> touched;
    built->QuerySphere({0, 0, 0}, 1, touched);
    EXPECT_EQ(touched.size(), 1u);
}

// A hit shortens the segment for the rest of the walk, which then enters only the nodes the
// shorter segment touches. The tree's boxes are the bounding boxes, so an object whose collision
// box lies apart from its bounding box is hit only while the walk still reaches its leaf: here
// the lower crate's bounding box lies beyond the upper crate along the segment, but its collision
// box before it.
TEST_P(LevelBranchLanesTest, AHitPrunesTheRestOfTheWalkAtTheShorterLength)
{
    const CPPtr<CPGameObject> upper = UnitCrate(10, 0);
    const CPPtr<CPGameObject> hidden = UnitCrate(12, 0);
    hidden->SetBoundingBox(CPObb(SPVector4(-9, 0, 0, 1), SPVector4(0.5f, 0.5f, 0.5f, 0)));
    hidden->SetPosition({12, 0, 0.5f});
    hidden->UpdateTransform();
    ASSERT_NEAR(hidden->BoundingBox().centre.x, 3, 1e-4f);

    // Off the segment's line around the upper crate, so that it lies deep in the root's upper
    // branch while the hidden one is the root's lower leaf, reached once that branch is done.
    std::vector<CPPtr<CPGameObject>> alone{upper, hidden}, crowded{upper, hidden};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(8, 12), aside(1.5f, 3.5f);
    for (int i = 0; i < 300; ++i)
        crowded.push_back(UnitCrate(along(random), (i % 2 ? 1.0f : -1.0f) * aside(random)));
    for (const auto* objects : {&alone, &crowded}) {
        const CPPtr<CPLevelBranch> root = Tree(*objects);
        ASSERT_TRUE(root->Lower()->IsLeaf() && root->Lower()->Objects()[0] == hidden);
        SPRayQuery query = Segment({20, 0, 0.5f}, {-1, 0, 0}, 20), walked = query;
        ASSERT_TRUE(WalkedCrossRay(*root, walked));
        ASSERT_EQ(walked.hitObject, upper);
        ASSERT_TRUE(root->CrossRay(query));
        EXPECT_EQ(query.hitObject, upper) << objects->size() << " objects";
        EXPECT_NEAR(query.length, 9.5f, 1e-4f);
    }
}

TEST_F(LevelBranchTest, SpheresThroughTheTreeFindWhatTheNodeWalkFindsInItsOrder)
{
    std::mt19937 random(11);
    const CPPtr<CPLevelBranch> root = Tree(CrowdedCrates(random));
    std::uniform_real_distribution<float> across(-24, 24), radius(0, 6);
    std::vector<CPPtr<CPGameObject>> found, walked;
    for (int i = 0; i < 500; ++i) {
        const SPVector3 centre{across(random), across(random), radius(random) - 2};
        const float r = radius(random);
        found = {UnitCrate(99, 99)};  // results are appended
        walked = found;
        root->QuerySphere(centre, r, found);
        WalkedSphere(*root, centre, r, walked);
        ASSERT_EQ(found, walked) << "sphere " << i;
    }
}
