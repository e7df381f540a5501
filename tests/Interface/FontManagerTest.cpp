// Bitmap fonts: fonts.dat and the .fnt metrics, their wrong headers and missing files, and the
// glyph quads a string is written as, at two screen widths.
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "Render/RenderObject.h"

namespace {

// "ошибка" ("error") in code page 1251, as the font manager logs a broken .fnt.
const std::string kError = "\xEE\xF8\xE8\xE1\xEA\xE0";

// 18 glyph lines: A to Q and "space"; the 18th (row 1, column 1) is Ж in code page 1251.
std::string EighteenGlyphs()
{
    // The letters A to P take indices 0 to 15, the whole of row 0. The space gets index 16 and
    // byte 0xC6 index 17, which is 17 / 16 = row 1 and 17 % 16 = column 1.
    std::string glyphs;
    for (char c = 'A'; c < 'A' + 16; ++c)
        glyphs += std::string(1, c) + "\t7\n";
    return glyphs + "space\t4\n\xC6\t10\n";
}

class FontManagerTest : public InterfaceFixture {
protected:
    CPFontManager& Fonts() { return *CPFontManager::Instance; }

    // A text object as the interface makes them.
    static CPPtr<CPGameObject> TextObject()
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("text");
        // The kind matters: SetText gives back no body for a sprite, even if the object has one.
        object->SetKind(CPGameObject::kStaticMesh);
        object->SetBody(MakeManaged<CPRenderObject>(object.Get()));
        return object;
    }
};

TEST_F(FontManagerTest, FontsDatFieldsGiveSpacingOrderAndCorrection)
{
    const std::string metrics = Metrics(256, 256, 16, 16, EighteenGlyphs());
    // A missing field and an empty one differ: plain has no spacing field and gets 2, while the
    // empty field of zero gives 0. The order is added to 201, so 4 gives 205.
    PutFonts("plain\nwide\t3\t4\t16\nzero\t\t1\nhuge\t2\t2147483647\t2147483647\n",
             {{"plain", metrics}, {"wide", metrics}, {"zero", metrics}, {"huge", metrics}});
    Fonts().Load();
    const struct {
        const char* name;
        // The values in column 1 are one cell width over the texture width: 16 / 256 = 0.0625, and
        // with the correction of 16, 32 / 256 = 0.125. For huge, both sums would overflow an int
        // and stop at 2147483647 instead; as a float divided by 256 that is 8388608.
        float spacing;
        int order;
        float left;  // of the glyph in row 1, column 1
    } cases[] = {{"plain", 2, 201, 0.0625f},
                 {"wide", 3, 205, 0.125f},
                 {"zero", 0, 202, 0.0625f},
                 {"huge", 2, 2147483647, 8388608.0f}};  // the order and the cell width kept within range
    for (const auto& c : cases) {
        const SPFont* font = Fonts().Find(c.name);
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_FLOAT_EQ(font->spacing, c.spacing) << c.name;
        ASSERT_TRUE(font->material) << c.name;
        EXPECT_EQ(font->material->Order(), c.order) << c.name;
        EXPECT_FLOAT_EQ(font->glyphs[0xC6].left, c.left) << c.name;
        // The correction widens the cell only; its height is 16 for all four fonts.
        EXPECT_FLOAT_EQ(font->cellHeight, 16) << c.name;
    }
}

TEST_F(FontManagerTest, GlyphLinesFillTheGridRowByRow)
{
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, EighteenGlyphs())}});
    Fonts().Load();
    const SPFont& font = *Fonts().Find("f");
    const SPFont::SPGlyph& zhe = font.glyphs[0xC6];
    EXPECT_FLOAT_EQ(zhe.left, 0.0625f);
    EXPECT_FLOAT_EQ(zhe.top, 0.0625f);
    EXPECT_FLOAT_EQ(zhe.bottom, 0.125f);
    // The width 10 from the file plus the default spacing 2 gives 12, the same number as the
    // advance below. This edge is divided by 258, whereas left is a fraction of 256.
    EXPECT_FLOAT_EQ(zhe.right, 0.0625f + 12.0f / 258.0f);
    EXPECT_FLOAT_EQ(font.advances[0xC6], 12);
    EXPECT_FLOAT_EQ(font.advances[' '], 6) << "the word space defines the blank";
    EXPECT_FLOAT_EQ(font.glyphs['B'].left, 0.0625f);
    EXPECT_FLOAT_EQ(font.advances['z'], 0) << "a character without a line stays undefined";
}

TEST_F(FontManagerTest, ExtraGlyphLinesAndQuotesAreOrdinary)
{
    std::string glyphs;
    for (int k = 0; k < 160; ++k)
        glyphs += "a\t1\n";
    glyphs += "b\t5\n";  // the 161st line is not read
    // The quote line comes first, so the 160 lines that are read are the quote and 159 lines of
    // "a". The last of them has index 159, and 159 / 16 = row 9, hence the top of 9 / 16 below.
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, "\"\t3\n" + glyphs)}});
    Fonts().Load();
    const SPFont& font = *Fonts().Find("f");
    // Width 3 plus spacing 2: the quote is taken as a character, not as the start of quoted text.
    EXPECT_FLOAT_EQ(font.advances['"'], 5);
    EXPECT_FLOAT_EQ(font.advances['b'], 0);
    EXPECT_FLOAT_EQ(font.glyphs['a'].top, 9.0f / 16.0f) << "the last line of a character wins";
}

TEST_F(FontManagerTest, AWrongHeaderEndsTheLoadingAndAMissingFileIsSkipped)
{
    const std::string good = Metrics(256, 256, 16, 16, "A\t7\n");
    const struct {
        const char* what;
        std::string badMetrics;
    } cases[] = {
        {"third word", "width\t256\nheight\t256\ny\t16\ny\t16\nA\t7\n"},
        {"short header", "width\t256\nheight\t256\n"},
    };
    for (const auto& c : cases) {
        // A fresh manager for each case, since "first" loaded in the pass before would still be
        // found. The constructor sets Instance, so the result of new is not kept.
        delete CPFontManager::Instance;
        new CPFontManager;
        log.clear();
        // "missing" is listed but gets no .fnt file, while "last" has good metrics; if "last" is
        // not found, the cause can only be the header before it.
        PutFonts("first\nmissing\nbad\nlast\n", {{"first", good}, {"bad", c.badMetrics}, {"last", good}});
        Fonts().Load();
        EXPECT_NE(Fonts().Find("first"), nullptr) << c.what;
        EXPECT_EQ(Fonts().Find("missing"), nullptr) << c.what;
        EXPECT_EQ(Fonts().Find("bad"), nullptr) << c.what;
        EXPECT_EQ(Fonts().Find("last"), nullptr) << c.what << ": fonts after a wrong header are not read";
        EXPECT_TRUE(Logged("Data\\Fonts\\bad.fnt - " + kError + "!\n")) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what << ": the missing file says nothing";
    }
}

TEST_F(FontManagerTest, AFontWithoutTextureSizeIsSkippedAndTheListGoesOn)
{
    const std::string good = Metrics(256, 256, 16, 16, "A\t7\n");
    // Glyph edges are fractions of the texture size, so a zero in either direction leaves nothing
    // to divide by. Unlike a wrong header, this drops one font and the list goes on.
    PutFonts("first\nnarrow\nflat\nlast\n", {{"first", good},
                                              {"narrow", Metrics(0, 256, 16, 16, "A\t7\n")},
                                              {"flat", Metrics(256, 0, 16, 16, "A\t7\n")},
                                              {"last", good}});
    Fonts().Load();
    EXPECT_NE(Fonts().Find("first"), nullptr);
    EXPECT_EQ(Fonts().Find("narrow"), nullptr);
    EXPECT_EQ(Fonts().Find("flat"), nullptr);
    EXPECT_NE(Fonts().Find("last"), nullptr) << "only the broken fonts are left out";
    EXPECT_TRUE(Logged("Data\\Fonts\\narrow.fnt - " + kError + "!\n"));
    EXPECT_TRUE(Logged("Data\\Fonts\\flat.fnt - " + kError + "!\n"));
}

TEST_F(FontManagerTest, TextIsOneQuadPerCharacterAndTheCaretStartsALine)
{
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, EighteenGlyphs())}});
    Fonts().Load();
    const struct {
        int width, height;
        float step;    // pen advance of "A" (advance 7)
        float wide;    // quad width (advance plus spacing)
        // The second screen is half of 1024 x 768 in both directions, so all three lengths are
        // halved: 7 to 3.5, 9 to 4.5 and 16 to 8.
        float line;    // the scaled cell height
    } screensizes[] = {{1024, 768, 7, 9, 16}, {512, 384, 3.5f, 4.5f, 8}};
    for (const auto& s : screensizes) {
        SetScreen(s.width, s.height);
        const CPPtr<CPRenderObject> body = Fonts().SetText(TextObject(), 10, 20, "f", "AB^C");
        ASSERT_TRUE(body);
        // The caret gets no quad, so four characters give 3 * 4 = 12 vertices. The assertion
        // guards the fixed indices up to 8 used below.
        ASSERT_EQ(body->Vertices().size(), 12u) << "three quads";
        const auto& v = body->Vertices();
        EXPECT_FLOAT_EQ(v[0].position.x, 10);
        // A quad is wider than the pen step, 9 against 7, so B begins 2 units before A ends. The
        // start point (10, 20) itself is not scaled.
        EXPECT_FLOAT_EQ(v[1].position.x, 10 + s.wide);
        EXPECT_FLOAT_EQ(v[2].position.y, 20 + s.line);
        EXPECT_FLOAT_EQ(v[4].position.x, 10 + s.step) << "B after A";
        EXPECT_FLOAT_EQ(v[8].position.x, 10) << "C below A";
        EXPECT_FLOAT_EQ(v[8].position.y, 20 + s.line);
        EXPECT_FLOAT_EQ(v[1].tex0.x, Fonts().Find("f")->glyphs['A'].right);
        // Two triangles per quad, sharing the diagonal from corner 0 to corner 2; each further
        // quad adds 4 to the indices.
        EXPECT_EQ(body->Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
        EXPECT_EQ(body->WorldVertices().size(), 12u) << "the drawn copy follows";
    }
}

TEST_F(FontManagerTest, EmptyUnknownAndOverlongTextsAndObjectsOfOtherKinds)
{
    PutFonts("f\n", {{"f", Metrics(256, 256, 16, 16, EighteenGlyphs())}});
    Fonts().Load();
    const CPPtr<CPGameObject> object = TextObject();
    CPPtr<CPRenderObject> body = Fonts().SetText(object, 0, 0, "f", "AB");
    ASSERT_EQ(body->Vertices().size(), 8u);

    // The same object still holds eight vertices from "AB", so an empty text has to clear them,
    // not just skip writing.
    body = Fonts().SetText(object, 0, 0, "f", "");
    EXPECT_TRUE(body->Vertices().empty());
    EXPECT_TRUE(body->Indices().empty());
    EXPECT_EQ(body->GetMaterial(), Fonts().Find("f")->material) << "the empty text keeps the font's material";

    body = Fonts().SetText(object, 0, 0, "nofont", "AB");
    EXPECT_TRUE(body->Vertices().empty()) << "a font that is not loaded draws nothing";
    EXPECT_EQ(Fonts().Find("nofont"), nullptr);

    // 20000 characters would need 80000 vertices. Indices end at 65535, which leaves 65536 / 4 =
    // 16384 quads, and the rest of the text is dropped.
    body = Fonts().SetText(object, 0, 0, "f", std::string(20000, 'A'));
    EXPECT_EQ(body->Vertices().size(), 65536u) << "as many quads as 16-bit indices address";
    EXPECT_EQ(body->Indices().back(), 65535);

    const CPPtr<CPGameObject> sprite = TextObject();
    sprite->SetKind(CPGameObject::kSprite);
    EXPECT_FALSE(Fonts().SetText(sprite, 0, 0, "f", "AB"));
}

}  // namespace
