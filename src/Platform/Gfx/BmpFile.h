// The BMP reader: a Windows bitmap ("BM") of 1, 4, 8, 16, 24 or 32 bits, uncompressed or with
// bit fields, under a 12-, 40-, 56-, 108- or 124-byte info header; rows bottom-up, or top-down
// for a negative height. RLE-compressed bitmaps are refused. The pixels are decoded by stb_image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Gfx/DecodedImage.h"

namespace Platform {

// True when the data starts with "BM".
bool IsBmpFile(const std::uint8_t* data, std::size_t size);

// Decodes the file; false for one of another kind, whose image is over the pixel budget, or
// whose rows do not all lie within the data.
bool ReadBmpFile(const std::uint8_t* data, std::size_t size, DecodedImage& image);

}  // namespace Platform
