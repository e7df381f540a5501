// The game object: transforms through a tree, children by name, activation and its commands,
// prototype copies, part animations, scripts that are gone, and trees that die in any order.
#include "Script/ScriptHandle.h"
#include "SceneFixture.h"
#include "Support/TempWorkingFolder.h"

namespace {
// The limit is absolute. Near 100, the size of the largest translation used here, neighbouring
// floats are 7.6e-6 apart, so there it allows about one step of rounding.
bool NearlyEqual(const SPMatrix& a, const SPMatrix& b)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::abs(a[row][column] - b[row][column]) > 1e-5f)
                return false;
    return true;
}

// Half sizes of 0.5 make a box with edges of 1 around the object's origin.
CPObb UnitBox()
{
    return CPObb(SPVector4(0, 0, 0, 1), SPVector4(0.5f, 0.5f, 0.5f, 0));
}

// Deactivating it hangs a new sibling below its parent, so the parent's walk over its children
// sees its list grow.
class GrowingObject : public CPGameObject {
public:
    using CPGameObject::CPGameObject;
    // The base call comes first so that the object is already inactive when its siblings appear.
    // Adding 64 is enough to make a growing list move its storage, which would leave a plain
    // iterator or reference in the parent's loop dangling. The handle keeps the parent alive
    // meanwhile, and without a parent nothing is added.
    void Deactivate() override
    {
        CPGameObject::Deactivate();
        if (CPPtr<CPGameObject> parent = GetParent()) {
            for (int i = 0; i < 64; ++i)
                parent->AddChild(MakeManaged<CPGameObject>("late" + std::to_string(i)));
        }
    }
};
}  // namespace

class GameObjectTest : public SceneFixture {};

TEST_F(GameObjectTest, WorldMatricesFollowTheParentChainAndTheBoxesFollowTheWorld)
{
    CPPtr<CPGameObject> root = Object("root", CPGameObject::kStaticMesh);
    CPPtr<FakeBody> rootBody = GiveBody(root, CPGameObject::kStaticMesh);
    CPPtr<CPGameObject> child = Object("child");
    CPPtr<CPGameObject> grandchild = Object("grandchild");
    child->AddChild(grandchild);
    root->AddChild(child);
    child->Boxes().push_back(UnitBox());
    grandchild->Boxes().push_back(UnitBox());

    // The root has no parent object, so this matrix takes the place of a parent's world matrix.
    root->SetParentMatrix(MatrixTranslation(100, 0, 0));
    root->SetPosition({1, 2, 3});
    root->SetRotation(QuaternionRotationAxis({0, 0, 1}, 1.0f));
    child->SetPosition({0, 5, 0});
    grandchild->SetPosition({0, 0, 7});
    // This leaves the child clean while its matrix still lacks the root's new position. The root's
    // update must therefore go down into clean children too, or the child would stay behind.
    child->UpdateTransform();  // the child updates alone first, as a mover would
    ASSERT_FALSE(child->IsDirty());
    root->UpdateTransform();

    // Each world matrix is the local one times the parent's world, though the child was clean.
    EXPECT_TRUE(NearlyEqual(root->WorldMatrix(), root->LocalMatrix() * MatrixTranslation(100, 0, 0)));
    EXPECT_TRUE(NearlyEqual(child->WorldMatrix(), child->LocalMatrix() * root->WorldMatrix()));
    EXPECT_TRUE(NearlyEqual(grandchild->WorldMatrix(), grandchild->LocalMatrix() * child->WorldMatrix()));
    EXPECT_TRUE(NearlyEqual(rootBody->world, root->WorldMatrix())) << "a mesh body takes the world matrix";
    EXPECT_TRUE(root->TransformChanged() && child->TransformChanged() && grandchild->TransformChanged());

    // The root has no box of its own, yet its collision box holds its descendants' boxes.
    const SPVector3 deepest = {grandchild->WorldMatrix()[3][0], grandchild->WorldMatrix()[3][1],
                               grandchild->WorldMatrix()[3][2]};
    // A sphere this small meets the box only if the box covers the grandchild's centre. That lies
    // 7 above the child, out of reach of the child's own box.
    EXPECT_TRUE(root->CollisionBox().IntersectSphere(deepest, 0.01f));
    EXPECT_TRUE(root->BoundingBox().IntersectSphere(deepest, 0.01f));

    // Moving clears the flag until the next update; a clean object does not rebuild.
    root->SetPosition({0, 0, 0});
    EXPECT_FALSE(root->TransformChanged());
    root->UpdateTransform();
    // A mark on the body: the root's world matrix is not the identity, so any rebuild would
    // overwrite it.
    rootBody->world = MatrixIdentity();
    root->UpdateTransform();
    EXPECT_TRUE(NearlyEqual(rootBody->world, MatrixIdentity())) << "nothing to do without the dirty flag";
}

TEST_F(GameObjectTest, ChildrenAreFoundByNameBelowTheObjectOnly)
{
    CPPtr<CPGameObject> car = Object("car");
    CPPtr<CPGameObject> body = Object("body");
    CPPtr<CPGameObject> turret = Object("turret");
    CPPtr<CPGameObject> gun = Object("gun");
    turret->AddChild(gun);
    body->AddChild(turret);
    car->AddChild(body);

    EXPECT_EQ(car->FindChild("gun"), gun) << "through the children's own searches";
    EXPECT_FALSE(car->FindChild("car")) << "never the object itself";
    EXPECT_FALSE(car->FindChild("wheel"));
    EXPECT_EQ(gun->GetParent(), turret);

    // A second child of one name replaces the first in the name table, not in the list.
    CPPtr<CPGameObject> secondBody = Object("body");
    // Both objects called "body" stay children, but a lookup by name now gives the newer one.
    car->AddChild(secondBody);
    EXPECT_EQ(car->FindChild("body"), secondBody);
    EXPECT_EQ(car->Children().size(), 2u);

    // GetNamedChild looks at the own children only and leaves an empty entry behind it.
    EXPECT_FALSE(car->GetNamedChild("gun"));
    EXPECT_FALSE(car->FindChild("gun")) << "the empty entry ends the search at once";

    // A tree cannot take in its own ancestor.
    turret->AddChild(car);
    EXPECT_FALSE(car->GetParent());
    EXPECT_EQ(turret->Children().size(), 1u);

    std::vector<CPPtr<CPGameObject>> collected;
    // The list begins with the object itself and goes on downwards, parents before their children.
    body->Collect(collected);
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(collected[0], body);
    EXPECT_EQ(collected[1], turret);
    EXPECT_EQ(collected[2], gun);
}

TEST_F(GameObjectTest, ActivationStartsWhatTheObjectCarriesOnceAndTellsItsScript)
{
    CPPtr<CPGameObject> crate = Object("crate");
    CPPtr<CPGameObject> smoke = Object("smoke");
    CPPtr<FakeBody> particles = GiveBody(smoke, CPGameObject::kParticleSystem);
    CPPtr<CPGameObject> hiddenSmoke = Object("hidden smoke");
    CPPtr<FakeBody> hiddenParticles = GiveBody(hiddenSmoke, CPGameObject::kParticleSystem);
    hiddenSmoke->SetVisible(false);
    crate->AddChild(smoke);
    crate->AddChild(hiddenSmoke);
    // Stored under "idle", this animation is started and set looping by Activate without being
    // asked for.
    CPPtr<FakeAnimation> idle = MakeManaged<FakeAnimation>(crate.Get());
    crate->SetAnimation("idle", idle);
    crate->SetScript(script);
    // The commands carry the object as this text, so the exact strings can be compared below.
    const std::string handle = HandleToText(crate.Get());
    // Only the difference matters, since the test's own handles count too.
    const int references = crate->RefCount();

    crate->Activate(300);
    // A second activation in a row must change nothing: no second command, no second reference.
    crate->Activate(300);
    EXPECT_EQ(Taken(), std::vector<std::string>{"add_object " + handle}) << "one per activation";
    EXPECT_EQ(crate->RefCount(), references + 1) << "the script's reference to the object";
    EXPECT_TRUE(idle->IsLooping());
    EXPECT_TRUE(Running(idle.Get()) && Running(particles.Get()));
    EXPECT_FALSE(Running(hiddenParticles.Get())) << "a hidden particle body does not start";
    EXPECT_EQ(idle->Priority(), 300);
    EXPECT_TRUE(smoke->IsActive());

    // Deactivation goes down to the children and stops the animation and the particles, but not
    // the script's task, which other objects may share.
    crate->Deactivate();
    crate->Deactivate();
    EXPECT_EQ(Taken(), std::vector<std::string>{"delete_object " + handle});
    EXPECT_FALSE(idle->IsStarted());
    EXPECT_FALSE(particles->IsStarted());
    EXPECT_FALSE(smoke->IsActive());
    EXPECT_TRUE(script->IsStarted()) << "the script's task goes on";

    crate->Activate(300);
    EXPECT_EQ(Taken(), std::vector<std::string>{"add_object " + handle});
    crate->Deactivate();
    Taken();
    // One reference for each of the two activations. A "delete_object" does not give one back by
    // itself; the script holds them until it lets go.
    EXPECT_EQ(script->HeldReferences(*crate), 2) << "the script holds both references";
}

TEST_F(GameObjectTest, AnActivationHandsAReferenceOnlyToAScriptThatTakesItsCommand)
{
    TempWorkingFolder folder;
    TempWorkingFolder::PutFile("Data/Scripts/ended.lua", "local finished = true");
    TempWorkingFolder::PutFile("Data/Scripts/failed.lua", "error('broken')");
    CPPtr<CPGameObject> crate = Object("crate");
    crate->SetScript(script);
    const int references = crate->RefCount();
    // The loop runs one time more than the limit, so the queue is certainly full.
    for (std::size_t i = 0; i <= CPLuaScript::kQueueLimit; ++i)
        script->QueueCommand("filler", {});
    // Repeated so that a reference lost in each round would add up to 5 and not pass for a single
    // one held on purpose.
    for (int i = 0; i < 5; ++i) {
        crate->Activate(300);
        crate->Deactivate();
    }
    EXPECT_EQ(crate->RefCount(), references) << "a full queue takes neither the command nor the reference";
    script->Commands().clear();

    for (const char* name : {"ended", "failed"}) {
        SCOPED_TRACE(name);
        CPPtr<CPLuaScript> carried = MakeManaged<CPLuaScript>(name, "level");
        carried->Load(name);
        CPPtr<CPGameObject> barrel = Object("barrel");
        barrel->SetScript(carried);
        // Counted with the script already set, so that only what activation adds can show.
        const int own = barrel->RefCount();
        for (int i = 0; i < 5; ++i) {
            barrel->Activate(300);
            // Run between the two calls, so that the script ends or fails with the activation's
            // command already handed to it.
            carried->Update();
            barrel->Deactivate();
            if (carried->IsKilled())
                carried->Stop();  // as the kernel unlinks a killed task
        }
        EXPECT_EQ(barrel->RefCount(), own) << "nothing is held once the script has ended or failed";
        EXPECT_EQ(carried->HeldReferences(*barrel), 0);
    }
}

TEST_F(GameObjectTest, AScriptOnAnObjectTakesItAndItsTreeOutOfTheStaticScenery)
{
    CPPtr<CPGameObject> door = Object("door");
    CPPtr<CPGameObject> hinge = Object("hinge");
    door->AddChild(hinge);
    ASSERT_TRUE(door->IsStatic() && hinge->IsStatic());
    // The change goes downwards only: the hinge leaves the static scenery, while the door above it
    // stays.
    hinge->SetScript(script);
    EXPECT_TRUE(door->IsStatic());
    EXPECT_FALSE(hinge->IsStatic());
    EXPECT_EQ(hinge->GetScript(), script);
    // The search for a script owner starts at the object itself and goes up. The pin finds the
    // hinge, and the door, with no script on the way, gets the root of its tree, which is itself.
    EXPECT_EQ(hinge->GetScriptOwner(), hinge);
    CPPtr<CPGameObject> pin = Object("pin");
    hinge->AddChild(pin);
    EXPECT_EQ(pin->GetScriptOwner(), hinge);
    EXPECT_EQ(door->GetScriptOwner(), door) << "the root when nobody above has a script";

    CPPtr<CPGameObject> lever = Object("lever");
    // An animation takes an object out of the static scenery just as a script does.
    lever->SetAnimation("pull", MakeManaged<FakeAnimation>());
    EXPECT_FALSE(lever->IsStatic());
}

TEST_F(GameObjectTest, ACloneCopiesTheTreeWithBodiesAnimationsAndPhysicsOfItsOwn)
{
    CPPtr<CPGameObject> prototype = Object("rocket");
    CPPtr<FakeBody> body = GiveBody(prototype, CPGameObject::kStaticMesh);
    CPPtr<FakeAnimation> idle = MakeManaged<FakeAnimation>(prototype.Get());
    prototype->SetAnimation("idle", idle);
    prototype->SetScript(script);
    prototype->Boxes().push_back(UnitBox());
    prototype->SetFlameType(2);
    // Switched off here so that the clone's default can be told from a copied value.
    prototype->SetCollision(false);
    prototype->SetPosition({4, 5, 6});
    prototype->SetPhysics(MakeManaged<FakePhysics>());
    CPPtr<CPGameObject> fin = Object("fin");
    CPPtr<FakeBody> finBody = GiveBody(fin, CPGameObject::kSprite);
    prototype->AddChild(fin);
    // The clone is never updated in this test, so its world matrix can equal the prototype's only
    // if CopyFrom has seen to it.
    prototype->UpdateTransform();

    CPPtr<CPGameObject> clone = Object("unnamed");
    // Replaces the clone's own name and kind as well. The bodies, animation and physics are
    // checked to be new objects tied to the clone, since sharing them would let one copy move or
    // stop the other's parts. The script alone is shared.
    clone->CopyFrom(*prototype);

    EXPECT_EQ(clone->Name(), "rocket");
    EXPECT_EQ(clone->GetKind(), CPGameObject::kStaticMesh);
    auto* cloneBody = dynamic_cast<FakeBody*>(clone->Body().Get());
    ASSERT_NE(cloneBody, nullptr);
    EXPECT_EQ(cloneBody->cloneOf, body.Get());
    EXPECT_EQ(cloneBody->owner, clone.Get());
    auto* cloneIdle = dynamic_cast<FakeAnimation*>(clone->CurrentAnimation().Get());
    ASSERT_NE(cloneIdle, nullptr);
    EXPECT_NE(cloneIdle, idle.Get()) << "an idle animation of its own";
    EXPECT_EQ(cloneIdle->owner, clone.Get());
    EXPECT_TRUE(cloneIdle->IsLooping());
    EXPECT_EQ(clone->GetScript(), script) << "clones share their prototype's script";
    EXPECT_EQ(clone->Boxes().size(), 1u);
    EXPECT_EQ(clone->FlameType(), 2);
    EXPECT_TRUE(clone->HasCollision()) << "collision is not copied";
    EXPECT_TRUE(NearlyEqual(clone->WorldMatrix(), prototype->WorldMatrix()));
    auto* physics = dynamic_cast<FakePhysics*>(clone->Physics().Get());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->copiedFor, clone.Get());

    // Found by name through the clone, so the copied children are entered in its name table and
    // not only in its list. The fin's body belongs to the new fin, not to the clone.
    const CPPtr<CPGameObject> cloneFin = clone->FindChild("fin");
    ASSERT_TRUE(cloneFin);
    EXPECT_NE(cloneFin, fin);
    EXPECT_EQ(cloneFin->GetParent(), clone);
    auto* cloneFinBody = dynamic_cast<FakeBody*>(cloneFin->Body().Get());
    ASSERT_NE(cloneFinBody, nullptr);
    EXPECT_EQ(cloneFinBody->cloneOf, finBody.Get());
    EXPECT_EQ(cloneFinBody->owner, cloneFin.Get());

    CPPtr<CPGameObject> bodiless = Object("bodiless");
    // The source is a temporary that lives until the end of this statement, so the copy must not
    // depend on it afterwards.
    bodiless->CopyFrom(*Object("shot body", CPGameObject::kOwnBody));
    EXPECT_FALSE(bodiless->Body()) << "a body of a shot's own is not copied";
}

TEST_F(GameObjectTest, MaterialsAndAnimationRequestsGoDownTheTreeToTheRightKinds)
{
    CPPtr<CPGameObject> enemy = Object("enemy");
    CPPtr<FakeBody> skin = GiveBody(enemy, CPGameObject::kAnimatedMesh);
    CPPtr<CPGameObject> sprite = Object("glow");
    CPPtr<FakeBody> glow = GiveBody(sprite, CPGameObject::kSprite);
    enemy->AddChild(sprite);
    // The objects take any managed object as the material, and only its identity is compared.
    CPPtr<CPManagedObject> fire = MakeManaged<FakeBody>();
    enemy->SetFireMaterial(fire);
    sprite->SetFireMaterial(fire);
    // Called on the enemy alone, so the sprite is reached through the tree. It has a fire material
    // set as well, yet its body must not get one.
    enemy->ApplyMaterial();
    EXPECT_EQ(skin->material, fire);
    EXPECT_FALSE(glow->material) << "only meshes take a material";

    SPAnimationRequest walk;
    walk.name = "walk";
    // The second argument reaches the body, which records it as "again". The sprite is passed over
    // here too.
    enemy->PlayAnimation(walk, false);
    enemy->PlayAnimation(walk, true);
    EXPECT_EQ(skin->played, (std::vector<std::string>{"walk", "walk again"}));
    EXPECT_TRUE(glow->played.empty());
}

TEST_F(GameObjectTest, AnObjectWhoseScriptIsGoneSendsNothing)
{
    CPPtr<CPGameObject> crate = Object("crate");
    crate->SetScript(script);
    crate->Activate(100);
    // Empties the queue, but the script goes on holding the reference that the activation gave it.
    Taken();
    // The test's handle and the fixture's are both dropped before garbage is collected, otherwise
    // the script would survive. The crate's own link does not keep it alive.
    script = nullptr;
    DropScripts();
    CPManagedObject::CollectGarbage();
    EXPECT_FALSE(crate->GetScript());
    // From here on each call has a script to look for and finds none. They must return quietly,
    // without using the deleted one.
    crate->Deactivate();
    crate->Damage({0, 0, 0}, {1, 0, 0}, 5, 0, false, 0);
    crate->OnAnimationEnd();
    // What is left is the test's own handle.
    EXPECT_EQ(crate->RefCount(), 1) << "the deleted script gave its reference back";
}

TEST_F(GameObjectTest, TreesDieInAnyOrderWithoutTouchingFreedObjects)
{
    CPPtr<CPGameObject> child;
    CPPtr<CPGameObject> found;
    {
        // Declared inside the block, so the parent's last handle goes at its end, while child and
        // found outlive it.
        CPPtr<CPGameObject> parent = Object("parent");
        parent->SetPosition({10, 0, 0});
        child = Object("child");
        CPPtr<CPGameObject> grandchild = Object("grandchild");
        child->AddChild(grandchild);
        parent->AddChild(child);
        CPPtr<CPGameObject> body = Object("body");
        parent->AddChild(body);
        GiveBody(body, CPGameObject::kStaticMesh);
        parent->UpdateTransform();
        found = parent->FindChild("grandchild");
    }
    CPManagedObject::CollectGarbage();  // the parent dies before its children
    // The link upwards does not own the parent and is emptied when the parent dies. The link from
    // child to grandchild is whole, so found still has its parent.
    EXPECT_FALSE(child->GetParent());
    EXPECT_EQ(found->GetParent(), child);
    child->SetPosition({0, 1, 0});
    // With no parent to ask, the child uses the parent matrix it was last given: 0 + 10 along x.
    child->UpdateTransform();
    EXPECT_FLOAT_EQ(child->WorldMatrix()[3][0], 10.0f) << "the last matrix the parent gave";

    // A deactivation that grows the list the parent is walking.
    CPPtr<CPGameObject> group = Object("group");
    group->AddChild(CPPtr<CPGameObject>(new GrowingObject("grower")));
    // Needed first, because deactivating an inactive object does nothing.
    group->Activate(10);
    group->Deactivate();
    // The grower and its 64 late siblings. A second deactivation of the grower during the walk
    // would have added another 64.
    EXPECT_EQ(group->Children().size(), 65u);
}
