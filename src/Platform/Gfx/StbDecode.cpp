/*
 * Decodes image bytes in memory into a DecodedImage of four bytes per pixel, letting stb_image
 * expand them to R, G, B, A and then swapping red and blue.
 */
#include "Platform/Gfx/StbDecode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#include <utility>

namespace Platform {

// Keeps the library's side limit and the image budget's from drifting apart.
static_assert(STBI_MAX_DIMENSIONS == kMaxImageSide);

bool DecodeWithStb(const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    image = DecodedImage();
    // stb_image takes the length as an int, which a larger size would not fit.
    if (size > 0x7FFFFFFFu)
        return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!rgba)
        return false;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // channels is what the file holds, not the four asked for: 2 is grey with alpha, 4 is colour
    // with alpha.
    image.alpha = channels == 2 || channels == 4;
    image.bytes.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(rgba);
    for (std::size_t i = 0; i < image.bytes.size(); i += 4)
        std::swap(image.bytes[i], image.bytes[i + 2]);  // R, G, B, A to B, G, R, A
    return true;
}

}  // namespace Platform
