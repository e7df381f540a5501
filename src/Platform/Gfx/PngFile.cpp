/*
 * Recognises PNG data and decodes it from memory into 8-bit B, G, R, A rows. ReadPngFile creates
 * and destroys the libpng structures, and Decode between them reads the header, requests the
 * conversions and reads the rows. libpng pulls its input through ReadFromMemory, and its errors
 * jump back to the setjmp in Decode.
 */
#include "Platform/Gfx/PngFile.h"

#include <png.h>

#include <cstring>

namespace Platform {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    // Never passes size, so size - at can't wrap below zero.
    std::size_t at = 0;
};

// Has to deliver exactly count bytes or raise an error, as libpng gets no shorter count back.
void ReadFromMemory(png_structp png, png_bytep destination, png_size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // Compares with what is left: with size 100 and at 96, a request for 8 exceeds 4 and is
    // refused.
    if (count > source->size - source->at)
        png_error(png, "the file ends early");
    std::memcpy(destination, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void IgnoreWarning(png_structp, png_const_charp) {}

// Everything that libpng's error jump can cross lives outside this function, since the jump
// runs no destructor.
bool Decode(png_structp png, png_infop info, MemorySource& source, DecodedImage& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!FitsImageBudget(width, height))
        return false;
    // Asked before the conversions change the layout. Palette, grey and RGB images can carry
    // transparency in a tRNS chunk, which the colour type doesn't show.
    image.alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palette to colours, grey below 8 bits to 8, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha
    // 7 for an interlaced image, otherwise 1.
    const int passes = png_set_interlace_handling(png);
    // Applies the requests above, so the row size checked next is that of converted rows.
    png_read_update_info(png, info);
    // Each row is written into a slot of width * 4 bytes, so any other size would not fit the
    // buffer's layout.
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
        return false;
    image.width = width;
    image.height = height;
    image.bytes.resize(std::size_t{width} * height * 4);
    // Each pass goes over all rows again and adds its pixels to those already there, so the buffer
    // must be kept between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 row = 0; row < height; ++row)
            png_read_row(png, image.bytes.data() + std::size_t{row} * width * 4, nullptr);
    return true;
}

}  // namespace

bool IsPngFile(const std::uint8_t* data, std::size_t size)
{
    return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool ReadPngFile(const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    image = DecodedImage();
    if (!IsPngFile(data, size))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    MemorySource source{data, size};
    const bool decoded = info && Decode(png, info, source, image);
    // Runs after success and failure alike, and also when no info struct could be made.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded)
        image = DecodedImage();
    return decoded;
}

}  // namespace Platform
