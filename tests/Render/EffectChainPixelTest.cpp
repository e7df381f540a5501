// Bodies with vertex effects filled straight into a write-only mapping of GL's storage (the batch's
// way) draw the same picture as when filled into the buffer's readable system copy. A mapping
// without the read bit gives back undefined bytes, which llvmpipe does not: there an effect of the
// test's own stands for them by filling the body's part of the mapping with noise whenever it is
// advanced, so a fill that reads back what it wrote draws the noise.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Core/FileReader.h"
#include "Core/GlobalTimer.h"
#include "DescriptionFixture.h"
#include "Render/AnimatedObject.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"

using namespace Platform;

namespace {

constexpr GfxColor kSheetRed = 0xFFFF0000u;
constexpr GfxColor kSheetGreen = 0xFF00FF00u;
constexpr GfxColor kChainClear = 0xFF202020u;
constexpr std::uint32_t kFrameBlack = 0xFF000000u;

// The texture, by the nearest texel, times the vertex colour.
const char* const kSheetEffect =
    "texture tex0;\n"
    "technique Main { pass P0 {\n"
    "    Lighting = false; ZEnable = false; CullMode = None; Texture[0] = <tex0>;\n"
    "    MinFilter[0] = Point; MagFilter[0] = Point;\n"
    "    ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;\n"
    "} }\n";

// Each time it is advanced, that is before its own change and after the effects before it wrote,
// fills the range it is aimed at with noise; it changes no vertex itself.
class MappingNoise final : public CPVertexEffect {
public:
    void Aim(SPVertex* target, int count)
    {
        m_target = target;
        m_count = count;
    }
    void Update(float) override
    {
        if (m_target != nullptr)
            std::memset(static_cast<void*>(m_target), 0xCD, static_cast<std::size_t>(m_count) * sizeof(SPVertex));
    }
    std::unique_ptr<CPVertexEffect> Clone() const override { return std::make_unique<MappingNoise>(*this); }

protected:
    void Change(SPVertex&) const override {}

private:
    SPVertex* m_target = nullptr;
    int m_count = 0;
};

// A quad of clip space from x0 to x1 over most of the height, the texture spread once over it.
std::vector<SPVertex> ClipQuad(float x0, float x1, std::uint32_t colour)
{
    std::vector<SPVertex> quad(4);
    const float corners[4][4] = {{x0, -0.8f, 0, 1}, {x1, -0.8f, 1, 1}, {x1, 0.8f, 1, 0}, {x0, 0.8f, 0, 0}};
    for (int c = 0; c < 4; ++c) {
        quad[c].position = {corners[c][0], corners[c][1], 0.5f};
        quad[c].diffuse = colour;
        quad[c].tex0 = {corners[c][2], corners[c][3]};
    }
    return quad;
}
const std::vector<std::uint16_t> kClipQuadIndices = {0, 1, 2, 0, 2, 3};
constexpr float kMeshLeft = -0.9f;
constexpr float kMeshRight = -0.1f;
// The point of the mesh at texture coordinate u.
float MeshX(float u) { return kMeshLeft + u * (kMeshRight - kMeshLeft); }

class EffectChainPixelTest : public DescriptionFixture {
protected:
    bool UsesOpenGL() const override { return true; }

    void SetUp() override
    {
        DescriptionFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        m_savedDelta = CPGlobalTimer::DeltaTime;
        m_savedTime = CPGlobalTimer::TotalTime;
        CPGlobalTimer::DeltaTime = 0;  // the effects stand still, so that every fill is the same
        CPGlobalTimer::TotalTime = 10;
        PutEffect("sheet.fx", kSheetEffect);
        PutTexture("sheet.tga", TgaImage(2, 1, {kSheetRed, kSheetGreen}));
        m_material = CPMaterialCache::Instance->GetMaterial(20, "sheet.fx", {"sheet.tga"});
        MakeMesh();
        MakeAnimatedBody();
        GfxDevice& device = *m_renderer->GetDevice();
        const std::uint32_t bytes = 8 * sizeof(SPVertex);
        ASSERT_EQ(device.CreateVertexBuffer(bytes, GfxUsage::Dynamic | GfxUsage::WriteOnly, kVertexFvf,
                                            GfxPool::Default, &m_inPlace),
                  HR_OK);
        ASSERT_EQ(device.CreateVertexBuffer(bytes, GfxUsage::Dynamic, kVertexFvf, GfxPool::Default, &m_copied), HR_OK);
        ASSERT_EQ(device.CreateIndexBuffer(12 * 2, GfxUsage::Dynamic | GfxUsage::WriteOnly, GfxFormat::Index16,
                                           GfxPool::Default, &m_indices),
                  HR_OK);
    }
    void TearDown() override
    {
        m_inPlace.reset();
        m_copied.reset();
        m_indices.reset();
        m_mesh = nullptr;
        m_animated = nullptr;
        m_material = nullptr;
        CPGlobalTimer::DeltaTime = m_savedDelta;
        CPGlobalTimer::TotalTime = m_savedTime;
        DescriptionFixture::TearDown();
    }

    // Left: a mesh whose texture is moved on by a quarter and then squeezed into the first half of
    // the sheet, so that u from 0 to 0.75 shows red (the other order, or none, only to 0.5).
    void MakeMesh()
    {
        m_mesh = MakeManaged<CPRenderObject>(nullptr);
        m_mesh->Vertices() = ClipQuad(kMeshLeft, kMeshRight, 0xFFFFFFFFu);
        m_mesh->WorldVertices() = m_mesh->Vertices();
        m_mesh->Indices() = kClipQuadIndices;
        auto moving = std::make_unique<CPMovingTexEffect>(0.0f, 0.0f);
        moving->SetOffsets(0.25f, 0.0f);
        m_mesh->AddVertexEffect(std::move(moving));
        m_mesh->AddVertexEffect(Noise(m_meshNoise));
        m_mesh->AddVertexEffect(std::make_unique<CPAnimTexEffect>(2, 1, 0.0f));
    }
    // Right: a merged animated body of one frame that the fade makes white, the whole sheet on it.
    void MakeAnimatedBody()
    {
        AnimationRecord(240, {{ClipQuad(0.1f, 0.9f, kFrameBlack), kClipQuadIndices}}).Save("frame.anm");
        CPFileReader reader("frame.anm", false);
        reader.Load();
        m_animated = MakeManaged<CPAnimatedObject>();
        m_animated->AddAnimation("stand", Animations().Get("stand", reader, 1, kFrameBlack));
        m_animated->AddVertexEffect(Noise(m_animatedNoise));
        m_animated->AddVertexEffect(std::make_unique<CPFadeEffect>(0.0f));
        ASSERT_EQ(m_animated->GetVertexCount(), 4);
    }
    static std::unique_ptr<CPVertexEffect> Noise(MappingNoise*& noise)
    {
        auto made = std::make_unique<MappingNoise>();
        noise = made.get();
        return made;
    }

    // Fills both bodies into the vertex buffer, the noise aimed at what they write when
    // `noisy`, draws them and returns the picture, top row first; empty when a lock failed.
    std::vector<GfxColor> FillAndDraw(GfxVertexBuffer& buffer, bool noisy)
    {
        void* vertexData = nullptr;
        void* indexData = nullptr;
        EXPECT_EQ(buffer.Lock(0, 0, &vertexData, GfxLock::Discard), HR_OK);
        EXPECT_EQ(m_indices->Lock(0, 0, &indexData, GfxLock::Discard), HR_OK);
        if (vertexData == nullptr || indexData == nullptr)
            return {};
        auto* vertices = static_cast<SPVertex*>(vertexData);
        auto* indices = static_cast<std::uint16_t*>(indexData);
        m_meshNoise->Aim(noisy ? vertices : nullptr, 4);
        m_animatedNoise->Aim(noisy ? vertices + 4 : nullptr, 4);
        EXPECT_TRUE(m_mesh->Fill(vertices, indices, 0));
        EXPECT_TRUE(m_animated->Fill(vertices + 4, indices + 6, 4));
        m_meshNoise->Aim(nullptr, 0);
        m_animatedNoise->Aim(nullptr, 0);
        buffer.Unlock();
        m_indices->Unlock();
        Draw(buffer);
        return Picture();
    }
    void Draw(GfxVertexBuffer& buffer)
    {
        GfxDevice& device = *m_renderer->GetDevice();
        for (const GfxTransform which : {GfxTransform::World, GfxTransform::View, GfxTransform::Projection})
            device.SetTransform(which, MatrixIdentity());
        device.BeginScene();
        device.Clear(GfxClear::Target, kChainClear, 1, 0);
        device.SetFVF(kVertexFvf);
        device.SetStreamSource(0, &buffer, 0, kVertexStride);
        device.SetIndices(m_indices.get());
        m_material->Effect()->SetTextures(*m_material->Textures());
        GfxEffect* effect = m_material->Effect()->Compiled();
        std::uint32_t passes = 0;
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->Begin(&passes, 0), HR_OK);
        for (std::uint32_t p = 0; p < passes; ++p) {
            ASSERT_EQ(effect->BeginPass(p), HR_OK);
            EXPECT_EQ(device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 8, 0, 4), HR_OK);
            effect->EndPass();
        }
        effect->End();
        device.EndScene();
    }
    std::vector<GfxColor> Picture()
    {
        std::shared_ptr<GfxSurface> target;
        EXPECT_EQ(m_renderer->GetDevice()->GetRenderTarget(0, &target), HR_OK);
        GfxLockedRect locked;
        EXPECT_EQ(target->LockRect(&locked, nullptr, GfxLock::ReadOnly), HR_OK);
        std::vector<GfxColor> picture(static_cast<std::size_t>(CPConfig::screenWidth * CPConfig::screenHeight));
        for (int y = 0; y < CPConfig::screenHeight; ++y)
            std::memcpy(&picture[static_cast<std::size_t>(y * CPConfig::screenWidth)],
                        static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch,
                        static_cast<std::size_t>(CPConfig::screenWidth) * sizeof(GfxColor));
        target->UnlockRect();
        return picture;
    }
    // The pixel under a point of clip space.
    static GfxColor At(const std::vector<GfxColor>& picture, float x, float y)
    {
        const int px = static_cast<int>((x + 1) * 0.5f * static_cast<float>(CPConfig::screenWidth));
        const int py = static_cast<int>((1 - y) * 0.5f * static_cast<float>(CPConfig::screenHeight));
        return picture[static_cast<std::size_t>(py * CPConfig::screenWidth + px)];
    }

    std::uint64_t LocksInPlace() const { return m_renderer->GetDevice()->Statistics().locksInPlace; }

    CPPtr<CPMaterial> m_material;
    CPPtr<CPRenderObject> m_mesh;
    CPPtr<CPAnimatedObject> m_animated;
    MappingNoise* m_meshNoise = nullptr;      // owned by the mesh
    MappingNoise* m_animatedNoise = nullptr;  // owned by the animated body
    std::shared_ptr<GfxVertexBuffer> m_inPlace;
    std::shared_ptr<GfxVertexBuffer> m_copied;
    std::shared_ptr<GfxIndexBuffer> m_indices;

private:
    float m_savedDelta = 0;
    double m_savedTime = 0;
};

TEST_F(EffectChainPixelTest, ChainsFilledIntoTheMappingDrawAsFromTheSystemCopy)
{
    const std::uint64_t before = LocksInPlace();
    const std::vector<GfxColor> copied = FillAndDraw(*m_copied, false);
    ASSERT_EQ(LocksInPlace(), before) << "the readable buffer was mapped in GL's storage";
    ASSERT_FALSE(copied.empty());
    EXPECT_TRUE(Near(At(copied, MeshX(0.2f), 0), kSheetRed));
    EXPECT_TRUE(Near(At(copied, MeshX(0.6f), 0), kSheetRed)) << "the mesh's effects ran in their order";
    EXPECT_TRUE(Near(At(copied, MeshX(0.9f), 0), kSheetGreen));
    EXPECT_TRUE(Near(At(copied, 0.3f, 0), kSheetRed)) << "the animated body through the fade";
    EXPECT_TRUE(Near(At(copied, 0.7f, 0), kSheetGreen));
    EXPECT_TRUE(Near(At(copied, 0, 0.95f), kChainClear));

    const std::vector<GfxColor> inPlace = FillAndDraw(*m_inPlace, true);
    ASSERT_EQ(LocksInPlace(), before + 1) << "the write-only buffer was not mapped in GL's storage";
    ASSERT_EQ(inPlace.size(), copied.size());
    int differing = 0;
    for (std::size_t i = 0; i < copied.size(); ++i) {
        if (!Near(inPlace[i], copied[i]) && differing++ == 0)
            ADD_FAILURE() << "first differing pixel (" << i % static_cast<std::size_t>(CPConfig::screenWidth)
                          << ", " << i / static_cast<std::size_t>(CPConfig::screenWidth) << "): " << std::hex
                          << inPlace[i] << " in place, " << copied[i] << " copied";
    }
    EXPECT_EQ(differing, 0) << "pixels that differ between the mapping and the system copy";
}

}  // namespace
