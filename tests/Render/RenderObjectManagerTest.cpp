// Loading descriptions into object trees: the fallback to wrong.rdf, missing meshes and anim
// files, the sprites, lights and particle systems hung below the parts they name, and the
// free-standing particle-system nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescriptionFixture.h"
#include "Render/Light.h"
#include "Render/ParticleSystem.h"
#include "Render/Sprite.h"
#include "Scene/GameObject.h"

namespace {

// "Невозможно загрузить файл - " in code page 1251.
const std::string kCannotLoad =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xE7\xE0\xE3\xF0\xF3\xE7\xE8\xF2\xFC \xF4\xE0\xE9\xEB - ";

// The tests write description files, load them through Load and look parts up by name in the tree
// that comes back. Failures are read from the captured log, where CountLogged tells one message
// from two.
class RenderObjectManagerTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        // The car is three levels deep: turret hangs below car and gun below turret. The gun is
        // therefore below the root but not one of its own children, a difference the
        // particle-system entries depend on.
        PutMesh("car.msh", MeshFile({PlainPart("car", Triangle(), {}, {PlainPart("turret", Triangle(), {}, {
                                                                          PlainPart("gun", Triangle())})})}));
        PutMesh("box.msh", MeshFile({PlainPart("box", Triangle())}));
    }
    int CountLogged(const std::string& start) const
    {
        int count = 0;
        // rfind with position 0 can only match at the very start of a line, so a message that
        // merely contains the text further on is not counted.
        for (const std::string& line : m_log)
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(RenderObjectManagerTest, AMissingDescriptionGivesWrongRdfWithTheCallersBaseOrder)
{
    PutDescription("wrong.rdf", "mesh = box.msh\n[box]\ntype = 5\n");
    // Nothing.rdf is never written, so the load has to fall back to the wrong.rdf above while
    // keeping the 40 passed in here.
    const CPPtr<CPGameObject> root = Load("Nothing.rdf", 40);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "box");
    // The type of the [box] section is added to the caller's base order: 40 + 5 = 45.
    EXPECT_EQ(dynamic_cast<CPRenderObject*>(root->Body().Get())->GetMaterial()->Order(), 45);
    EXPECT_TRUE(Logged(kCannotLoad + "Data\\Meshes\\Nothing.rdf")) << "the path as the game names it";
}

TEST_F(RenderObjectManagerTest, WithoutAReadableWrongRdfLoadGivesNoObjectAfterOneTry)
{
    // A missing description costs two messages, one for the file asked for and one for wrong.rdf.
    // Asking for wrong.rdf itself costs one, even in other letter case, because the fallback is
    // not tried a second time.
    struct Case {
        const char* what;
        const char* asked;
        int messages;
    } cases[] = {{"a missing description", "nothing.rdf", 2}, {"wrong.rdf itself", "Wrong.RDF", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts from an empty log; otherwise the second would also see the two messages
        // of the first.
        m_log.clear();
        EXPECT_FALSE(Load(c.asked));
        EXPECT_EQ(CountLogged(kCannotLoad), c.messages);
    }
    // Now wrong.rdf can be read but its mesh cannot. The sprite entry does not rescue it, as there
    // is no root to hang it from.
    PutDescription("wrong.rdf", "mesh = missing.msh\nsprite = s,0,0,0,1,\n");
    m_log.clear();
    EXPECT_FALSE(Load("nothing.rdf")) << "a wrong.rdf whose mesh is missing gives nothing either";
    EXPECT_TRUE(Logged(kCannotLoad + "Data\\Meshes\\missing.msh"));
}

TEST_F(RenderObjectManagerTest, DescriptionsWhoseMeshCannotBeReadGiveNoObject)
{
    // The texts cover a key without a value, anim lists whose files this test never writes, and an
    // empty file that names no mesh at all.
    for (const char* text : {"mesh\n", "mesh = Anim;walk,walk.anm\n", "model = anim;walk,missing.anm\n", ""}) {
        SCOPED_TRACE(text);
        PutDescription("odd.rdf", text);
        EXPECT_FALSE(Load("odd.rdf"));
    }
}

TEST_F(RenderObjectManagerTest, ASuffixOfP3dInAnyCaseSelectsThePhysicsReader)
{
    // The part is placed at z = 7 in the mesh file and the description gives no position, so the 7
    // checked below can only come from the part's placement.
    PutMesh("car.P3D", MeshFile({P3dPart("car", Placement({0, 0, 7}, {}), {}, Triangle())}));
    PutDescription("physical.rdf", "mesh = car.P3D\n");
    const CPPtr<CPGameObject> root = Load("physical.rdf");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->Physics());
    EXPECT_FLOAT_EQ(root->GetPosition().z, 7.0f);
    // The file was asked for as car.P3D, but the manager keeps the name in lower case.
    EXPECT_EQ(Manager().MeshName(), "car.p3d");
}

TEST_F(RenderObjectManagerTest, EntriesHangBelowThePartsTheyNameOrAreDropped)
{
    // The parent's name comes last in a sprite entry but second in light and psystem entries. An
    // empty one means the root for a sprite, while a light with an empty parent is dropped.
    PutDescription("car.rdf",
                   "mesh = car.msh\n"
                   "sprite = glow,1,2,3,0.5,\n"
                   "sprite = flare,0,0,1,0.25,gun\n"
                   "sprite = lost,0,0,0,1,nowhere\n"
                   "light = lamp,turret,x,0,0,2,1,0.5,0.25,0.1,8\n"
                   "light = rootlamp,car,x,0,0,0,1,1,1,0,4\n"
                   "light = unparented,,x,0,0,0,1,1,1,0,4\n"
                   "psystem = smoke,turret,0,0,1,0.25,smoke_trail,sparks\n"
                   "psystem = deep,gun,0,0,1,0.25,smoke_trail\n"
                   "[glow]\n"
                   "type = 2\n"
                   "shadow = 1\n");
    const CPPtr<CPGameObject> root = Load("car.rdf", 20);
    ASSERT_TRUE(root);
    EXPECT_TRUE(Logged("DTime - 0.250000"));

    const CPPtr<CPGameObject> glow = root->OwnChild("glow");
    ASSERT_TRUE(glow) << "an empty parent is the root";
    EXPECT_EQ(glow->GetKind(), CPGameObject::kSprite);
    auto* sprite = dynamic_cast<CPSprite*>(glow->Body().Get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Owner(), glow.Get());
    // Base order 20 plus type 2 from the [glow] section gives 22.
    EXPECT_EQ(sprite->GetMaterial()->Order(), 22);
    EXPECT_TRUE(glow->CastsShadow()) << "the section may set the flag";
    EXPECT_FALSE(glow->ShadowMaterial()) << "but a sprite is given no shadow material";
    EXPECT_FLOAT_EQ(glow->GetPosition().y, 2.0f);
    EXPECT_TRUE(root->FindChild("gun")->OwnChild("flare")) << "sprites find their parent anywhere below the root";
    EXPECT_FALSE(root->FindChild("lost"));

    const CPPtr<CPGameObject> lamp = root->FindChild("turret")->OwnChild("lamp");
    ASSERT_TRUE(lamp);
    auto* light = dynamic_cast<CPLight*>(lamp->Body().Get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Owner(), lamp.Get());
    EXPECT_EQ(light->Record().type, Platform::GfxLightType::Point);
    // The triple 1,0.5,0.25 feeds both colours: its second number is read back here from diffuse,
    // its third on the next line from ambient. The last two fields, 0.1 and 8, become attenuation
    // and range.
    EXPECT_FLOAT_EQ(light->Record().diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(light->Record().ambient.b, 0.25f);
    EXPECT_FLOAT_EQ(light->Record().specular.a, 0.0f);
    EXPECT_FLOAT_EQ(light->Record().attenuation1, 0.1f);
    EXPECT_FLOAT_EQ(light->Record().range, 8.0f);
    // The light's box reaches as far as its range, 8 in each direction from the centre.
    EXPECT_FLOAT_EQ(lamp->OwnBox().halfExtents.x, 8.0f);
    EXPECT_FALSE(lamp->CastsShadow());
    EXPECT_TRUE(root->OwnChild("rootlamp"));
    EXPECT_FALSE(root->FindChild("unparented")) << "a light needs a parent that is there";

    const CPPtr<CPGameObject> smoke = root->FindChild("turret")->OwnChild("smoke");
    ASSERT_TRUE(smoke);
    auto* system = dynamic_cast<CPParticleSystem*>(smoke->Body().Get());
    ASSERT_NE(system, nullptr);
    // Everything after the time field is a list of names, kept in the order written.
    EXPECT_EQ(system->Names(), (std::vector<std::string>{"smoke_trail", "sparks"}));
    EXPECT_FLOAT_EQ(system->DTime(), 0.25f);
    EXPECT_EQ(system->Owner(), smoke.Get());
    EXPECT_FALSE(root->FindChild("deep")) << "a particle system only hangs below the root's own children";
    EXPECT_TRUE(root->FindChild("gun")) << "and looking for its parent spoils no later look-up";
}

TEST_F(RenderObjectManagerTest, AnAnimDescriptionBuildsNoEntries)
{
    PutMesh("walk.anm", MorphFile(MorphPart("beast", {}, {}, AnimationRecord(240, {Triangle()}))));
    // With an ordinary mesh this sprite would hang below the root, since its parent is empty;
    // under an anim model the entry is skipped and the tree stays without children.
    PutDescription("beast.rdf", "model = anim;walk,walk.anm\nsprite = glow,0,0,0,1,\n");
    const CPPtr<CPGameObject> root = Load("beast.rdf");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->Children().empty());
}

TEST_F(RenderObjectManagerTest, AParticleSystemNodeStandsAloneAndRunsOnceActivated)
{
    const CPPtr<CPGameObject> node = Manager().CreateParticleSystemNode({"smoke_trail"}, 0.5f);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Name(), "psystem");
    EXPECT_EQ(node->GetKind(), CPGameObject::kParticleSystem);
    EXPECT_FALSE(node->CastsShadow());
    EXPECT_FALSE(node->GetParent());
    EXPECT_FLOAT_EQ(node->OwnBox().halfExtents.z, 0.5f);
    auto* system = dynamic_cast<CPParticleSystem*>(node->Body().Get());
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->DTime(), 0.5f);
    node->Activate(300);
    // The node is activated but the state is read from the system, which shows that activation
    // reaches the body.
    EXPECT_TRUE(system->IsStarted());
    node->Deactivate();
}

}  // namespace
