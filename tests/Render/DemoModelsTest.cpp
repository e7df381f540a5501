// The demo's models as the build generated them: every description loads into the tree its model
// promises, with the parts, shapes, entries and animations the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DescriptionFixture.h"
#include "Render/AnimatedObject.h"
#include "Render/Light.h"
#include "Render/Material.h"
#include "Render/PartAnimation.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"
#include "Scene/PhysicData.h"

namespace {

// Runs on the demo's own data, so KESTRAVA_BIN must name the build's bin folder. A failed ASSERT
// inside CopyDemoData returns only from that function, but Google Test then skips the test body
// because SetUp had a fatal failure.
class DemoModelsTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        // The base writes its own _default.fx and error.tga; copying afterwards lets the demo's
        // files replace them where the names coincide.
        DescriptionFixture::SetUp();
        CopyDemoData();
    }
    // The object must carry a CPPhysicData, since the result of the cast is dereferenced directly.
    // The reference is valid only while the object keeps its physics, so callers hold the object
    // meanwhile.
    static const CPPhysicData& Physics(const CPPtr<CPGameObject>& object)
    {
        return *dynamic_cast<const CPPhysicData*>(object->Physics().Get());
    }
};

TEST_F(DemoModelsTest, TheJeepHasItsWheelsTurretWeaponsFlaresBumpersAndEntries)
{
    const CPPtr<CPGameObject> jeep = Load("jeep.rdf");
    ASSERT_TRUE(jeep);
    EXPECT_EQ(jeep->Name(), "jeep");
    // Heavy enough for the wheels' springs, dampers and grips as they are given: about 23 units.
    EXPECT_GT(Physics(jeep).MainRecord().mass, 15.0f);
    EXPECT_LT(Physics(jeep).MainRecord().mass, 35.0f);
    // OwnChild is used for the wheels because they have to hang directly on the car; their z is
    // then relative to it, and below 0 means under its origin.
    for (const char* wheel : {"fr", "lf", "rr", "lr"}) {
        SCOPED_TRACE(wheel);
        const CPPtr<CPGameObject> part = jeep->OwnChild(wheel);
        ASSERT_TRUE(part);
        EXPECT_LT(part->GetPosition().z, 0.0f);
    }
    // Together these fix the model's axes: the front is toward -y, with "fr" on the +x side and
    // "lf" on the -x side.
    EXPECT_LT(jeep->OwnChild("fr")->GetPosition().y, 0.0f) << "the front is -y";
    EXPECT_GT(jeep->OwnChild("fr")->GetPosition().x, 0.0f);
    EXPECT_LT(jeep->OwnChild("lf")->GetPosition().x, 0.0f);
    const CPPtr<CPGameObject> turret = jeep->OwnChild("turret");
    ASSERT_TRUE(turret);
    EXPECT_TRUE(turret->OwnChild("beacon"));
    // The car turns, shows and hides these by name; each starts hidden.
    for (const char* weapon :
         {"mgun", "hmgun", "shotgun", "rlauncher", "plasma", "gauss", "ssrlauncher", "lgun2x", "firethrower"}) {
        SCOPED_TRACE(weapon);
        const CPPtr<CPGameObject> node = jeep->OwnChild(weapon);
        ASSERT_TRUE(node) << "a direct child, placed relative to the car";
        EXPECT_FALSE(node->IsVisible());
        const std::string flare = std::string("flare_") + weapon;
        // Each weapon has four flares, the plain name and three numbered ones: for "mgun" these
        // are flare_mgun, flare_mgun_01, flare_mgun_02 and flare_mgun_03. A renamed sprite in the
        // model shows up here by its full name.
        for (const std::string& name : {flare, flare + "_01", flare + "_02", flare + "_03"}) {
            const CPPtr<CPGameObject> sprite = node->OwnChild(name);
            ASSERT_TRUE(sprite) << name;
            EXPECT_EQ(sprite->GetKind(), CPGameObject::kSprite) << name;
            EXPECT_FALSE(sprite->IsVisible()) << name;
            // The sprite hangs on the weapon's node, so its y counts from there; with the front
            // toward -y, less than -0.9 is well ahead of the node.
            EXPECT_LT(sprite->GetPosition().y, -0.9f) << name << " at the muzzle";
        }
    }
    EXPECT_TRUE(jeep->OwnChild("hmgun")->OwnChild("stvol"));
    for (const char* bumper : {"bumper1", "bumper_thorn"}) {
        ASSERT_TRUE(jeep->OwnChild(bumper)) << bumper;
        EXPECT_FALSE(jeep->OwnChild(bumper)->IsVisible()) << bumper;
    }
    EXPECT_EQ(jeep->OwnChild("headlight")->GetKind(), CPGameObject::kLight);
    EXPECT_EQ(jeep->OwnChild("exhaust")->GetKind(), CPGameObject::kParticleSystem);
    EXPECT_EQ(dynamic_cast<CPRenderObject*>(jeep->Body().Get())->GetDrawMode(), CPRenderable::kDrawAlone);
    // An object whose description has no flametype reads -1, so 0 shows that the jeep's
    // description sets one.
    EXPECT_EQ(jeep->FlameType(), 0);
}

TEST_F(DemoModelsTest, TheSceneryModelsLoadWithTheirMaterialsAndAnimations)
{
    const CPPtr<CPGameObject> crate = Load("crate.rdf");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->Boxes().size(), 1u);
    EXPECT_TRUE(crate->FireMaterial()) << "crate_fire.tga is a loose texture";

    const CPPtr<CPGameObject> tree = Load("tree.rdf");
    ASSERT_TRUE(tree);
    const CPPtr<CPGameObject> crown = tree->OwnChild("crown");
    ASSERT_TRUE(crown);
    // The sway belongs to the crown and not to the tree's root, so both the running animation and
    // its owner are checked on the child.
    auto* sway = dynamic_cast<CPPartAnimation*>(crown->CurrentAnimation().Get());
    ASSERT_NE(sway, nullptr);
    EXPECT_TRUE(sway->IsLooping());
    EXPECT_EQ(sway->Owner(), crown.Get());
    // The cache is asked for the same order, effect and texture, so equality means that the loader
    // bound this very material and not the renderer's plain shadow material.
    EXPECT_EQ(crown->ShadowMaterial(),
              CPPtr<CPManagedObject>(CPMaterialCache::Instance->GetMaterial(16, "holey_shadow.fx", {"leaves.tga"})));

    const CPPtr<CPGameObject> land = Load("land.rdf");
    ASSERT_TRUE(land);
    // Load adds the section's type to its default base order of 20, so 15 stands for a type of -5.
    // It has to stay below 16, the order of the shadow materials.
    EXPECT_EQ(dynamic_cast<CPRenderObject*>(land->Body().Get())->GetMaterial()->Order(), 15)
        << "the ground layer, before the shadows";
    EXPECT_FALSE(land->CastsShadow());
    // The ground takes rays: enemies stand on it.
    EXPECT_TRUE(land->HasCollision());
    ASSERT_EQ(land->Boxes().size(), 1u);
}

TEST_F(DemoModelsTest, TheEnemiesHaveTheAnimationsTheyAskForOnEveryPart)
{
    const struct {
        const char* model;
        std::vector<const char*> parts;  // the parts below the root, animated with it
        std::vector<std::pair<const char*, int>> animations;
    } cases[] = {
        {"walker.rdf", {"body", "head"}, {{"run", 8}, {"melee1", 6}, {"death1", 6}, {"death2", 6}}},
        {"scout.rdf", {"sled"}, {{"run", 4}, {"fire", 4}, {"death1", 6}, {"death2", 6}}},
        {"bomber.rdf", {"body", "head"}, {{"run", 8}, {"melee1", 6}, {"death1", 6}, {"death2", 6}}},
        {"plasmoid.rdf", {"sled"}, {{"run", 4}, {"fire", 4}, {"death1", 6}, {"death2", 6}}},
    };
    for (const auto& c : cases) {
        const CPPtr<CPGameObject> model = Load(c.model);
        ASSERT_TRUE(model) << c.model;
        // The root goes in first because it is animated like its parts; the walker thus gives
        // three bodies to check against four animations each.
        std::vector<CPPtr<CPGameObject>> parts{model};
        // FindChild searches the whole subtree, so a part may sit at any depth below the root. One
        // that is not found fails the ASSERT in the loop below.
        for (const char* part : c.parts)
            parts.push_back(model->FindChild(part));
        for (const CPPtr<CPGameObject>& part : parts) {
            ASSERT_TRUE(part) << c.model;
            auto* body = dynamic_cast<CPAnimatedObject*>(part->Body().Get());
            ASSERT_NE(body, nullptr) << c.model;
            // Each body holds its own frames, so a name present on the root says nothing about the
            // head. The counts have to agree over the parts as well, or they would not share the
            // same frames.
            for (const auto& [name, frames] : c.animations)
                EXPECT_EQ(body->Animations().at(name)->FrameCount(), frames) << c.model << " " << name;
            EXPECT_EQ(body->GetDrawMode(), CPRenderable::kDrawAnimated) << c.model;
        }
    }
}

// The models that show the vertex effects: each part keeps the effect its description names.
TEST_F(DemoModelsTest, TheEffectModelsCarryTheirVertexEffects)
{
    const struct {
        const char* model;
        std::size_t effects;
    } cases[] = {{"checkpoint.rdf", 1}, {"bonus.rdf", 1}, {"wreck.rdf", 1}};
    for (const auto& c : cases) {
        const CPPtr<CPGameObject> model = Load(c.model);
        ASSERT_TRUE(model) << c.model;
        auto* body = dynamic_cast<CPRenderObject*>(model->Body().Get());
        ASSERT_NE(body, nullptr) << c.model;
        EXPECT_EQ(body->VertexEffects().size(), c.effects) << c.model;
    }
    // The loaded model is released at the end of this statement; the child lives on through the
    // pointer held here.
    const CPPtr<CPGameObject> glow = Load("checkpoint.rdf")->OwnChild("glow");
    ASSERT_TRUE(glow) << "the light puffs on the marker";
    EXPECT_EQ(glow->GetKind(), CPGameObject::kParticleSystem);
    const CPPtr<CPGameObject> emp = Load("emp.rdf");
    ASSERT_TRUE(emp);
    // An animated body can carry vertex effects as well, so frames and effect are both checked on
    // the same object.
    auto* pulse = dynamic_cast<CPAnimatedObject*>(emp->Body().Get());
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->Animations().at("exp")->FrameCount(), 6);
    EXPECT_EQ(pulse->VertexEffects().size(), 1u) << "its sheet steps through its cells";
    EXPECT_EQ(Load("tree.rdf")->FlameType(), 1);
}

TEST_F(DemoModelsTest, AMissingModelIsTheWrongBox)
{
    const CPPtr<CPGameObject> missing = Load("no such model.rdf");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Name(), "wrong");
}

}  // namespace
