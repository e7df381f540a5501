/*
 * Recognises JPEG data and decodes it from memory into rows of B, G, R, A. ReadJpegFile owns the
 * decompressor and sets up the error handling, then Decode makes the library calls in the order
 * libjpeg requires. A libjpeg error jumps out of Decode back into ReadJpegFile, which destroys the
 * decompressor and empties the image.
 */
#include "Platform/Gfx/JpegFile.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace Platform {

namespace {

// The limit libjpeg-turbo itself advises; real files have a few dozen at most.
constexpr int kMaxScans = 500;

struct ErrorJump {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to this
    std::jmp_buf jump;
};

// libjpeg doesn't expect error_exit to return, so this leaves by the jump; the 1 is what setjmp
// then returns.
[[noreturn]] void Refuse(j_common_ptr jpeg) { std::longjmp(reinterpret_cast<ErrorJump*>(jpeg->err)->jump, 1); }

void IgnoreMessage(j_common_ptr, int) {}

// libjpeg calls this as decoding goes on. Scan 500 still passes; reaching scan 501 refuses the
// file.
void LimitScans(j_common_ptr jpeg)
{
    if (reinterpret_cast<j_decompress_ptr>(jpeg)->input_scan_number > kMaxScans)
        Refuse(jpeg);
}

// Called under the error jump: nothing here has a destructor for the jump to skip.
bool Decode(jpeg_decompress_struct& jpeg, const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    // libjpeg reads straight from data, which must stay valid until decoding ends.
    jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK || !FitsImageBudget(jpeg.image_width, jpeg.image_height))
        return false;
    // Has to stand between the two calls: reading the header picks a default colour space, and
    // starting the decompressor fixes it.
    jpeg.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_components != 4)
        return false;
    image.width = jpeg.output_width;
    image.height = jpeg.output_height;
    image.bytes.resize(std::size_t{image.width} * image.height * 4);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = image.bytes.data() + std::size_t{jpeg.output_scanline} * image.width * 4;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    return true;
}

}  // namespace

bool IsJpegFile(const std::uint8_t* data, std::size_t size)
{
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJpegFile(const std::uint8_t* data, std::size_t size, DecodedImage& image)
{
    image = DecodedImage();
    if (!IsJpegFile(data, size))
        return false;
    jpeg_decompress_struct jpeg;
    ErrorJump errors;
    jpeg_progress_mgr progress{};
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Refuse;
    errors.manager.emit_message = IgnoreMessage;
    // Returns 0 when set up; an error in any libjpeg call below comes back here with 1.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        image = DecodedImage();
        return false;
    }
    jpeg_create_decompress(&jpeg);
    progress.progress_monitor = LimitScans;
    // Must follow jpeg_create_decompress, which clears the struct except for a few fields such as
    // err.
    jpeg.progress = &progress;
    const bool decoded = Decode(jpeg, data, size, image);
    jpeg_destroy_decompress(&jpeg);
    if (!decoded)
        image = DecodedImage();
    return decoded;
}

}  // namespace Platform
