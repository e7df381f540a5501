// The DDS reader: the header of a DirectDraw Surface file and where each of its mip levels lies.
// It reads DXT1, DXT3 and DXT5 (kept compressed, as S3TC) and the uncompressed 16- and 32-bit
// formats with the usual masks; 24-bit files are read as their bytes and widened by the loader.
// Every level is checked against the file size before anyone reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/GfxTypes.h"

namespace Platform {

struct DdsLevel {
    std::size_t offset = 0;  // from the start of the file
    std::size_t size = 0;
    std::uint32_t width = 0, height = 0;
};

struct DdsImage {
    GfxFormat format = GfxFormat::Unknown;  // the texture format to make
    bool rgb24 = false;                      // the file holds B, G, R bytes: widen to X8R8G8B8
    std::uint32_t width = 0, height = 0;
    std::vector<DdsLevel> levels;            // level 0 first; at least one
};

// True when the data starts with "DDS ".
bool IsDdsFile(const void* data, std::size_t size);

// Reads the header; false for a file that is not a 2D DDS image of a supported format, or whose
// levels do not all lie within the data.
bool ReadDdsFile(const void* data, std::size_t size, DdsImage& image);

}  // namespace Platform
