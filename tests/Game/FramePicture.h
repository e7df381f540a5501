// A picture the game wrote of one of its frames (binary PPM: "P6", width, height, 255, then RGB
// rows top first), read back for pixel checks with a tolerance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "Support/TempWorkingFolder.h"

struct SPRgb {
    int r = 0, g = 0, b = 0;
};

// A box of pixels: left and top inside, right and bottom outside.
struct SPBox {
    int left, top, right, bottom;
};

class FramePicture {
public:
    // An empty picture (width 0) when the file is missing or not such a PPM.
    explicit FramePicture(const std::string& path)
    {
        const std::string bytes = TempWorkingFolder::FileText(path);
        std::istringstream header(bytes);
        std::string magic;
        int most = 0;
        header >> magic >> m_width >> m_height >> most;
        const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
        if (!header || magic != "P6" || most != 255 || m_width <= 0 || m_height <= 0 ||
            bytes.size() != start + static_cast<std::size_t>(m_width) * m_height * 3) {
            m_width = m_height = 0;
            return;
        }
        m_rgb = bytes.substr(start);
    }
    // A picture of RGB rows, top first, from elsewhere.
    FramePicture(int width, int height, std::string rgb) : m_width(width), m_height(height), m_rgb(std::move(rgb)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    SPRgb At(int x, int y) const
    {
        const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 3;
        return {static_cast<std::uint8_t>(m_rgb[at]), static_cast<std::uint8_t>(m_rgb[at + 1]),
                static_cast<std::uint8_t>(m_rgb[at + 2])};
    }

    // Whether the pixel is the colour, each channel within the tolerance.
    bool Near(int x, int y, SPRgb colour, int tolerance = 12) const
    {
        const SPRgb pixel = At(x, y);
        return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
               std::abs(pixel.b - colour.b) <= tolerance;
    }

    // Pixels of the colour within the box (left and top inside, right and bottom outside).
    int CountNear(int left, int top, int right, int bottom, SPRgb colour, int tolerance) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += Near(x, y, colour, tolerance) ? 1 : 0;
        return count;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::string m_rgb;
};

// Where the in-game display shows the car's armour.
constexpr SPBox kArmourShown{110, 24, 180, 54};

// How many pixels of the box are bright, as the letters of the white font are, in one picture and
// not in the other's box moved by (dx, dy), or the other way round: what differs between the texts
// there, whatever lies behind them. The panels are translucent, so the edge of a letter over
// another ground may count once.
inline int LetterChanges(const FramePicture& one, SPBox box, const FramePicture& other, int dx, int dy)
{
    const auto bright = [](SPRgb pixel) { return std::min({pixel.r, pixel.g, pixel.b}) > 160; };
    int changes = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            changes += bright(one.At(x, y)) != bright(other.At(x + dx, y + dy)) ? 1 : 0;
    return changes;
}

// The same within one box of both pictures.
inline int LetterChanges(const FramePicture& one, const FramePicture& other, SPBox box)
{
    return LetterChanges(one, box, other, 0, 0);
}

inline bool SameText(const FramePicture& one, const FramePicture& other, SPBox box)
{
    return LetterChanges(one, other, box) < 8;
}
