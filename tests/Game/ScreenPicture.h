// The picture on an X server's screen as Xvfb keeps it (XvfbServer::ScreenFile): an X window dump
// of the whole screen, its big-endian header words, a colour map and the pixel rows. Only the
// true-colour layout of a 24-bit screen, 32 bits a pixel, is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FramePicture.h"
#include "Support/TempWorkingFolder.h"

namespace ScreenPicture {
namespace Detail {
constexpr std::size_t kHeaderWords = 25;
constexpr std::size_t kColourSize = 12;
// The header words used, by their place.
enum Word : std::size_t {
    kHeaderSize = 0, kWidth = 4, kHeight = 5, kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine = 12,
    kRedMask = 14, kGreenMask = 15, kBlueMask = 16, kColours = 19,
};

inline std::uint32_t ReadWord(const std::string& bytes, std::size_t at, bool bigEndian)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t byte = static_cast<std::uint8_t>(bytes[at + (bigEndian ? i : 3 - i)]);
        value = value << 8 | byte;
    }
    return value;
}
}  // namespace Detail

// The screen as it stands; an empty picture when the file is missing, cut short or of another layout.
inline FramePicture Read(const std::string& path)
{
    using namespace Detail;
    const std::string bytes = TempWorkingFolder::FileText(path);
    if (bytes.size() < kHeaderWords * 4)
        return FramePicture(0, 0, {});
    const auto header = [&](Word word) { return ReadWord(bytes, word * 4, true); };
    const std::size_t width = header(kWidth), height = header(kHeight), line = header(kBytesPerLine);
    const std::size_t start = std::size_t{header(kHeaderSize)} + std::size_t{header(kColours)} * kColourSize;
    const bool trueColour = header(kBitsPerPixel) == 32 && header(kRedMask) == 0xFF0000 &&
                            header(kGreenMask) == 0xFF00 && header(kBlueMask) == 0xFF;
    const bool whole = width > 0 && height > 0 && line >= width * 4 && start <= bytes.size() &&
                       (bytes.size() - start) / line >= height;
    if (!trueColour || !whole)
        return FramePicture(0, 0, {});
    const bool bigEndian = header(kByteOrder) != 0;
    std::string rgb;
    rgb.reserve(width * height * 3);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = ReadWord(bytes, start + y * line + x * 4, bigEndian);
            rgb += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        }
    return FramePicture(static_cast<int>(width), static_cast<int>(height), std::move(rgb));
}
}  // namespace ScreenPicture
