// Textures from image files in memory, in place of D3DX's loader: TGA, BMP, PNG, JPG and DDS,
// each told by its signature (TGA by a plausible header) before any decoder sees the bytes, so
// bytes of any other format are refused. PNG and JPG go to libpng and libjpeg-turbo, TGA and BMP
// to stb_image, DDS to our reader. The size and format come from the file. Decoded images get a
// full mip chain made with a box filter; a DDS file keeps the levels it holds.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Gfx.h"

namespace Platform {

// Makes a texture of the device in `pool` from the file's bytes. HR_GFX_INVALID_DATA for bytes
// that are no supported image, that lack pixels the header claims, or whose image is over the
// pixel budget (Gfx/DecodedImage.h); HR_GFX_INVALID_CALL without a device or data; the device's
// result when it cannot make or fill the texture. On failure *texture is null.
HResult GfxCreateTextureFromFileInMemory(GfxDevice* device, const void* data, std::uint32_t size, GfxPool pool,
                                         std::shared_ptr<GfxTexture>* texture);

}  // namespace Platform
