// Render objects and sprites: what Fill writes into the batch (world vertices, effects, rebased
// indices, camera-facing quads), when it writes nothing, and what copies share.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Render/Camera.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "RenderFixture.h"
#include "Scene/GameObject.h"

namespace {

// Differs from every index the tests expect, so finding it in a slot means that Fill did not write
// there.
constexpr std::uint16_t kUntouchedIndex = 0xBEEF;

// The normal lies along x so that a turn about z visibly moves it to y. The colour and texture
// coordinates are neither zero nor white, so a change made by an effect stands out.
SPVertex Vertex(float x, float y, float z)
{
    SPVertex vertex;
    vertex.position = {x, y, z};
    vertex.normal = {1, 0, 0};
    vertex.diffuse = 0xFF336699u;
    vertex.tex0 = {0.25f, 0.75f};
    return vertex;
}

// Destination arrays with a recognisable filling, to see what a Fill wrote.
struct Destination {
    Destination()
    {
        // The bytes are set one by one, padding included, which is what makes the memcmp in
        // Untouched dependable. The cast states that overwriting a class type as raw memory is
        // intended.
        std::memset(static_cast<void*>(vertices.data()), 0xCD, sizeof(vertices));
        indices.fill(kUntouchedIndex);
    }
    bool Untouched() const
    {
        // A second, freshly filled destination serves as the reference, so the filling is defined
        // only in the constructor.
        Destination fresh;
        return std::memcmp(vertices.data(), fresh.vertices.data(), sizeof(vertices)) == 0 && indices == fresh.indices;
    }
    // Room for more than the largest body here, a sprite with 4 vertices and 6 indices. A Fill
    // that writes a little too much stays inside the arrays and can be noticed.
    std::array<SPVertex, 8> vertices;
    std::array<std::uint16_t, 12> indices;
};

class RenderObjectTest : public ::testing::Test {
protected:
    // The handles local to a test body are gone by the time this runs, so the objects they held
    // can be collected before the next test.
    void TearDown() override { CPManagedObject::CollectGarbage(); }

    // A static-mesh object with a triangle body whose world vertices are the model's.
    CPPtr<CPRenderObject> TriangleBody(CPGameObject* owner)
    {
        CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(owner);
        body->Vertices() = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
        // Fill refuses a body with fewer world vertices than model vertices, so the two arrays
        // must start out equally long.
        body->WorldVertices() = body->Vertices();
        body->Indices() = {0, 1, 2};
        // With an owner the link has to go both ways: the body was built with the owner's pointer,
        // and the owner must hold the body for its transform to reach it.
        if (owner != nullptr) {
            owner->SetKind(CPGameObject::kStaticMesh);
            owner->SetBody(body);
        }
        return body;
    }
};

TEST_F(RenderObjectTest, MergedObjectTransformsOnlyInTheFirstFillAfterItsOwnerMoved)
{
    CPPtr<CPGameObject> owner = MakeManaged<CPGameObject>("box");
    CPPtr<CPRenderObject> body = TriangleBody(owner.Get());
    owner->SetPosition({10, 0, 0});
    // SetPosition is followed by UpdateTransform, after which the owner reports a changed
    // transform. That report is what makes the next Fill transform the vertices, and the Fill
    // clears it again.
    owner->UpdateTransform();
    ASSERT_TRUE(owner->TransformChanged());
    EXPECT_EQ(body->WorldMatrix(), owner->WorldMatrix());

    Destination first;
    ASSERT_TRUE(body->Fill(first.vertices.data(), first.indices.data(), 0));
    EXPECT_FALSE(owner->TransformChanged());
    // Model vertex 1 is at x = 1 and the owner at x = 10, hence 11.
    EXPECT_EQ(first.vertices[1].position, SPVector3(11, 0, 0));

    // The model changes, but the owner did not move: the world copy is written as it was.
    body->Vertices()[1].position = {2, 0, 0};
    Destination second;
    ASSERT_TRUE(body->Fill(second.vertices.data(), second.indices.data(), 0));
    // A fresh transform would give 2 + 10 = 12; the 11 shows that the stored world copy was used.
    // Code that edits model vertices cannot rely on Fill to pick the change up while the owner
    // stands still.
    EXPECT_EQ(second.vertices[1].position, SPVector3(11, 0, 0));

    // A quarter turn about z and a new position: positions and normals follow, colours stay.
    owner->SetRotation(QuaternionRotationAxis({0, 0, 1}, kPi / 2));
    owner->SetPosition({20, 0, 0});
    owner->UpdateTransform();
    Destination moved;
    ASSERT_TRUE(body->Fill(moved.vertices.data(), moved.indices.data(), 0));
    // The model vertex is now (2, 0, 0). The quarter turn takes it to (0, 2, 0) and the new
    // position to (20, 2, 0).
    EXPECT_NEAR(moved.vertices[1].position.x, 20.0f, 1e-5f);
    EXPECT_NEAR(moved.vertices[1].position.y, 2.0f, 1e-5f);
    // The normal is turned but not moved: (1, 0, 0) becomes (0, 1, 0), with no trace of the 20.
    EXPECT_NEAR(moved.vertices[1].normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.vertices[1].normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(moved.vertices[1].diffuse, 0xFF336699u);
}

TEST_F(RenderObjectTest, WithoutOwnerTheWorldVerticesAreWrittenAsTheyAre)
{
    CPPtr<CPRenderObject> body = TriangleBody(nullptr);
    // Only the world copy is changed; the model vertex stays at (0, 1, 0), so the result tells
    // which array was read.
    body->WorldVertices()[2].position = {5, 6, 7};
    Destination out;
    ASSERT_TRUE(body->Fill(out.vertices.data(), out.indices.data(), 0));
    EXPECT_EQ(out.vertices[2].position, SPVector3(5, 6, 7));
}

TEST_F(RenderObjectTest, IndicesAreRebasedInSixteenBits)
{
    // The sum wraps instead of being clamped or refused: 65530 + 10 = 65540, and less 65536 that
    // leaves 4.
    const struct {
        std::uint16_t base, index, written;
    } cases[] = {{0, 2, 2}, {100, 2, 102}, {65530, 10, 4}};
    for (const auto& c : cases) {
        CPPtr<CPRenderObject> body = TriangleBody(nullptr);
        body->Indices() = {0, 1, c.index};
        Destination out;
        ASSERT_TRUE(body->Fill(out.vertices.data(), out.indices.data(), c.base));
        EXPECT_EQ(out.indices[2], c.written) << "base " << c.base << ", index " << c.index;
        // The triangle has three indices, so the fourth slot must keep its filling.
        EXPECT_EQ(out.indices[3], kUntouchedIndex);
    }
}

TEST_F(RenderObjectTest, WritesNothingWhenItCannotWriteWhatTheBatchMadeRoomFor)
{
    struct Case {
        const char* what;
        int drawMode;
        std::size_t worldVertices;
    };
    // The last two cases keep all three model vertices and shorten only the world array, to
    // nothing and to two.
    const Case cases[] = {
        {"drawn alone", CPRenderable::kDrawAlone, 3},
        {"frame-animated", CPRenderable::kDrawAnimated, 3},
        {"no world vertices", CPRenderable::kDrawMerged, 0},
        {"fewer world vertices than vertices", CPRenderable::kDrawMerged, 2},
    };
    for (const Case& c : cases) {
        CPPtr<CPRenderObject> body = TriangleBody(nullptr);
        body->SetDrawMode(c.drawMode);
        body->WorldVertices().resize(c.worldVertices);
        Destination out;
        EXPECT_FALSE(body->Fill(out.vertices.data(), out.indices.data(), 0)) << c.what;
        // Returning false is not enough: a body that gives up halfway would already have written
        // some of its vertices or indices.
        EXPECT_TRUE(out.Untouched()) << c.what;
    }
}

TEST_F(RenderObjectTest, TheFirstEffectReadsTheWorldVerticesAndTheOthersWorkInPlace)
{
    // With no time passing the effects do not advance, so the results depend only on the values
    // set here.
    CPGlobalTimer::DeltaTime = 0;
    CPPtr<CPRenderObject> body = TriangleBody(nullptr);
    body->AddVertexEffect(std::make_unique<CPFadeEffect>(0.0f));
    auto moving = std::make_unique<CPMovingTexEffect>(0.0f, 0.0f);
    // The offsets are set while the pointer is still held here; the next line hands the effect
    // over to the body.
    moving->SetOffsets(0.5f, 0.0f);
    body->AddVertexEffect(std::move(moving));
    ASSERT_TRUE(body->HasEffects());

    Destination out;
    ASSERT_TRUE(body->Fill(out.vertices.data(), out.indices.data(), 0));
    // The fade effect runs first and turns the colour white. It is still white after the second
    // effect, which must therefore have worked on the destination; reading the world vertices
    // again would have brought 0xFF336699 back.
    EXPECT_EQ(out.vertices[0].diffuse, 0xFFFFFFFFu);
    // 0.25 from the vertex plus the offset of 0.5.
    EXPECT_FLOAT_EQ(out.vertices[0].tex0.x, 0.75f);
    // The source keeps its values, so effects do not pile up from one Fill to the next.
    EXPECT_EQ(body->WorldVertices()[0].diffuse, 0xFF336699u);
    EXPECT_FLOAT_EQ(body->WorldVertices()[0].tex0.x, 0.25f);
}

TEST_F(RenderObjectTest, CopyOfAMergedObjectHasItsOwnArraysAndEffectClones)
{
    CPPtr<CPGameObject> owner = MakeManaged<CPGameObject>("box");
    CPPtr<CPRenderObject> original = TriangleBody(owner.Get());
    original->AddVertexEffect(std::make_unique<CPFadeEffect>(3.0f));
    CPPtr<CPRenderObject> copy = MakeManaged<CPRenderObject>(nullptr);
    copy->CopyFrom(original);

    // The copy was made without an owner and takes over the original's. The owner itself is not
    // told, and its body is still the original.
    EXPECT_EQ(copy->Owner(), owner.Get());
    EXPECT_EQ(copy->GetDrawMode(), CPRenderable::kDrawMerged);
    copy->Vertices()[0].position = {9, 9, 9};
    EXPECT_EQ(original->Vertices()[0].position, SPVector3(0, 0, 0));
    ASSERT_EQ(copy->VertexEffects().size(), 1u);
    // Two bodies holding one effect would share its state, so the copy needs an object of its own
    // with the same speed.
    EXPECT_NE(copy->VertexEffects()[0].get(), original->VertexEffects()[0].get());
    EXPECT_FLOAT_EQ(dynamic_cast<CPFadeEffect&>(*copy->VertexEffects()[0]).Speed(), 3.0f);
    EXPECT_EQ(copy->Chunk(), nullptr);
}

// Creating a chunk needs a started renderer, so this test uses the renderer's fixture instead of
// the plain one above.
class RenderObjectCopyTest : public RenderFixture {};

TEST_F(RenderObjectCopyTest, CopyOfADrawnAloneObjectSharesItsChunk)
{
    // The returned reference is not needed, because the renderer is reached through
    // CPRender::Instance below.
    StartedRenderer();
    CPPtr<CPRenderObject> original = MakeManaged<CPRenderObject>(nullptr);
    original->Vertices() = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    original->Indices() = {0, 1, 2};
    original->SetDrawMode(CPRenderable::kDrawAlone);
    SPRenderChunk* chunk = CPRender::Instance->CreateRenderBlock("Crate_Part", original->Vertices().data(), 3,
                                                                  original->Indices().data(), 3);
    ASSERT_NE(chunk, nullptr);
    original->SetChunk("Crate_Part", chunk);

    CPPtr<CPRenderObject> copy = MakeManaged<CPRenderObject>(nullptr);
    copy->CopyFrom(original);
    // The same pointer, not an equal chunk: unlike the arrays of a merged object, the chunk is not
    // duplicated.
    EXPECT_EQ(copy->Chunk(), chunk);
    EXPECT_EQ(copy->DrawChunk(), chunk);
    EXPECT_EQ(copy->ChunkName(), "Crate_Part");
}

// ---------------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------------
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The camera looks along +z with y up, so its view plane is parallel to the world's x and
        // y axes. Corner offsets can then be added straight to the owner's x and y.
        m_camera = MakeManaged<CPPerspectiveCamera>();
        m_camera->SetEye({0, 0, -10});
        m_camera->SetLookAt({0, 0, 0});
        m_camera->SetUp({0, 1, 0});
        m_camera->SetFieldOfView(1.0f);
        m_camera->SetClipDistances(1, 100);
        m_camera->Update();
        // The global is a plain pointer; m_camera is what keeps the camera alive.
        g_CurrentCamera = m_camera.Get();
        m_owner = MakeManaged<CPGameObject>("spark");
        m_owner->SetKind(CPGameObject::kSprite);
        m_owner->SetPosition({5, 6, 7});
        m_owner->UpdateTransform();
    }
    void TearDown() override
    {
        // The global is cleared before the camera is released, so it never points at a collected
        // object. Collection comes last, once both handles are empty.
        g_CurrentCamera = nullptr;
        m_camera = nullptr;
        m_owner = nullptr;
        CPManagedObject::CollectGarbage();
    }

    CPPtr<CPPerspectiveCamera> m_camera;
    CPPtr<CPGameObject> m_owner;
};

TEST_F(SpriteTest, FacesTheCameraAroundItsOwnerAndTurnsByItsAngle)
{
    CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(1.0f);
    sprite->SetOwner(m_owner);
    sprite->SetColour(0x80FF0000u);
    sprite->SetTextureRect(0.0f, 0.5f, 0.5f, 1.0f);

    // A size of 1 puts the corners 1 away from the centre on each axis, so the quad is 2 wide. A
    // quarter turn sends (x, y) to (-y, x), which moves each corner to the place of the next: (-1,
    // -1) goes to (1, -1).
    const struct {
        float angle;
        std::array<SPVector2, 4> corners;  // offsets from the owner in the camera's view plane
    } cases[] = {
        {0.0f, {SPVector2(-1, -1), SPVector2(1, -1), SPVector2(1, 1), SPVector2(-1, 1)}},
        {kPi / 2, {SPVector2(1, -1), SPVector2(1, 1), SPVector2(-1, 1), SPVector2(-1, -1)}},
    };
    for (const auto& c : cases) {
        sprite->SetAngle(c.angle);
        Destination out;
        ASSERT_TRUE(sprite->Fill(out.vertices.data(), out.indices.data(), 7));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out.vertices[i].position.x, 5 + c.corners[i].x, 1e-5f) << "angle " << c.angle << " corner " << i;
            EXPECT_NEAR(out.vertices[i].position.y, 6 + c.corners[i].y, 1e-5f) << "angle " << c.angle << " corner " << i;
            // The owner is well off the camera's axis, yet all corners keep its z. The quad is
            // parallel to the view plane and is not tilted towards the eye.
            EXPECT_NEAR(out.vertices[i].position.z, 7, 1e-5f);
            EXPECT_EQ(out.vertices[i].diffuse, 0x80FF0000u);
        }
        // The texture stays with the corners whatever the angle.
        EXPECT_FLOAT_EQ(out.vertices[0].tex0.x, 0.0f);
        EXPECT_FLOAT_EQ(out.vertices[0].tex0.y, 0.5f);
        EXPECT_FLOAT_EQ(out.vertices[2].tex0.x, 0.5f);
        EXPECT_FLOAT_EQ(out.vertices[2].tex0.y, 1.0f);
        // Two triangles, 0 2 1 and 0 3 2, each index raised by the base of 7.
        const std::array<std::uint16_t, 6> quad{7, 9, 8, 7, 10, 9};
        EXPECT_TRUE(std::equal(quad.begin(), quad.end(), out.indices.begin()));
        EXPECT_EQ(out.indices[6], kUntouchedIndex);
    }
}

TEST_F(SpriteTest, IsAlwaysMergedAndNeedsAnOwnerAndACamera)
{
    CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(2.0f);
    sprite->SetDrawMode(CPRenderable::kDrawAlone);
    EXPECT_EQ(sprite->GetDrawMode(), CPRenderable::kDrawMerged);
    EXPECT_EQ(sprite->GetVertexCount(), 4);
    EXPECT_EQ(sprite->GetIndexCount(), 6);

    Destination ownerless;
    EXPECT_FALSE(sprite->Fill(ownerless.vertices.data(), ownerless.indices.data(), 0));
    EXPECT_TRUE(ownerless.Untouched());

    sprite->SetOwner(m_owner);
    // The sprite has its owner by now, so the camera is the only thing lacking. TearDown clears
    // the global anyway, so it need not be put back.
    g_CurrentCamera = nullptr;
    Destination cameraless;
    EXPECT_FALSE(sprite->Fill(cameraless.vertices.data(), cameraless.indices.data(), 0));
    EXPECT_TRUE(cameraless.Untouched());
}

TEST_F(SpriteTest, TheOwnersTransformReachesOnlyMeshBodies)
{
    CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(1.0f);
    m_owner->SetBody(sprite);
    m_owner->SetPosition({1, 2, 3});
    m_owner->UpdateTransform();
    // A mesh body's matrix equals its owner's, but a sprite's stays the identity, as Fill takes
    // the owner's position itself.
    EXPECT_EQ(sprite->WorldMatrix(), MatrixIdentity());
}

}  // namespace
