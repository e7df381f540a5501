// The JPG reader, on libjpeg-turbo: baseline and progressive, colour or grey, as B, G, R bytes
// with an opaque alpha. libjpeg's warnings (damaged data it can step over) are dropped; its
// errors refuse the file, and so does a file of more scans than any real image has, since every
// scan of a progressive file costs a pass over the whole image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Gfx/DecodedImage.h"

namespace Platform {

// True when the data starts with a JPEG start-of-image marker.
bool IsJpegFile(const std::uint8_t* data, std::size_t size);

// Decodes the file; false for one that libjpeg refuses or whose image is over the pixel budget
// (checked before any pixel is decoded).
bool ReadJpegFile(const std::uint8_t* data, std::size_t size, DecodedImage& image);

}  // namespace Platform
