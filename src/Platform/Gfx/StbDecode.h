// The TGA and BMP decoders of stb_image, built here with those two formats only, so that no
// other of its decoders can be reached whatever the bytes. The callers check the header first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Gfx/DecodedImage.h"

namespace Platform {

// Decodes a TGA or BMP file; false when stb_image refuses it.
bool DecodeWithStb(const std::uint8_t* data, std::size_t size, DecodedImage& image);

}  // namespace Platform
