// A screen drawn on the real OpenGL device (Mesa, offscreen) at two screen widths and checked by
// its pixels where the layout puts them: a window with its half-pixel shift, a button under the
// mouse in its "over" look, and a line of Latin and Cyrillic text (code page 1251) in a font of
// coloured cells; then a line in the demo's own font, and the demo's main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "InterfaceFixture.h"
#include "Support/TgaBytes.h"

using namespace Platform;

namespace {

constexpr GfxColor kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kCyan = 0xFF00FFFFu;
constexpr GfxColor kMagenta = 0xFFFF00FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Cells of `side` pixels in a row of colours, `rows` cells high (transparent below the first).
std::string CellSheet(int side, int columns, int rows, const std::vector<std::uint32_t>& colours)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < side * rows; ++y)
        for (int x = 0; x < side * columns; ++x) {
            const std::size_t cell = static_cast<std::size_t>(x / side);
            pixels.push_back(y < side && cell < colours.size() ? colours[cell] : 0u);
        }
    return TgaBytes(side * columns, side * rows, pixels);
}

class InterfacePixelTest : public InterfaceFixture, public ::testing::WithParamInterface<int> {
protected:
    bool UsesOpenGL() const override { return true; }
    std::pair<int, int> StartScreen() const override { return {GetParam(), GetParam() * 3 / 4}; }

    void SetUp() override
    {
        InterfaceFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure()) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        PutDemoCursor();
        TempWorkingFolder::PutFile("Data/Textures/sheet.tga", CellSheet(16, 4, 1, {kWhite, kYellow, kCyan, kMagenta}));
        TempWorkingFolder::PutFile("Data/Textures/cells.tga", CellSheet(8, 16, 10, {kRed, kGreen, kBlue}));
        PutFonts("cells\t2\n", {{"cells", Metrics(128, 80, 8, 8, "A\t6\n\xC6\t6\nb\t6\n")}});
        CPFontManager::Instance->Load();
        m_savedFrame = CPGlobalTimer::FrameCount;
    }
    void TearDown() override
    {
        CPGlobalTimer::FrameCount = m_savedFrame;
        InterfaceFixture::TearDown();
    }

    // Layout to screen, as the Parts place windows and texts.
    static float ScreenX(float x) { return x * static_cast<float>(CPConfig::screenWidth) / 1024; }
    static float ScreenY(float y) { return y * static_cast<float>(CPConfig::screenHeight) / 768; }
    // The first pixel whose centre lies at or right of / below a quad's edge.
    static int FirstPixel(float edge) { return static_cast<int>(std::ceil(edge)); }

    // Two frames: the first queues, the second draws what was queued; then the back buffer.
    void Draw(CPInterface& screen)
    {
        for (int frame = 0; frame < 2; ++frame) {
            screen.Queue();
            ++CPGlobalTimer::FrameCount;
            renderer->Update();
        }
        std::shared_ptr<GfxSurface> target;
        ASSERT_EQ(renderer->GetDevice()->GetRenderTarget(0, &target), HR_OK);
        GfxLockedRect locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, GfxLock::ReadOnly), HR_OK);
        m_pitch = locked.pitch;
        const auto* bits = static_cast<const std::uint8_t*>(locked.bits);
        m_pixels.assign(bits, bits + static_cast<std::size_t>(locked.pitch) * CPConfig::screenHeight);
        target->UnlockRect();
    }
    GfxColor Pixel(int x, int y) const
    {
        GfxColor colour = 0;
        std::memcpy(&colour, m_pixels.data() + static_cast<std::size_t>(y) * m_pitch + static_cast<std::size_t>(x) * 4, 4);
        return colour;
    }
    ::testing::AssertionResult Near(int x, int y, GfxColor expected) const
    {
        const GfxColor actual = Pixel(x, y);
        for (const int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 3)
                return ::testing::AssertionFailure() << std::hex << "(" << std::dec << x << ", " << y << ") is 0x"
                                                     << std::hex << actual << ", not 0x" << expected;
        return ::testing::AssertionSuccess();
    }

    std::vector<std::uint8_t> m_pixels;
    int m_pitch = 0;
    int m_savedFrame = 0;
};

TEST_P(InterfacePixelTest, AWindowAButtonUnderTheMouseAndALineOfText)
{
    PutScreen("pixels", Head() +
                            "window\npanel 200,100,100,50,0,0,16,16\n"
                            "button\ngo 400,100,120,40,16,0,16,16\ngo 400,100,120,40,32,0,16,16\n"
                            "go 400,100,120,40,48,0,16,16\n"
                            "text\nline cells,100,300,A\xC6" "b\n"
                            "cursor\narrow cursor.rdf\n");
    CPInterface& screen = LoadScreen("pixels");
    Activate(screen);
    RouteInterfaceMouseMove(ScreenX(500), ScreenY(130));
    ASSERT_EQ(screen.HoverWindow(), screen.FindWindow("go"));
    Draw(screen);

    // The window: its left and top edges half a pixel before the layout place.
    const int left = FirstPixel(ScreenX(200) - 0.5f), top = FirstPixel(ScreenY(100) - 0.5f);
    const int right = FirstPixel(ScreenX(300) - 0.5f) - 1, bottom = FirstPixel(ScreenY(150) - 0.5f) - 1;
    EXPECT_TRUE(Near(left, top, kWhite));
    EXPECT_TRUE(Near(right, bottom, kWhite));
    EXPECT_TRUE(Near(left - 1, top + 5, kBlack));
    EXPECT_TRUE(Near(left + 5, top - 1, kBlack));
    EXPECT_TRUE(Near(right + 1, bottom, kBlack));

    // The button in its "over" look, away from the cursor's arrow at the mouse.
    const int buttonLeft = FirstPixel(ScreenX(400) - 0.5f), buttonTop = FirstPixel(ScreenY(100) - 0.5f);
    // Its first pixel's centre lies on the look's first texel's edge: any look's colour may show.
    EXPECT_FALSE(Near(buttonLeft, buttonTop, kBlack));
    EXPECT_TRUE(Near(buttonLeft + 1, buttonTop + 1, kCyan));
    EXPECT_TRUE(Near(buttonLeft + 20, buttonTop + 10, kCyan));
    EXPECT_TRUE(Near(buttonLeft - 1, buttonTop, kBlack));

    // The text: each glyph's quad is 8 layout pixels wide, the pen moves 6; glyph k shows alone
    // in the first 6 of its quad.
    const float x = ScreenX(100) + 0.5f, y = ScreenY(300) + 0.5f;
    const int row = static_cast<int>(std::lround(y + ScreenY(8) / 2));
    const GfxColor glyphs[3] = {kRed, kGreen, kBlue};
    for (int k = 0; k < 3; ++k) {
        const float start = x + ScreenX(6) * static_cast<float>(k);
        EXPECT_TRUE(Near(static_cast<int>(std::lround(start + ScreenX(6) / 2)), row, glyphs[k])) << "glyph " << k;
    }
    EXPECT_TRUE(Near(FirstPixel(x) - 1, row, kBlack)) << "nothing before the text";
    EXPECT_TRUE(Near(FirstPixel(x + ScreenX(12) + ScreenX(8)), row, kBlack)) << "nothing after it";
    EXPECT_TRUE(Near(FirstPixel(x) + 1, FirstPixel(y + ScreenY(8)) + 1, kBlack)) << "nothing below the line";
}

TEST_P(InterfacePixelTest, TheButtonShowsItsOtherLooks)
{
    PutScreen("looks", Head() +
                           "button\ngo 400,100,120,40,16,0,16,16\ngo 400,100,120,40,32,0,16,16\n"
                           "go 400,100,120,40,48,0,16,16\n"
                           "cursor\narrow cursor.rdf\n");
    CPInterface& screen = LoadScreen("looks");
    Activate(screen);
    const int buttonLeft = FirstPixel(ScreenX(400) - 0.5f), buttonTop = FirstPixel(ScreenY(100) - 0.5f);
    Draw(screen);
    EXPECT_TRUE(Near(buttonLeft + 2, buttonTop + 2, kYellow)) << "normal";
    RouteInterfaceMouseMove(ScreenX(500), ScreenY(130));
    RouteInterfaceMouseDown(0, ScreenX(500), ScreenY(130));
    Draw(screen);
    EXPECT_TRUE(Near(buttonLeft + 2, buttonTop + 2, kMagenta)) << "pressed";
}

TEST_P(InterfacePixelTest, TheDemoFontDrawsLatinAndCyrillicLetters)
{
    CopyDemoFile("Fonts/fonts.dat", "demo");
    CopyDemoFile("Fonts/menu.fnt", "bin");
    CopyDemoFile("Textures/menu.tga", "bin");
    CPFontManager::Instance->Load();
    PutScreen("demo", Head() + "text\nline menu,100,100,W\xC6\n");
    CPInterface& screen = LoadScreen("demo");
    Draw(screen);
    const SPFont& font = *CPFontManager::Instance->Find("menu");
    const float x = ScreenX(100) + 0.5f, y = ScreenY(100) + 0.5f;
    const float letters[2] = {x, x + ScreenX(font.advances['W'] - font.spacing)};
    const unsigned char characters[2] = {'W', 0xC6};
    for (int k = 0; k < 2; ++k) {
        int lit = 0;
        const float width = ScreenX(font.advances[characters[k]] - font.spacing);
        for (int py = FirstPixel(y); py < FirstPixel(y + ScreenY(font.cellHeight)); ++py)
            for (int px = FirstPixel(letters[k]); px < FirstPixel(letters[k] + width); ++px)
                lit += (Pixel(px, py) & 0xFF) > 128 ? 1 : 0;
        EXPECT_GT(lit, 15) << "letter " << k;
    }
    EXPECT_TRUE(Near(FirstPixel(x) - 2, FirstPixel(y) + 8, kBlack));
}

TEST_P(InterfacePixelTest, TheDemoMainMenuShowsItsPanelAndButtons)
{
    for (const char* file : {"Interface/menu1024.int", "Fonts/fonts.dat"})
        CopyDemoFile(file, "demo");
    for (const char* file : {"Textures/interface.tga", "Textures/menu.tga", "Fonts/menu.fnt"})
        CopyDemoFile(file, "bin");
    CPFontManager::Instance->Load();
    CPInterface& screen = LoadScreen("menu");
    Draw(screen);
    const auto inside = [this](float x, float y) { return !Near(FirstPixel(ScreenX(x)), FirstPixel(ScreenY(y)), kBlack); };
    EXPECT_TRUE(inside(330, 300)) << "the panel";
    for (const float top : {276.0f, 336.0f, 396.0f, 456.0f, 516.0f})
        EXPECT_TRUE(inside(418, top + 34)) << "the button at " << top;
    EXPECT_FALSE(inside(300, 300)) << "left of the panel";
    EXPECT_FALSE(inside(500, 600)) << "below the panel";
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, InterfacePixelTest, ::testing::Values(1024, 800));

}  // namespace
