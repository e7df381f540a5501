// What the readers of TGA, BMP, PNG and JPG files hand the texture loader, and the pixel budget
// that each of them checks against the file's header before it decodes anything: a header may
// claim any size, and the work and memory of a decode follow the claim.
#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

// A decoded image as B, G, R, A bytes, top row first.
struct DecodedImage {
    std::uint32_t width = 0, height = 0;
    bool alpha = false;               // the file has an alpha channel
    std::vector<std::uint8_t> bytes;  // width * height * 4
};

// Images wider or higher than this are refused rather than decoded.
constexpr std::uint32_t kMaxImageSide = 8192;
// The most pixels a decoded image may have: a 4096 x 4096 texture, far above the demo's largest.
constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096ull;

// Whether an image of this size may be decoded.
constexpr bool FitsImageBudget(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

}  // namespace Platform
