// Reading .int screens: the header lines, the items and their keywords, the geometry the
// windows and buttons are rebuilt into, the screen scaling, and files that are missing or short.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "InterfaceFixture.h"
#include "Render/PEffect.h"
#include "Render/RenderObject.h"

namespace {

// Writes small .int screens, loads them and compares the resulting objects with numbers worked out
// from the text. Most tests follow one path: PutScreen writes the file, LoadScreen reads it, and
// the checks look at the windows by name and at the vertices and indices of the screen's render
// object. Fonts and cursor files have to be in place, and the font manager loaded, before a screen
// that uses them is read. The last test does the same with the demo's own screens.
class InterfaceLoadTest : public InterfaceFixture {
protected:
    // Each drawn element takes four vertices in drawing order, so element n starts at index 4n.
    // The screen must have a render object, since the pointer is not checked.
    static const std::vector<SPVertex>& Quads(CPInterface& screen) { return screen.GetRenderObject()->Vertices(); }
};

TEST_F(InterfaceLoadTest, TheThirdLineSetsTheLightAndTheEffect)
{
    // The words count by position and exact case: "on" in the first field lights nothing, and
    // neither "On" nor "Smooth" is recognised. An empty line gives the same result as an unlit
    // one.
    const struct {
        const char* line;
        bool on;
        const char* effect;
    } cases[] = {
        {"any,on,0,0,1,0.5,0.5,0.5,smooth", true, "interface2.fx"},
        {"any,off,0,0,1,0.5,0.5,0.5,smooth", false, "interface2.fx"},
        {"on,lit,0,0,1,0.5,0.5,0.5", false, "interface.fx"},
        {"any,On,0,0,1,0.5,0.5,0.5,Smooth", false, "interface.fx"},
        {"", false, "interface.fx"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, light0 to light4.
        const std::string name = "light" + std::to_string(n++);
        PutScreen(name, Head(c.line));
        CPInterface& screen = LoadScreen(name);
        EXPECT_EQ(screen.LightOn(), c.on) << c.line;
        ASSERT_TRUE(screen.GetRenderObject()->GetMaterial()) << c.line;
        EXPECT_EQ(screen.GetRenderObject()->GetMaterial()->Effect()->Name(), c.effect) << c.line;
        if (c.on) {
            // Direction and colour come from the line, the colour serving both diffuse and
            // specular. Alpha, ambient and range have no field there, so the loader supplies them.
            const Platform::GfxLight& light = screen.Light();
            EXPECT_EQ(light.type, Platform::GfxLightType::Directional);
            EXPECT_FLOAT_EQ(light.direction.z, 1);
            EXPECT_FLOAT_EQ(light.diffuse.g, 0.5f);
            EXPECT_FLOAT_EQ(light.diffuse.a, 1);
            EXPECT_FLOAT_EQ(light.specular.b, 0.5f);
            EXPECT_FLOAT_EQ(light.ambient.r, 0);
            EXPECT_FLOAT_EQ(light.range, 10000);
        }
    }
}

TEST_F(InterfaceLoadTest, ItemsByKeywordInAnyCaseAndTheirNames)
{
    // A keyword must match as a whole word: "windows" is not one, so the item line after it is
    // dropped too.
    PutScreen("items", Head() +
                           "Window\nback 0,0,10,10,0,0,16,16\n"
                           "WINDOW\ncursor 0,0,10,10,0,0,16,16\n"
                           "windows\nnot_an_item 0,0,10,10,0,0,16,16\n"
                           "window\ntwin 20,0,10,10,0,0,16,16\n"
                           "BUTTON\nok 40,0,10,10,16,0,16,16\nok 40,0,12,12,32,0,16,16\nok 40,0,14,14,48,0,16,16\n"
                           "window\ntwin 60,0,10,10,0,0,16,16\n");
    CPInterface& screen = LoadScreen("items", 5);
    EXPECT_EQ(screen.Name(), "items");
    EXPECT_EQ(screen.GetKind(), CPGameObject::kStaticMesh);
    EXPECT_EQ(screen.GetScript(), script);
    // The material's order is 200 plus the base passed to LoadScreen, here 200 + 5.
    EXPECT_EQ(screen.GetRenderObject()->GetMaterial()->Order(), 205);
    EXPECT_EQ(screen.DrawingList().size(), 4u) << "back, twin, ok, twin; cursor and the unknown line dropped";
    EXPECT_FALSE(screen.FindWindow("cursor"));
    EXPECT_FALSE(screen.FindWindow("not_an_item"));
    ASSERT_TRUE(screen.FindWindow("twin"));
    EXPECT_FLOAT_EQ(screen.FindWindow("twin")->X(), 59.5f) << "the name finds the later twin";
    EXPECT_EQ(Quads(screen).size(), 16u) << "both twins are drawn";
    const CPPtr<CPWindow> ok = screen.FindWindow("ok");
    ASSERT_TRUE(dynamic_cast<CPButton*>(ok.Get()));
    // back has vertices 0 to 3, the first twin 4 to 7 and ok 8 to 11, so index 9 is ok's second
    // corner, on its right edge. The added 10 is the normal look's width; the other looks are 12
    // and 14 wide.
    EXPECT_FLOAT_EQ(Quads(screen)[9].position.x, 39.5f + 10) << "the normal look at the button's place";
    // 200 + 2147483600 would be 2147483800, past the largest 32-bit signed value, so the order is
    // clamped instead of wrapping to a negative one.
    EXPECT_EQ(LoadScreen("items", 2147483600).GetRenderObject()->GetMaterial()->Order(), 2147483647)
        << "orders beyond 32 bits stop at the top";
}

TEST_F(InterfaceLoadTest, HiddenWindowsLeaveNoGapInTheIndices)
{
    PutScreen("abc", Head() +
                         "window\nA 0,0,10,10,0,0,16,16,false\n"
                         "window\nB 20,0,10,10,0,0,16,16,true\n"
                         "window\nC 40,0,10,10,0,0,16,16\n");
    CPInterface& screen = LoadScreen("abc");
    // Each quad is two triangles, 0 1 2 and 0 2 3, and the next quad adds 4. Had the hidden A kept
    // its place, the indices would start at 4.
    EXPECT_EQ(screen.GetRenderObject()->Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_FLOAT_EQ(Quads(screen)[0].position.x, 19.5f) << "B first";
    EXPECT_EQ(screen.GetRenderObject()->WorldVertices().size(), 8u);
}

TEST_F(InterfaceLoadTest, WindowsAreScaledAndShiftedByHalfAPixelTextsTheOtherWay)
{
    // The size has to be set before loading, as the positions are already scaled when LoadScreen
    // returns.
    SetScreen(800, 600);
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, "A\t7\n")}});
    CPFontManager::Instance->Load();
    PutScreen("scaled", Head() + "window\nw 512,384,128,96,16,4,32,8\ntext\nlabel f,512,384,A\n");
    CPInterface& screen = LoadScreen("scaled");
    const CPWindow& w = *screen.FindWindow("w");
    // 512 * 800 / 1024 = 400 and 384 * 600 / 768 = 300, each less half a pixel. Width and height
    // are scaled by the same factors but not shifted.
    EXPECT_FLOAT_EQ(w.X(), 399.5f);
    EXPECT_FLOAT_EQ(w.Y(), 299.5f);
    EXPECT_FLOAT_EQ(w.Width(), 100);
    EXPECT_FLOAT_EQ(w.Height(), 75);
    const auto& v = w.GetVertices();
    // Texture coordinates are texels divided by the 64 x 16 sheet: 16 / 64 and 4 / 16 at the first
    // corner, 48 / 64 and 12 / 16 at the opposite one. Screen scaling does not touch them.
    EXPECT_FLOAT_EQ(v[0].tex0.x, 0.25f);
    EXPECT_FLOAT_EQ(v[0].tex0.y, 0.25f);
    EXPECT_FLOAT_EQ(v[2].tex0.x, 0.75f);
    EXPECT_FLOAT_EQ(v[2].tex0.y, 0.75f);
    const SPTextItem& label = screen.TextItems().at("label");
    EXPECT_FLOAT_EQ(label.x, 400.5f);
    EXPECT_FLOAT_EQ(label.y, 300.5f);
    const auto body = DynamicCast<CPRenderObject>(label.object->Body());
    // One glyph makes one quad; the check also guards the access to vertex 0 below.
    ASSERT_EQ(body->Vertices().size(), 4u);
    EXPECT_FLOAT_EQ(body->Vertices()[0].position.x, 400.5f);
    EXPECT_EQ(body->GetMaterial()->Order(), 201) << "texts lie on 201 whatever the base";
}

TEST_F(InterfaceLoadTest, ATurnedWindowTurnsAboutItsCentreButHitsUnturned)
{
    // The extra half in the layout cancels the half-pixel shift, so the window's place is exactly
    // (300, 200).
    PutScreen("turn", Head() + "window\narrow 300.5,200.5,100,20,0,0,16,16\n");
    CPInterface& screen = LoadScreen("turn");
    CPWindow& arrow = *screen.FindWindow("arrow");
    ASSERT_FLOAT_EQ(arrow.X(), 300);
    arrow.SetAngle(std::numbers::pi_v<float> / 2);
    screen.UpdateBuffers();
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // Taking the extremes makes the checks independent of which corner comes first after the turn.
    for (const SPVertex& v : Quads(screen)) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    // A quarter turn swaps the 100 x 20 extents. The tolerance is needed because pi / 2 is not
    // exact in a float.
    EXPECT_NEAR(right - left, 20, 1e-3);
    EXPECT_NEAR(bottom - top, 100, 1e-3);
    // The turned quad is centred on the window's place (300, 200), not on (350, 210), the middle
    // of the unturned rectangle.
    EXPECT_NEAR((left + right) / 2, 300, 1e-3);
    EXPECT_NEAR((top + bottom) / 2, 200, 1e-3);
    // (399, 219) is inside the unturned rectangle, 300 to 400 by 200 to 220. (305, 160) is inside
    // the drawn quad, 290 to 310 by 150 to 250, yet misses.
    EXPECT_TRUE(arrow.HitTest(399, 219));
    EXPECT_FALSE(arrow.HitTest(305, 160));
}

TEST_F(InterfaceLoadTest, CursorsTextsAndTheirChildren)
{
    PutDemoCursor();
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, "A\t7\nB\t7\n")}});
    CPFontManager::Instance->Load();
    PutScreen("kids", Head() +
                          "cursor\narrow cursor.rdf\n"
                          "cursor\nhand cursor.rdf\n"
                          "text\ntitle f,10,10,\"A, B\"\n"
                          "text\nempty f,10,40\n");
    CPInterface& screen = LoadScreen("kids", 3);
    const auto arrowBody = DynamicCast<CPRenderObject>(screen.Cursors().at("arrow")->Body());
    ASSERT_TRUE(arrowBody);
    // 209 is 3 + 206 + 0, so the part checked here has type 0.
    EXPECT_EQ(arrowBody->GetMaterial()->Order(), 209) << "cursor parts on base + 206 + their type";
    EXPECT_EQ(screen.CurrentCursorName(), "arrow");
    ASSERT_EQ(screen.Cursors().size(), 2u);
    EXPECT_EQ(screen.CurrentCursor(), screen.Cursors().at("arrow"));
    EXPECT_TRUE(screen.Cursors().at("arrow")->IsVisible());
    EXPECT_FALSE(screen.Cursors().at("hand")->IsVisible()) << "hidden until a script selects it";
    // The two cursors and the two texts, including the empty one, are children.
    EXPECT_EQ(screen.Children().size(), 4u);
    for (const CPPtr<CPGameObject>& child : screen.Children())
        EXPECT_FALSE(child->GetParent()) << "screen positions: no parent link";
    EXPECT_FALSE(screen.OwnChild("text"));
    const auto title = DynamicCast<CPRenderObject>(screen.TextItems().at("title").object->Body());
    // Four characters give 4 * 4 vertices. The comma and the blank have no row in the metrics
    // above but still get a quad each.
    EXPECT_EQ(title->Vertices().size(), 16u) << "A, comma, blank and B: the text keeps its comma";
    const auto empty = DynamicCast<CPRenderObject>(screen.TextItems().at("empty").object->Body());
    EXPECT_TRUE(empty->Vertices().empty()) << "a text line without a text shows nothing";
}

TEST_F(InterfaceLoadTest, MissingFilesAndShortLinesGiveEmptyScreensAndZeros)
{
    CPInterface& missing = LoadScreen("nowhere");
    EXPECT_EQ(missing.Name(), "nowhere");
    EXPECT_TRUE(missing.DrawingList().empty());
    EXPECT_FALSE(missing.GetScript());
    // A missing file still leaves a render object, but one without a material, so code using such
    // a screen must check for null.
    EXPECT_FALSE(missing.GetRenderObject()->GetMaterial());
    EXPECT_TRUE(Quads(missing).empty());
    // Activation and deactivation have to work without script, cursor or material.
    Activate(missing);
    EXPECT_TRUE(missing.IsInterfaceActive());
    missing.Deactivate();

    // The first three lines are the header, so items start at the fourth. The window line stops
    // after x and y, and the fields it lacks are read as zero.
    PutScreen("short", "unlisted\nsheet.tga\nlight\nwindow\nhalf 100,50\nbutton\n");
    CPInterface& screen = LoadScreen("short");
    EXPECT_FALSE(screen.GetScript()) << "a script that is not listed";
    const CPWindow& half = *screen.FindWindow("half");
    EXPECT_FLOAT_EQ(half.X(), 99.5f);
    EXPECT_FLOAT_EQ(half.Width(), 0);
    EXPECT_FLOAT_EQ(half.GetVertices()[2].tex0.x, 0) << "no texture size: no texture coordinates";
    ASSERT_TRUE(screen.FindWindow("")) << "the keyword on the last line gives an item of empty lines";
    // An empty position is 0, and the usual shift makes it -0.5.
    EXPECT_FLOAT_EQ(screen.FindWindow("")->X(), -0.5f);
}

}  // namespace

namespace {

TEST_F(InterfaceLoadTest, TheDemoScreensLoadWithTheirFontAndCursor)
{
    for (const char* file : {"Interface/menu1024.int", "Interface/shop1024.int", "Interface/options1024.int",
                             "Interface/saves1024.int", "Interface/scores1024.int", "Fonts/fonts.dat",
                             "Textures/interface.tga", "Textures/menu.tga", "Fonts/menu.fnt"})
        CopyDemoFile(file, "bin");
    // Cursor and fonts come before the loop because the screens use both while loading.
    PutDemoCursor();
    CPFontManager::Instance->Load();
    const struct {
        const char* name;
        std::size_t elements, texts;
        const char* button;
    } screensToLoad[] = {{"menu", 9, 9, "new_game"}, {"shop", 18, 22, "buy"}, {"options", 22, 21, "key1"},
                         {"saves", 16, 15, "slot13"}, {"scores", 4, 16, "new_game"}};
    for (const auto& s : screensToLoad) {
        // Clearing the log for each screen ties the final check to that screen's own loading.
        log.clear();
        CPInterface& screen = LoadScreen(s.name);
        EXPECT_EQ(screen.DrawingList().size(), s.elements) << s.name;
        EXPECT_EQ(screen.TextItems().size(), s.texts) << s.name;
        EXPECT_TRUE(dynamic_cast<CPButton*>(screen.FindWindow(s.button).Get())) << s.name;
        EXPECT_EQ(screen.CurrentCursorName(), "arrow") << s.name;
        // at() throws when the name is absent, so every listed screen must have a text called
        // "title".
        const auto title = DynamicCast<CPRenderObject>(screen.TextItems().at("title").object->Body());
        EXPECT_FALSE(title->Vertices().empty()) << s.name << ": the title is written in the demo font";
        EXPECT_TRUE(log.empty()) << s.name << ": " << (log.empty() ? "" : log.front());
    }
}

}  // namespace
