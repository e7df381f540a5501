// The PNG reader, on libpng: any bit depth and colour type, interlaced or not, brought to 8-bit
// B, G, R, A; a transparency chunk counts as alpha. libpng's warnings are dropped and its errors
// refuse the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Gfx/DecodedImage.h"

namespace Platform {

// True when the data starts with the PNG signature.
bool IsPngFile(const std::uint8_t* data, std::size_t size);

// Decodes the file; false for one that libpng refuses or whose image is over the pixel budget
// (checked before any pixel is decoded).
bool ReadPngFile(const std::uint8_t* data, std::size_t size, DecodedImage& image);

}  // namespace Platform
