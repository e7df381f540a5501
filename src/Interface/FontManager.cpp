/*
 * Turns tab-separated metrics files into glyph tables, and strings into textured quads. Load walks
 * the font list and LoadFont fills an entry of m_fonts from a line; SetText later finds that entry
 * by name and WriteGlyphs appends the quads, so text set before Load comes out empty. The tables
 * stay in layout pixels and are scaled by the CPConfig screen size at the moment of writing, so
 * text written earlier keeps its old scale until SetText runs again.
 */
#include "Interface/FontManager.h"

#include <cstdint>
#include <vector>

#include "Core/Config.h"
#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Interface/Layout.h"
#include "Render/Material.h"
#include "Render/RenderObject.h"
#include "Scene/GameObject.h"

CPFontManager* CPFontManager::Instance = nullptr;

namespace {
constexpr const char* kFontList = "Data\\Fonts\\fonts.dat";
constexpr const char* kFontFolder = "Data\\Fonts\\";
constexpr const char* kFontEffect = "interface.fx";
constexpr int kFontOrder = 201;
constexpr int kGridColumns = 16;
// 16 columns by 10 rows; also the limit on the glyph lines LoadFont reads.
constexpr int kGridCells = 160;
constexpr char kNewLine = '^';
constexpr float kDefaultSpacing = 2.0f;
// "%s - ошибка!" ("error!") in code page 1251.
constexpr const char* kFontError = "%s - \xEE\xF8\xE8\xE1\xEA\xE0!\n";

// The header of a .fnt: four lines in this order, each a word and a whole number.
constexpr const char* kHeaderWords[4] = {"width", "height", "x", "y"};

// On success the reader stands at the first glyph line. A missing line or a wrong word stops the
// reading with some values perhaps already filled, so they count only after a true result.
bool ReadHeader(CPTextReader& reader, int (&values)[4])
{
    std::string line;
    for (int i = 0; i < 4; ++i) {
        if (!reader.NextLine(line))
            return false;
        const SPDataFields fields(line, "\t");
        if (fields.Text(0) != kHeaderWords[i])
            return false;
        values[i] = fields.Int(1);
    }
    return true;
}

// The character of a glyph line: the first byte of its first field, "space" for the blank.
bool GlyphCharacter(const std::string& field, unsigned char& character)
{
    // Without this test an empty field would read as the string's terminating zero and define
    // glyph 0.
    if (field.empty())
        return false;
    // The whole word must match, so "s" is still the letter s. The cast keeps bytes from 0x80 up
    // positive where char is signed, because the result indexes the 256-entry tables.
    character = field == "space" ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(field[0]);
    return true;
}
}  // namespace

CPFontManager::CPFontManager() { Instance = this; }

CPFontManager::~CPFontManager()
{
    m_fonts.clear();
    // A manager constructed after this one has taken Instance over and must keep it.
    if (Instance == this)
        Instance = nullptr;
}

void CPFontManager::Load()
{
    CPFileReader list(kFontList, false);
    if (Failed(list.Load()))
        return;
    CPTextReader reader(list.Data(), list.Size());
    std::string line;
    while (reader.NextLine(line)) {
        const SPDataFields fields(line, "\t");
        // A line holding just a name gets the default spacing; a second field, even 0, replaces
        // it.
        const float spacing = fields.Count() > 1 ? fields.Float(1) : kDefaultSpacing;
        if (LoadFont(fields.Text(0), spacing, fields.Int(2), fields.Int(3)) == FontResult::BadHeader)
            return;
    }
}

CPFontManager::FontResult CPFontManager::LoadFont(const std::string& name, float spacing, int orderOffset,
                                                  int correction)
{
    const std::string path = kFontFolder + name + ".fnt";
    CPFileReader file(path, false);
    if (Failed(file.Load()))
        return FontResult::Skipped;
    CPTextReader reader(file.Data(), file.Size());
    int header[4] = {};
    if (!ReadHeader(reader, header)) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, kFontError, path.c_str());
        return FontResult::BadHeader;
    }
    const auto [width, height, cellWidth, cellHeight] = header;
    // A texture without size would put every glyph at an infinite coordinate: only this font goes.
    if (width <= 0 || height <= 0) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, kFontError, path.c_str());
        return FontResult::Skipped;
    }

    CPPtr<SPFont> font = MakeManaged<SPFont>();
    font->cellHeight = static_cast<float>(cellHeight);
    font->spacing = spacing;
    // In floats: a correction from the data may be as large as a 32-bit number gets.
    const float cw = (static_cast<float>(cellWidth) + static_cast<float>(correction)) / static_cast<float>(width);
    // The correction changes the column step alone; rows use the plain cell height. A texture 256
    // high with cells 16 high gives 0.0625.
    const float ch = static_cast<float>(cellHeight) / static_cast<float>(height);
    std::string line;
    // k is the cell number and also grows for a line without a character, so the glyphs after it
    // keep their places in the grid. The count is tested first, so no line past the last cell is
    // read.
    for (int k = 0; k < kGridCells && reader.NextLine(line); ++k) {
        CPTokenizer tokens(line, "\t", false);
        std::string characterField, advanceField;
        tokens.Next(characterField);
        tokens.Next(advanceField);
        unsigned char b = 0;
        if (!GlyphCharacter(characterField, b))
            continue;
        const float advance = TextToFloat(advanceField);
        // Cell 35 lies in column 35 % 16 = 3 of row 35 / 16 = 2.
        const float column = static_cast<float>(k % kGridColumns), row = static_cast<float>(k / kGridColumns);
        SPFont::SPGlyph& glyph = font->glyphs[b];
        glyph.left = column * cw;
        glyph.top = row * ch;
        // The right edge follows the character's own advance, not the column step. With width 256,
        // advance 10 and spacing 2 the glyph spans 12 / 258, about 0.0465 of the texture.
        glyph.right = column * cw + (advance + spacing) / (static_cast<float>(width) + spacing);
        glyph.bottom = row * ch + ch;
        // Spacing is included here, and WriteGlyphs takes it off again when it moves the pen.
        font->advances[b] = advance + spacing;
    }
    // Without a material cache the font is still stored, with its metrics and a null material.
    if (CPMaterialCache::Instance)
        font->material = CPMaterialCache::Instance->GetMaterial(RenderOrder(kFontOrder, orderOffset), kFontEffect, {name + ".tga"});
    // A name listed twice keeps the font read last.
    m_fonts[name] = font;
    return FontResult::Loaded;
}

const SPFont* CPFontManager::Find(const std::string& name) const
{
    const auto found = m_fonts.find(name);
    return found == m_fonts.end() ? nullptr : found->second.Get();
}

CPPtr<CPRenderObject> CPFontManager::SetText(CPPtr<CPGameObject> object, float x, float y, const std::string& font,
                                             const std::string& text)
{
    if (!object || object->GetKind() != CPGameObject::kStaticMesh)
        return nullptr;
    CPPtr<CPRenderObject> body = DynamicCast<CPRenderObject>(object->Body());
    if (!body)
        return nullptr;
    // Cleared before the font is looked up, so the old string goes even when the new one cannot be
    // drawn.
    body->Vertices().clear();
    body->Indices().clear();
    // An unknown font leaves the object empty: there is nothing to draw it with.
    if (const SPFont* found = Find(font)) {
        body->SetMaterial(found->material);
        WriteGlyphs(*found, x, y, text, *body);
    }
    // Positions are already in screen pixels, so the world copy is identical. It must be renewed
    // here, or it would still hold the previous string.
    body->WorldVertices() = body->Vertices();
    return body;
}

void CPFontManager::WriteGlyphs(const SPFont& font, float x, float y, const std::string& text, CPRenderObject& body)
{
    // On a screen twice as wide as the layout, 10 layout pixels become 20.
    const auto scaled = [](float layoutWidth) { return layoutWidth * static_cast<float>(CPConfig::screenWidth) / kLayoutWidth; };
    const float lineHeight = font.cellHeight * static_cast<float>(CPConfig::screenHeight) / kLayoutHeight;
    std::vector<SPVertex>& vertices = body.Vertices();
    std::vector<std::uint16_t>& indices = body.Indices();
    float penX = x, penY = y;
    int quads = 0;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == kNewLine) {
            penX = x;
            penY += lineHeight;
            continue;
        }
        // What 16-bit indices cannot address is not drawn.
        if (quads == kMaxQuads)
            break;
        const SPFont::SPGlyph& glyph = font.glyphs[c];
        const float right = penX + scaled(font.advances[c]);
        const auto b = static_cast<std::uint16_t>(quads * 4);
        vertices.push_back(QuadCorner(penX, penY, glyph.left, glyph.top));
        vertices.push_back(QuadCorner(right, penY, glyph.right, glyph.top));
        vertices.push_back(QuadCorner(right, penY + lineHeight, glyph.right, glyph.bottom));
        vertices.push_back(QuadCorner(penX, penY + lineHeight, glyph.left, glyph.bottom));
        // Two triangles share the diagonal from corner 0 to corner 2. For the third quad b is 8,
        // giving 8, 9, 10 and 8, 10, 11.
        for (const std::uint16_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(b + corner));
        ++quads;
        // The quad is wider than the pen's step by the spacing: with advance 10 and spacing 2 it
        // covers 12 layout pixels, the pen moves 10, and the next quad overlaps it by 2.
        penX += scaled(font.advances[c] - font.spacing);
    }
}
