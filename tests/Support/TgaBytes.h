// Texture files for tests: an uncompressed 32-bit TGA of A8R8G8B8 pixels, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string TgaBytes(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    for (const std::uint32_t pixel : pixels)
        for (const int shift : {0, 8, 16, 24})
            file += static_cast<char>((pixel >> shift) & 0xFF);
    return file;
}
