// Textures from image files in memory, in place of D3DX's loader: TGA, BMP, PNG and JPG through
// stb_image, DDS through our reader. The size and format come from the file. Decoded images get
// a full mip chain made with a box filter; a DDS file keeps the levels it holds.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Gfx.h"

namespace Platform {

// Images wider or higher than this are refused rather than decoded.
constexpr std::uint32_t kMaxImageSide = 8192;

// Makes a texture of the device in `pool` from the file's bytes. HR_GFX_INVALID_DATA for bytes
// that are no supported image, HR_GFX_INVALID_CALL without a device or data; the device's
// result when it cannot make or fill the texture. On failure *texture is null.
HResult GfxCreateTextureFromFileInMemory(GfxDevice* device, const void* data, std::uint32_t size, GfxPool pool,
                                         std::shared_ptr<GfxTexture>* texture);

}  // namespace Platform
