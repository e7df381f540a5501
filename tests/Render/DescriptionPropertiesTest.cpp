// The binding of a section to its part: the material and its order, the shadow and fire
// materials, the flags, the script, vertex effects or a chunk of its own, and part animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescriptionFixture.h"
#include "Render/AnimatedObject.h"
#include "Render/Material.h"
#include "Render/PartAnimation.h"
#include "Render/RenderObject.h"
#include "Render/VertexEffect.h"
#include "Scene/GameObject.h"

namespace {

// Each test writes a small description and compares what the loader bound to the parts. The mesh
// is a chain of three parts, car, turret and gun, one triangle each, so a test can tell what stays
// on the sectioned part from what reaches its descendants.
class DescriptionPropertiesTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        PutMesh("car.msh", MeshFile({PlainPart("car", Triangle(), {}, {PlainPart("turret", Triangle(), {}, {
                                                                          PlainPart("gun", Triangle())})})}));
    }
    // The car with one section of properties for its root part.
    CPPtr<CPGameObject> CarWith(const std::string& properties, int baseOrder = 20)
    {
        // The description is overwritten on each call, so a test can load several different cars
        // in turn; those loaded before keep what they were given.
        PutDescription("car.rdf", "mesh = car.msh\n[car]\n" + properties);
        return Load("car.rdf", baseOrder);
    }
    // The part must have a CPRenderObject as its body, since the cast is dereferenced unchecked.
    // The reference does not keep the object alive, so the caller has to hold it.
    static CPRenderObject& Body(const CPPtr<CPGameObject>& object)
    {
        return *dynamic_cast<CPRenderObject*>(object->Body().Get());
    }
    // Gives the expected material by asking the same cache the loader uses, so that tests can
    // compare for identity and need not look at order, effect and textures one by one.
    static CPPtr<CPMaterial> Material(int order, const std::string& effect, const std::vector<std::string>& textures)
    {
        return CPMaterialCache::Instance->GetMaterial(order, effect, textures);
    }
};

TEST_F(DescriptionPropertiesTest, MaterialsTakeTheBaseOrderPlusTypeAndTheTexturesNamedWithoutGaps)
{
    // The order is base plus type, 20 + 5 = 25, and a type too large for an int ends at 2147483647
    // without wrapping to a negative order. Textures follow their numbers, not their lines: 4
    // written before 2 still gives b.tga, then d.tga. A gap after the first closes up, as with 1
    // and 3, but a missing first texture keeps its place so that the others do not move into it.
    struct Case {
        const char* properties;
        int baseOrder;
        int order;
        const char* effect;
        std::vector<std::string> textures;
    } cases[] = {
        {"", 20, 20, "", {""}},
        {"type = 5\n", 20, 25, "", {""}},
        {"type = 5\n", 0, 5, "", {""}},
        {"type = 99999999999\n", 20, 2147483647, "", {""}},
        {"effectfile = plain.fx\ntexturefile1 = a.tga\ntexturefile3 = c.tga\n", 20, 20, "plain.fx", {"a.tga", "c.tga"}},
        {"texturefile4 = d.tga\ntexturefile2 = b.tga\n", 20, 20, "", {"", "b.tga", "d.tga"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        const CPPtr<CPGameObject> car = CarWith(c.properties, c.baseOrder);
        ASSERT_TRUE(car);
        EXPECT_EQ(Body(car).GetMaterial(), Material(c.order, c.effect, c.textures));
        EXPECT_EQ(car->ShadowMaterial(), CPPtr<CPManagedObject>(m_renderer->GetShadowMaterial()))
            << "the renderer's shadow material, order 16";
    }
}

TEST_F(DescriptionPropertiesTest, TheShadowMaterialIsChosenBeforeTheSectionSetsTheFlag)
{
    // The effect holey.fx leads to holey_shadow.fx with the part's own texture, at the shadows'
    // order of 16; the other effects tried in these tests get the renderer's shared shadow
    // material.
    const CPPtr<CPGameObject> holey = CarWith("effectfile = holey.fx\ntexturefile1 = leaves.tga\n");
    EXPECT_EQ(holey->ShadowMaterial(), CPPtr<CPManagedObject>(Material(16, "holey_shadow.fx", {"leaves.tga"})));
    // Because the material is present even here, code that draws shadows has to ask CastsShadow
    // and cannot take a shadow material as a yes.
    const CPPtr<CPGameObject> unshadowed = CarWith("shadow = 0\n");
    EXPECT_FALSE(unshadowed->CastsShadow());
    EXPECT_TRUE(unshadowed->ShadowMaterial()) << "chosen while the flag was still set";
}

TEST_F(DescriptionPropertiesTest, ALooseFireTextureNamedAfterTheFirstTextureGivesAFireMaterial)
{
    // Only these three fire textures exist, so stone.dds finds no stone_fire.tga and gets no fire
    // material.
    PutTexture("wall_fire.tga", Tga(0, 0, 0xFF));
    PutTexture("a_fire.tga", Tga(0, 0, 0xFF));
    PutTexture("plain_fire.tga", Tga(0, 0, 0xFF));
    struct Case {
        const char* texture;
        const char* fire;  // null: no fire material
    } cases[] = {
        {"wall.dds", "wall_fire.tga"}, {"a.b.dds", "a_fire.tga"}, {"plain", "plain_fire.tga"},
        {"stone.dds", nullptr},        {"*", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        // The fire texture's name is the first texture's up to its first dot, plus _fire.tga:
        // a.b.dds gives a_fire.tga, not a.b_fire.tga. The base order of 40 shows that the fire
        // material's order of 20 is fixed and does not follow the base.
        const CPPtr<CPGameObject> car = CarWith(std::string("texturefile1 = ") + c.texture + "\n", 40);
        if (c.fire)
            EXPECT_EQ(car->FireMaterial(), CPPtr<CPManagedObject>(Material(20, "holey.fx", {c.fire})));
        else
            EXPECT_FALSE(car->FireMaterial());
    }
}

TEST_F(DescriptionPropertiesTest, FlagsAndTheScriptAreSetOnlyByTheKeysPresent)
{
    // These are the values a part has when its section sets nothing; -1 means that no flame type
    // was given.
    const CPPtr<CPGameObject> plain = CarWith("");
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_TRUE(plain->HasCollision());
    EXPECT_EQ(plain->FlameType(), -1);
    EXPECT_TRUE(plain->IsStatic());
    EXPECT_FALSE(plain->GetScript());

    const CPPtr<CPGameObject> car =
        CarWith("visible = 0\ncollision = zero\nflametype = 2\nparam = Heavy Load\nscript = Crate\n");
    EXPECT_FALSE(car->IsVisible());
    EXPECT_FALSE(car->HasCollision()) << "text reads as 0";
    EXPECT_EQ(car->FlameType(), 2);
    // The param is stored in lower case, and the script is found although the description writes
    // Crate and the fixture named it "crate".
    EXPECT_EQ(car->Param(), "heavy load");
    EXPECT_EQ(car->GetScript(), script);
    EXPECT_FALSE(car->FindChild("gun")->IsStatic()) << "a scripted object takes its subtree out of the scenery";

    // Naming a script is enough to take the object out of the static scenery, even when no script
    // of that name is running.
    const CPPtr<CPGameObject> unknown = CarWith("script = nobody\n");
    EXPECT_FALSE(unknown->GetScript());
    EXPECT_FALSE(unknown->IsStatic());
}

TEST_F(DescriptionPropertiesTest, VertexEffectsKeepAPartMergedAndOthersGetTheirOwnChunk)
{
    // Semicolons separate the effects, and the arguments follow the keyword after a space. The
    // unknown middle one is dropped without losing the one after it, and the rest keep their
    // order.
    const CPPtr<CPGameObject> car = CarWith("vertexeffect = fade 2;nothing 1;flick 3,10,200\n");
    CPRenderObject& body = Body(car);
    EXPECT_EQ(body.GetDrawMode(), CPRenderable::kDrawMerged);
    EXPECT_EQ(body.Chunk(), nullptr);
    EXPECT_EQ(body.WorldVertices().size(), 3u);
    ASSERT_EQ(body.VertexEffects().size(), 2u) << "an unknown keyword gives no effect";
    EXPECT_NE(dynamic_cast<CPFadeEffect*>(body.VertexEffects()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CPFlickEffect*>(body.VertexEffects()[1].get()), nullptr);
    EXPECT_FALSE(car->IsStatic());

    // Here fade has no argument and is refused. The draw mode follows from the key being there,
    // while IsStatic depends on an effect having been made, so the part is merged and still
    // static.
    const CPPtr<CPGameObject> refused = CarWith("vertexeffect = fade\n");
    EXPECT_EQ(Body(refused).GetDrawMode(), CPRenderable::kDrawMerged) << "every effect refused: merged, no chunk";
    EXPECT_EQ(Body(refused).Chunk(), nullptr);
    EXPECT_TRUE(refused->IsStatic());

    const CPPtr<CPGameObject> turret = car->FindChild("turret");
    EXPECT_EQ(Body(turret).GetDrawMode(), CPRenderable::kDrawAlone) << "a part without a section gets a chunk";
    // The chunk's name is the mesh file's name followed directly by the part's, which keeps equal
    // part names in different files apart.
    EXPECT_EQ(Body(turret).ChunkName(), "car.mshturret");
}

TEST_F(DescriptionPropertiesTest, APartOfMoreVerticesThanIndicesNameGetsItsChunk)
{
    SPTestMesh big = Triangle();
    big.vertices.resize(70000, big.vertices[0]);
    // A 16-bit index reaches from 0 to 65535, so of the 70000 vertices only the first 65536 can be
    // named. The second triangle uses the last of them, which a limit one too low would cut off.
    big.indices = {0, 1, 2, 65533, 65534, 65535};
    PutMesh("big.msh", MeshFile({PlainPart("hull", big)}));
    PutDescription("big.rdf", "mesh = big.msh\n");
    const CPPtr<CPGameObject> hull = Load("big.rdf", 20);
    ASSERT_TRUE(hull);
    CPRenderObject& body = Body(hull);
    EXPECT_EQ(body.GetDrawMode(), CPRenderable::kDrawAlone) << "drawn from its own chunk";
    ASSERT_NE(body.Chunk(), nullptr);
    EXPECT_EQ(body.Chunk()->vertexCount, 65536);
    EXPECT_EQ(body.Chunk()->triangleCount, 2);
}

TEST_F(DescriptionPropertiesTest, AnAnimatedPartWithoutEffectsIsDrawnFromItsFramesAndOneWithThemStaysMerged)
{
    PutMesh("walk.anm", MorphFile(MorphPart("beast", {}, {}, AnimationRecord(240, {Triangle()}), {},
                                            {MorphPart("head", {}, {}, AnimationRecord(240, {Triangle()}))})));
    // The model line gives the kind, then pairs of animation name and file. Only the head has a
    // section, and its vertexeffect key is what separates it from the root; its order is 20 + 3 =
    // 23.
    PutDescription("beast.rdf", "model = anim;walk,walk.anm\n[head]\nvertexeffect = fade 1\ntype = 3\n");
    const CPPtr<CPGameObject> beast = Load("beast.rdf");
    ASSERT_TRUE(beast);
    auto& body = *dynamic_cast<CPAnimatedObject*>(beast->Body().Get());
    EXPECT_EQ(body.GetDrawMode(), CPRenderable::kDrawAnimated);
    auto& head = *dynamic_cast<CPAnimatedObject*>(beast->FindChild("head")->Body().Get());
    EXPECT_EQ(head.GetDrawMode(), CPRenderable::kDrawMerged);
    EXPECT_TRUE(head.HasEffects());
    EXPECT_EQ(head.GetMaterial(), Material(23, "", {""}));
}

TEST_F(DescriptionPropertiesTest, PartAnimationsGoToEveryPartOfTheTreeThatATrackNames)
{
    // The identity equals its own transpose but a translation does not, so only this key shows
    // whether rows and columns were read the right way round.
    const SPMatrix lifted = MatrixTranslation(0, 0, 1);
    // The file and track names differ in case from the description and the parts, and "ghost"
    // matches no part; neither may stop the other tracks from being bound.
    PutPartAnimations("Swing.PAN", PartAnimationFile({{"Turret", {{1, MatrixIdentity()}, {1, lifted}}},
                                                      {"gun", {{0.5f, MatrixIdentity()}}},
                                                      {"ghost", {{1, MatrixIdentity()}}}}));
    // Two names share one file and a third names a file that does not exist, which is skipped
    // without harm to the others.
    const CPPtr<CPGameObject> car = CarWith("animation = idle,swing.pan;aim,swing.pan;lost,missing.pan\n");
    const CPPtr<CPGameObject> turret = car->FindChild("turret");
    const CPPtr<CPGameObject> gun = car->FindChild("gun");
    ASSERT_TRUE(turret->CurrentAnimation()) << "\"idle\" runs while the object is active";
    auto* track = dynamic_cast<CPPartAnimation*>(turret->CurrentAnimation().Get());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Owner(), turret.Get());
    EXPECT_TRUE(track->IsLooping());
    ASSERT_EQ(track->Keys().size(), 2u);
    EXPECT_EQ(track->Keys()[1], lifted) << "the key matrices come by columns";
    EXPECT_FLOAT_EQ(track->Durations()[0], 1.0f);
    EXPECT_TRUE(gun->CurrentAnimation());
    EXPECT_FALSE(car->CurrentAnimation()) << "no track names the car itself";
    EXPECT_FALSE(turret->IsStatic());
}

TEST_F(DescriptionPropertiesTest, APartAnimationFileThatDoesNotHoldTogetherAddsNothing)
{
    // Cutting off the last four bytes leaves a file whose beginning still reads well, yet nothing
    // of it may reach the table: a file is taken whole or not at all.
    const MeshBytes valid = PartAnimationFile({{"turret", {{1, MatrixIdentity()}, {1, MatrixIdentity()}}}});
    // Promises 0x10000000 keys, over 268 million, with no data after the count, so the count has
    // to be checked against the bytes left before memory is set aside for it.
    MeshBytes hugeKeys;
    hugeKeys.Int(1).String("turret").Int(0x10000000);
    // One track whose name claims a length of -5; the last case in the list claims -1 tracks.
    MeshBytes negativeName;
    negativeName.Int(1).Int(-5).Int(0);
    // The list holds copies of the strings, so the temporary MeshBytes of the last case may be
    // gone before the loop reaches it.
    for (const std::string& bytes : {valid.Bytes().substr(0, valid.Bytes().size() - 4), hugeKeys.Bytes(),
                                     negativeName.Bytes(), MeshBytes().Int(-1).Bytes()}) {
        SPPartAnimationTable table;
        TempWorkingFolder::PutFile("Data/Animations/broken.pan", bytes);
        Manager().LoadPartAnimations("broken.pan", table);
        EXPECT_TRUE(table.empty());
    }
    // The uncut file must load, or the empty tables above could come from a loader that refuses
    // everything.
    SPPartAnimationTable table;
    PutPartAnimations("good.pan", valid);
    Manager().LoadPartAnimations("good.pan", table);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
