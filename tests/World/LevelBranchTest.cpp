// The level's kd-tree of static objects: how it splits, what a visible leaf queues, activation
// near the car and deactivation once it has left, and the ray and sphere queries through it.
#include <gtest/gtest.h>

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
}  // namespace

class LevelBranchTest : public BatchFixture {};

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

TEST_F(LevelBranchTest, RaysAndSpheresFindTheObjectsOfTheLeavesTheyReach)
{
    const CPPtr<CPGameObject> a = UnitCrate(-20, 0), b = UnitCrate(0, 0), c = UnitCrate(20, 0);
    const CPPtr<CPLevelBranch> root = Tree({a, b, c});

    SPRayQuery query;
    query.origin = {-40, 0, 0.5f};
    query.direction = {1, 0, 0};
    query.length = 100;
    ASSERT_TRUE(root->CrossRay(query));
    EXPECT_EQ(query.hitObject, a) << "the nearest of three in a row";
    EXPECT_NEAR(query.length, 19.5f, 1e-3f);

    SPRayQuery above;
    above.origin = {-40, 0, 5};
    above.direction = {1, 0, 0};
    above.length = 100;
    EXPECT_FALSE(root->CrossRay(above));

    std::vector<CPPtr<CPGameObject>> touched;
    root->QuerySphere({19, 0, 0.5f}, 2, touched);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], c);
}
