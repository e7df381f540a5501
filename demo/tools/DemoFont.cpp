/*
 * Renders a fixed list of characters with FreeType into one 32-bit sheet and gathers the matching
 * tab-separated metrics in the same pass. A character's index in the list picks both its cell and
 * its place among the metrics, so the list's order binds the two files together. The metrics are
 * written only once the sheet is saved; a glyph or image that fails leaves them unwritten.
 */
#include "DemoFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/FileWriter.h"
#include "Textures.h"

namespace {
constexpr int kSheetWidth = 512, kSheetHeight = 256;
constexpr int kCellWidth = 32, kCellHeight = 24;
// Sixteen cells of 32 pixels fill the width of 512; 160 cells make 10 rows of 24, so 240 of the
// 256 pixel rows are used.
constexpr int kColumns = 16, kCells = 160;
constexpr int kPixelSize = 17;
constexpr int kBaseline = 18;  // from the top of a cell

// The 160 characters of the sheet, as code page 1251 bytes: the printable ASCII characters but
// the grave accent, then Ё and ё, then А to я.
std::vector<unsigned char> SheetCharacters()
{
    std::vector<unsigned char> characters;
    // 95 codes less one, then 2, then 64 give exactly 160; the drawing loop indexes up to kCells
    // unchecked, so both must change together.
    for (int c = 0x20; c < 0x7F; ++c)
        if (c != '`')
            characters.push_back(static_cast<unsigned char>(c));
    characters.push_back(0xA8);
    characters.push_back(0xB8);
    for (int c = 0xC0; c <= 0xFF; ++c)
        characters.push_back(static_cast<unsigned char>(c));
    return characters;
}

// The Unicode character of a code page 1251 byte of the sheet.
FT_ULong Unicode(unsigned char c)
{
    // Both ranges run in the same order: 0xC0 gives 0x0410 and 0xFF gives 0x044F.
    if (c >= 0xC0)
        return 0x0410 + (c - 0xC0);
    if (c == 0xA8)
        return 0x0401;
    if (c == 0xB8)
        return 0x0451;
    return c;
}

// Renders one character into its cell; its advance in pixels, or -1 when FreeType fails.
int DrawCharacter(FT_Face face, unsigned char c, int cell, std::vector<std::uint32_t>& sheet)
{
    if (FT_Load_Char(face, Unicode(c), FT_LOAD_RENDER) != 0)
        return -1;
    const FT_GlyphSlot glyph = face->glyph;
    const int cellX = (cell % kColumns) * kCellWidth, cellY = (cell / kColumns) * kCellHeight;
    // A negative left bearing is moved to 0, which keeps x from falling into the cell before. A
    // bitmap_top of 13 starts the glyph at row 5.
    const int left = std::max(glyph->bitmap_left, 0), top = kBaseline - glyph->bitmap_top;
    for (int row = 0; row < static_cast<int>(glyph->bitmap.rows); ++row) {
        for (int column = 0; column < static_cast<int>(glyph->bitmap.width); ++column) {
            const int x = left + column, y = top + row;
            if (x >= kCellWidth || y < 0 || y >= kCellHeight)
                continue;
            // Rows are stepped by pitch, since FreeType may pad them beyond the width.
            const std::uint32_t coverage = glyph->bitmap.buffer[row * glyph->bitmap.pitch + column];
            sheet[static_cast<std::size_t>((cellY + y) * kSheetWidth + cellX + x)] = coverage << 24 | 0x00FFFFFFu;
        }
    }
    // The advance is in 64ths of a pixel: 640 gives 10.
    return static_cast<int>(glyph->advance.x >> 6);
}

HResult WriteText(const std::string& path, const std::string& text)
{
    CPFileWriter writer(path, false);
    writer.Write(text.data(), static_cast<int>(text.size()));
    return writer.Save();
}
}  // namespace

HResult WriteDemoFont()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return HR_FAIL;
    FT_Face face = nullptr;
    HResult result = HR_FAIL;
    if (FT_New_Face(library, KESTRAVA_DEMO_FONT, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kPixelSize) == 0) {
        std::vector<std::uint32_t> sheet(kSheetWidth * kSheetHeight, 0x00FFFFFFu);
        std::string metrics = "width\t" + std::to_string(kSheetWidth) + "\nheight\t" + std::to_string(kSheetHeight) +
                              "\nx\t" + std::to_string(kCellWidth) + "\ny\t" + std::to_string(kCellHeight) + "\n";
        const std::vector<unsigned char> characters = SheetCharacters();
        bool drawn = true;
        for (int cell = 0; cell < kCells && drawn; ++cell) {
            const unsigned char c = characters[static_cast<std::size_t>(cell)];
            const int advance = DrawCharacter(face, c, cell, sheet);
            // A failure ends the loop; the -1 added below is never written out.
            drawn = advance >= 0;
            metrics += (c == ' ' ? std::string("space") : std::string(1, static_cast<char>(c))) + "\t" +
                       std::to_string(advance) + "\n";
        }
        if (drawn && Succeeded(WriteTgaImage("Data\\Textures\\menu.tga", kSheetWidth, kSheetHeight, sheet)))
            result = WriteText("Data\\Fonts\\menu.fnt", metrics);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return result;
}
