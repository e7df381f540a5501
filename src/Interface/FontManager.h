// Bitmap fonts: each font is one texture holding a grid of 16 x 10 character cells and a metrics
// file with each character's advance. The font manager loads every font of Data\Fonts\fonts.dat
// once at start-up and writes strings (bytes of code page 1251) as one textured quad per
// character into the render object of a text's game object, in screen pixels for the 2D screen
// camera. Metrics are in the 1024 x 768 layout and scaled to the screen as a string is written.
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "Core/ManagedObject.h"

class CPGameObject;
class CPMaterial;
class CPRenderObject;

// ---------------------------------------------------------------------------------------------
// SPFont: one loaded font.
// ---------------------------------------------------------------------------------------------
struct SPFont : public CPManagedObject {
    MANAGED_CLASS(SPFont, "SPFont")

    // A character's rectangle in texture coordinates; all 0 for one the font does not define.
    struct SPGlyph {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    CPPtr<CPMaterial> material;           // "interface.fx", the font texture, order 201 + offset
    std::array<SPGlyph, 256> glyphs{};    // by byte value
    std::array<float, 256> advances{};    // advance plus spacing, layout pixels; 0 when undefined
    float cellHeight = 0;                 // pixels
    float spacing = 0;                    // layout pixels

protected:
    ~SPFont() override = default;
};

// ---------------------------------------------------------------------------------------------
// CPFontManager: the fonts by name, and the writing of strings.
// ---------------------------------------------------------------------------------------------
class CPFontManager {
public:
    // The manager, or null before its construction and after its destruction.
    static CPFontManager* Instance;

    // No fonts yet; sets Instance.
    CPFontManager();
    // Lets every font go; clears Instance.
    virtual ~CPFontManager();
    CPFontManager(const CPFontManager&) = delete;
    CPFontManager& operator=(const CPFontManager&) = delete;

    // Reads every font of fonts.dat. A font whose .fnt is missing is skipped; a .fnt whose
    // header is wrong is logged and ends the loading, keeping the fonts loaded before it.
    void Load();
    // Replaces the quads of the object's render object with the text at (x, y), the top left of
    // the first line in screen pixels; "^" starts a new line. Returns the render object, or null
    // when the object is not a mesh object. A font that is not loaded draws nothing.
    CPPtr<CPRenderObject> SetText(CPPtr<CPGameObject> object, float x, float y, const std::string& font,
                                  const std::string& text);

    // The font of that name, or null.
    const SPFont* Find(const std::string& name) const;

private:
    // Skipped: the .fnt is missing or describes no texture; a bad header ends the list.
    enum class FontResult { Loaded, Skipped, BadHeader };

    FontResult LoadFont(const std::string& name, float spacing, int orderOffset, int correction);
    static void WriteGlyphs(const SPFont& font, float x, float y, const std::string& text, CPRenderObject& body);

    std::unordered_map<std::string, CPPtr<SPFont>> m_fonts;
};
