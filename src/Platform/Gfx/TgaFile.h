// The TGA reader. A TGA file has no signature, so bytes are taken for one only when the 18-byte
// header describes an image that makes sense: uncompressed or RLE, true-colour of 15, 16, 24 or
// 32 bits, grey of 8 or 16 bits, or 8- or 16-bit indices into a colour map of 15- to 32-bit
// entries that starts at entry 0. The pixels are decoded by stb_image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Gfx/DecodedImage.h"

namespace Platform {

// True when the data starts with a plausible TGA header.
bool IsTgaFile(const std::uint8_t* data, std::size_t size);

// Decodes the file; false for one that is no plausible TGA, whose image is over the pixel
// budget, or that is too short for its pixels: an uncompressed file must hold all of them, an
// RLE file at least the fewest packets that could.
bool ReadTgaFile(const std::uint8_t* data, std::size_t size, DecodedImage& image);

}  // namespace Platform
