// Scene A of the frame benchmark, drawn on the real OpenGL device (Mesa, offscreen) at a small
// size and checked by its pixels: the boxes are textured and lit by the frame's lights, and the
// sprites are blended over what lies behind them rather than painted over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../../bench/scene_a/SceneA.cpp"
#include "Core/GlobalTimer.h"
#include "RenderFixture.h"

using namespace Platform;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

int Channel(GfxColor colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
int Brightness(GfxColor colour) { return Channel(colour, 0) + Channel(colour, 8) + Channel(colour, 16); }
int Difference(GfxColor a, GfxColor b)
{
    int sum = 0;
    for (const int shift : {0, 8, 16})
        sum += std::abs(Channel(a, shift) - Channel(b, shift));
    return sum;
}

struct SPScreenPoint {
    int x = 0;
    int y = 0;
    float depth = 0;  // along the view
};

class SceneAPixelTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        CPConfig::screenWidth = kWidth;
        CPConfig::screenHeight = kHeight;
        GfxBackend::Install(nullptr);
        ASSERT_TRUE(SceneA::PrepareDataFolder(KESTRAVA_SOURCE_DIR "/demo/Data/Effects"));
        StartedRenderer();
        ASSERT_NE(m_renderer->GetDevice(), nullptr) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        m_savedFrame = CPGlobalTimer::FrameCount;
        m_scene = std::make_unique<SceneA>(*m_renderer);
    }
    void TearDown() override
    {
        m_scene.reset();
        CPGlobalTimer::FrameCount = m_savedFrame;
        RenderFixture::TearDown();
    }

    // Two frames of the boxes with or without the sprites and the lights, then the picture. The
    // first frame of a run draws no batched geometry; the second draws what it was given.
    std::vector<GfxColor> Draw(bool sprites, bool lights)
    {
        for (int frame = 0; frame < 2; ++frame) {
            m_scene->QueueBoxes();
            if (sprites)
                m_scene->QueueSprites();
            if (lights)
                m_scene->QueueLights();
            ++CPGlobalTimer::FrameCount;
            m_renderer->Update();
        }
        return Picture();
    }
    std::vector<GfxColor> Picture()
    {
        std::vector<GfxColor> picture(static_cast<std::size_t>(kWidth * kHeight));
        std::shared_ptr<GfxSurface> target;
        EXPECT_EQ(m_renderer->GetDevice()->GetRenderTarget(0, &target), HR_OK);
        GfxLockedRect locked;
        if (!target || Failed(target->LockRect(&locked, nullptr, GfxLock::ReadOnly)))
            return {};
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&picture[static_cast<std::size_t>(y * kWidth)],
                        static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch, kWidth * 4);
        target->UnlockRect();
        return picture;
    }
    static GfxColor At(const std::vector<GfxColor>& picture, const SPScreenPoint& point)
    {
        return picture.empty() ? 0 : picture[static_cast<std::size_t>(point.y * kWidth + point.x)];
    }

    SPScreenPoint Project(const SPVector3& world) const
    {
        const SPVector3 ndc = Vec3TransformCoord(world, m_scene->Camera().ViewProjection());
        return {static_cast<int>((ndc.x + 1) * 0.5f * kWidth), static_cast<int>((1 - ndc.y) * 0.5f * kHeight),
                Vec3TransformCoord(world, m_scene->Camera().View()).z};
    }
    // The middle of a box's top face on the screen.
    SPScreenPoint TopOf(int box) const { return Project(SceneA::BoxCentre(box) + SPVector3(0, 0, SceneA::kBoxEdge * 0.5f)); }
    // Half the side of a sprite on the screen, in pixels.
    float SpriteHalfSide(float depth) const
    {
        const float focal = kHeight * 0.5f / std::tan(m_scene->Camera().FieldOfView() * 0.5f);
        return SceneA::kSpriteSize * 0.5f * focal / depth;
    }
    // The centres of the sprites that no other sprite overlaps there.
    std::vector<SPScreenPoint> LoneSpriteCentres() const
    {
        std::vector<SPScreenPoint> centres;
        for (const auto& sprite : m_scene->Sprites())
            centres.push_back(Project(sprite->GetPosition()));
        std::vector<SPScreenPoint> lone;
        for (const SPScreenPoint& centre : centres) {
            bool covered = false;
            for (const SPScreenPoint& other : centres) {
                const float reach = SpriteHalfSide(other.depth) + 2;
                if (&other != &centre && std::abs(other.x - centre.x) <= reach && std::abs(other.y - centre.y) <= reach)
                    covered = true;
            }
            if (!covered && centre.x >= 0 && centre.x < kWidth && centre.y >= 0 && centre.y < kHeight)
                lone.push_back(centre);
        }
        return lone;
    }

    std::unique_ptr<SceneA> m_scene;

private:
    int m_savedFrame = 0;
};

TEST_F(SceneAPixelTest, BoxesAreTexturedAndBrighterWhereTheLightsReach)
{
    const std::vector<GfxColor> unlit = Draw(false, false);
    const std::vector<GfxColor> lit = Draw(false, true);
    ASSERT_FALSE(lit.empty());

    // The box nearest the middle point light, and one of the front row beyond every light's reach.
    const int underLamp = SceneA::kColumns * (SceneA::kRows / 2) + SceneA::kColumns / 2;
    const int outOfReach = SceneA::kColumns / 2 + 5;
    for (const int box : {underLamp, outOfReach}) {
        SCOPED_TRACE(box);
        const SPScreenPoint centre = TopOf(box);
        const GfxColor dark = At(unlit, centre);
        // Ambient light (0x78) on the checker (0x70 to 0xE8): not black, and darker than the
        // ambient alone would make an untextured box.
        for (const int shift : {0, 8, 16}) {
            EXPECT_GE(Channel(dark, shift), 0x28) << std::hex << dark;
            EXPECT_LE(Channel(dark, shift), 0x72) << std::hex << dark;
        }
        EXPECT_GT(Brightness(At(lit, centre)), Brightness(dark) + 20) << "the frame's lights brighten every box";
    }
    // The point light adds to the sun where it reaches.
    const SPScreenPoint near = TopOf(underLamp);
    const SPScreenPoint far = TopOf(outOfReach);
    EXPECT_GT(Brightness(At(lit, near)) - Brightness(At(unlit, near)),
              Brightness(At(lit, far)) - Brightness(At(unlit, far)) + 60);
}

TEST_F(SceneAPixelTest, SpritesAreBlendedOverWhatLiesBehind)
{
    const std::vector<GfxColor> litBehind = Draw(false, true);
    const std::vector<GfxColor> darkBehind = Draw(false, false);
    const std::vector<GfxColor> lit = Draw(true, true);
    const std::vector<GfxColor> dark = Draw(true, false);
    ASSERT_FALSE(dark.empty());

    // An unlit sprite over a background that the lights change: of a blend with alpha a, the
    // change shows through scaled by 1 - a; painted over, it would not show at all.
    SPScreenPoint best;
    int bestChange = 0;
    for (const SPScreenPoint& centre : LoneSpriteCentres()) {
        const bool drawn = Difference(At(dark, centre), At(darkBehind, centre)) > 15 &&
                           Difference(At(lit, centre), At(litBehind, centre)) > 15;
        const int change = Difference(At(litBehind, centre), At(darkBehind, centre));
        if (drawn && change > bestChange) {
            best = centre;
            bestChange = change;
        }
    }
    ASSERT_GT(bestChange, 60) << "no sprite over a lit box alone";
    const float through = 1.0f - static_cast<float>(SceneA::kSpriteColour >> 24) / 255.0f;
    for (const int shift : {0, 8, 16}) {
        const int behind = Channel(At(litBehind, best), shift) - Channel(At(darkBehind, best), shift);
        const int blended = Channel(At(lit, best), shift) - Channel(At(dark, best), shift);
        EXPECT_NEAR(blended, through * static_cast<float>(behind), 4) << "channel at bit " << shift;
    }
}

}  // namespace
