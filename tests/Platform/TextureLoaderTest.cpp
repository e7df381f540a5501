// The texture loader: the formats it takes, each from a small file made here (TGA, BMP, PNG, JPG,
// DDS), the formats and files it refuses before decoding, the pixel budget, and short fuzz runs
// of every format and of DDS headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Platform/Gfx/DdsFile.h"
#include "Platform/Gfx/DecodedImage.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Platform/TextureLoader.h"
#include "Support/Fuzz.h"

using namespace Platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first, as TGA, BMP and DDS do. It overwrites bytes in place and checks no
// bounds, so the buffer must already reach at + 1.
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Low byte first like Put16, over four bytes that must already exist. 0x31545844 is stored as 44
// 58 54 31, which reads "DXT1" in the file.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The high byte goes first, as PNG and JPEG headers need. With a count of 2, 4097 (0x1001) is
// stored as 10 01; any higher bytes of the value are dropped.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
}

// The head is taken by value, so the caller's bytes stay as they were and calls can be nested.
Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An uncompressed top-left TGA of B, G, R(, A) pixels.
Bytes Tga(std::uint16_t width, std::uint16_t height, int bits, const Bytes& pixels)
{
    // The header is 18 bytes with no colour map. The last byte sets the top-left origin (0x20)
    // and, for 32 bits, also declares eight alpha bits (0x28). The pixel count is not compared
    // with the size, so tests can pass too few on purpose.
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                  static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
                  static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits == 32 ? 0x28 : 0x20)};
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// A TGA header of another image type (colour-mapped 1 or 9, true-colour 2 or 10, grey 3 or 11)
// with an optional colour map of 24-bit entries, followed by `data`.
Bytes TgaOfType(std::uint8_t type, std::uint16_t width, std::uint16_t height, int bits, const Bytes& map,
                const Bytes& data)
{
    Bytes file(18, 0);
    file[1] = map.empty() ? 0 : 1;
    file[2] = type;
    // The map length is given in entries, not bytes: a map of 6 bytes counts as 2. An empty map
    // leaves the map flag, length and entry size at zero.
    Put16(file, 5, static_cast<std::uint16_t>(map.size() / 3));
    file[7] = map.empty() ? 0 : 24;
    Put16(file, 12, width);
    Put16(file, 14, height);
    file[16] = static_cast<std::uint8_t>(bits);
    file[17] = 0x20;  // top-left
    return Concat(Concat(file, map), data);
}

// An RLE grey TGA of one repeated value, in packets of 128 pixels.
Bytes GreyRleTga(std::uint16_t width, std::uint16_t height)
{
    Bytes packets;
    // Each packet is two bytes: 0x80 plus the run length less one, then the value. 200 pixels give
    // FF 55 for 128 and C7 55 for the other 72. Runs ignore row ends, so a packet may cover parts
    // of several rows.
    for (std::size_t left = std::size_t{width} * height; left > 0; left -= std::min<std::size_t>(left, 128))
        packets.insert(packets.end(), {static_cast<std::uint8_t>(0x80 | (std::min<std::size_t>(left, 128) - 1)), 0x55});
    return TgaOfType(11, width, height, 8, {}, packets);
}

// A BMP with a 40-byte info header; `rows` as stored (bottom row first for a positive height,
// each padded to four bytes) after the palette (B, G, R, 0 entries).
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, const Bytes& rows, const Bytes& palette = {})
{
    // 54 bytes are the 14-byte file header and the 40-byte info header.
    Bytes file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(54 + palette.size() + rows.size()));
    // The pixels start after the palette, so two palette entries of four bytes move them from 54
    // to 62.
    Put32(file, 10, static_cast<std::uint32_t>(54 + palette.size()));
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<std::uint32_t>(width));
    // A negative height keeps its two's complement bits through the cast, and marks the rows as
    // stored top first.
    Put32(file, 22, static_cast<std::uint32_t>(height));
    Put16(file, 26, 1);
    Put16(file, 28, bits);
    return Concat(Concat(file, palette), rows);
}

// A PNG of the pixels in one of libpng's simple formats (PNG_FORMAT_BGRA, PNG_FORMAT_GRAY, ...).
Bytes Png(std::uint32_t width, std::uint32_t height, std::uint32_t format, const Bytes& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes the file. A
    // row stride of 0 tells libpng that the rows follow each other without padding.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));
    file.resize(size);
    return file;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count)
{
    // The checksum PNG uses: it starts from all ones and is inverted at the end, and both steps
    // are needed to match what a decoder computes.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        // For each bit, 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in only for a set bit.
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG with its header chunk claiming another size, under a checksum that matches.
Bytes PngClaiming(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // After the 8-byte signature and 4-byte chunk length, the chunk type is at 12, the width at 16
    // and the height at 20.
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    // The checksum covers the type and the 13 header bytes, 17 in all, so it has to be computed
    // after both sizes are written. With a stale one, the file could be refused for its checksum
    // and the test would prove nothing about size.
    PutBigEndian(png, 29, Crc32(&png[12], 17), 4);
    return png;
}

// A JPEG of R, G, B (or grey) pixels at full quality; with a scan script when one is given.
Bytes Jpeg(std::uint32_t width, std::uint32_t height, int components, const Bytes& pixels,
           const std::vector<jpeg_scan_info>& scans = {})
{
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    // The error handler must be in place before the compressor is created, because creating it can
    // already report errors. The standard handler ends the process on a fatal error.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output itself and grows it as needed; the final
    // address and size are in place only after jpeg_finish_compress.
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = components;
    jpeg.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and scans come
    // after, as this call would overwrite them.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 100, TRUE);
    if (!scans.empty()) {
        // Only the pointer is stored, so the caller's scans must live until compression ends.
        jpeg.scan_info = scans.data();
        jpeg.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < height) {
        // The library's row type is not const, though the compressor only reads the pixels. The
        // library advances next_scanline itself, which ends the loop.
        JSAMPROW row = const_cast<std::uint8_t*>(pixels.data()) + std::size_t{jpeg.next_scanline} * width * components;
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    // The bytes are copied out before the buffer goes. Destroying the compressor does not release
    // that buffer, so it is freed separately.
    Bytes file(buffer, buffer + size);
    jpeg_destroy_compress(&jpeg);
    std::free(buffer);
    return file;
}

// A legal progressive script for a grey image that sends every coefficient a bit at a time,
// from bit `highBit` down: (highBit + 1) x 64 scans.
std::vector<jpeg_scan_info> BitByBitScans(int highBit)
{
    std::vector<jpeg_scan_info> scans;
    for (int bit = highBit; bit >= 0; --bit) {
        // The first pass over a coefficient names no earlier bit (0); each later pass must name
        // the bit sent just before, one higher. From highBit 6 the pairs run 0/6, 6/5, 5/4 and so
        // on down to 1/0.
        const int previous = bit == highBit ? 0 : bit + 1;
        for (int coefficient = 0; coefficient < 64; ++coefficient)
            scans.push_back({1, {0}, coefficient, coefficient, previous, bit});
    }
    return scans;
}

// The JPEG with its frame header claiming another size.
Bytes JpegClaiming(Bytes jpeg, std::uint16_t width, std::uint16_t height)
{
    // The search starts past the two-byte start marker and stops at the first baseline (C0) or
    // progressive (C2) frame header. The bound keeps the last byte written, i + 8, inside the
    // file. If no such header is found, the file comes back unchanged.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // Marker, length and sample precision take five bytes, and JPEG puts the height before
            // the width.
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            break;
        }
    }
    return jpeg;
}

// No terminating zero is added. A literal passed here ends at its first zero byte, so files
// containing zeros are given as byte lists instead.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A DDS header with the pixel format given and `data` after it.
Bytes Dds(std::uint32_t width, std::uint32_t height, std::uint32_t mips, std::uint32_t pfFlags, std::uint32_t fourCC,
          std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, const Bytes& data)
{
    // 128 bytes are the four of the magic and a header of 124, which is also the size the header
    // states for itself. The pixel format block starts at 76 and states its own size, 32.
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    Put32(file, 4, 124);
    // The flag for a mip count is set only when there is more than one level, while the count
    // itself is written either way.
    Put32(file, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    // The height comes before the width in this header, the reverse of the parameter order.
    Put32(file, 12, height);
    Put32(file, 16, width);
    Put32(file, 28, mips);
    Put32(file, 76, 32);
    Put32(file, 80, pfFlags);
    Put32(file, 84, fourCC);
    Put32(file, 88, bits);
    Put32(file, 92, r);
    Put32(file, 96, g);
    Put32(file, 100, b);
    Put32(file, 104, a);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Shortens a copy, leaving the caller's file whole. A size beyond the end would pad with zeros
// instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Gives each test a device on a recording backend, so textures can be made, read back and made to
// fail without real graphics hardware. Tests pass file bytes to Load and check the result through
// FormatOf and LevelBytes.
class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_recorder = std::make_shared<GfxRecorder>();
        // The recorder is installed before the system is created, so that the system is built on
        // it. Install gets a raw pointer, so m_recorder must keep the recorder alive until
        // TearDown uninstalls it.
        GfxBackend::Install(m_recorder.get());
        m_system = GfxCreateSystem();
        ASSERT_TRUE(m_system);
        MakeDevice();
    }
    // A new device, with the recorder's caps as they are now.
    void MakeDevice()
    {
        // The old device goes before its successor is made. A failed ASSERT below returns from
        // this function only, not from the test calling it.
        m_device.reset();
        GfxPresentParameters params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        ASSERT_EQ(m_system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &m_device), HR_OK);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the device, then its system, then the backend
        // both were built on.
        m_device.reset();
        m_system.reset();
        GfxBackend::Install(nullptr);
    }

    // The texture is both input and output: one left from an earlier load is dropped when this
    // load fails, which several tests rely on.
    HResult Load(const Bytes& file, std::shared_ptr<GfxTexture>& texture)
    {
        return GfxCreateTextureFromFileInMemory(m_device.get(), file.data(), static_cast<std::uint32_t>(file.size()),
                                                GfxPool::Managed, &texture);
    }

    // The bytes of one level, row after row without padding.
    static Bytes LevelBytes(GfxTexture& texture, std::uint32_t level)
    {
        GfxSurfaceDesc desc;
        texture.GetLevelDesc(level, &desc);
        GfxLockedRect locked;
        EXPECT_EQ(texture.LockRect(level, &locked, nullptr, GfxLock::ReadOnly), HR_OK);
        // For block formats a row is a row of 4 x 4 blocks. DXT1 at 8 x 8 has 2 rows of 16 bytes,
        // so 32 bytes come back, not 8 rows of pixels.
        const std::uint32_t rowBytes = GfxFormatPitch(desc.format, desc.width);
        Bytes bytes;
        for (std::size_t row = 0; row < GfxFormatRows(desc.format, desc.height); ++row) {
            // The step from row to row is the locked pitch, which may be larger than rowBytes;
            // only rowBytes are copied, so padding never enters a comparison.
            const auto* start = static_cast<const std::uint8_t*>(locked.bits) + row * locked.pitch;
            bytes.insert(bytes.end(), start, start + rowBytes);
        }
        // The bytes have been copied by now, as locked.bits must not be used after the unlock.
        texture.UnlockRect(level);
        return bytes;
    }

    static GfxFormat FormatOf(GfxTexture& texture)
    {
        GfxSurfaceDesc desc;
        texture.GetLevelDesc(0, &desc);
        return desc.format;
    }

    std::shared_ptr<GfxRecorder> m_recorder;
    std::unique_ptr<GfxSystem> m_system;
    std::unique_ptr<GfxDevice> m_device;
};

TEST_F(TextureLoaderTest, TgaGetsItsPixelsAndABoxFilteredMipChain)
{
    // 2 x 2, 32-bit: blue, green / red, white with alpha 0.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(Load(Tga(2, 2, 32, pixels), texture), HR_OK);
    ASSERT_EQ(texture->LevelCount(), 2u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::A8R8G8B8);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.pool, GfxPool::Managed);
    EXPECT_EQ(LevelBytes(*texture, 0), pixels);
    // Each colour channel averages two 255s and two 0s, 127.5, rounded up to 128. Alpha is (255 +
    // 255 + 255 + 0) / 4 = 191.25, giving 191. The transparent white pixel counts fully, so colour
    // is not weighted by alpha.
    EXPECT_EQ(LevelBytes(*texture, 1), (Bytes{128, 128, 128, 191}));
}

TEST_F(TextureLoaderTest, TgaWithoutAlphaIsAnXFormatOfItsOwnSize)
{
    const Bytes pixels(3 * 5 * 3, 0x40);
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(Load(Tga(3, 5, 24, pixels), texture), HR_OK);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::X8R8G8B8);
    EXPECT_EQ(desc.width, 3u);
    EXPECT_EQ(desc.height, 5u);
    // Each side halves, rounding down but never below 1, until both are 1.
    EXPECT_EQ(texture->LevelCount(), 3u);  // 3x5, 1x2, 1x1
}

TEST_F(TextureLoaderTest, DdsKeepsItsFormatAndLevels)
{
    // DXT1 8 x 8 with 4 levels: 32 + 8 + 8 + 8 bytes.
    Bytes blocks(56);
    // Every byte differs, so a level copied from the wrong offset would show.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<std::uint8_t>(i);
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(Load(Dds(8, 8, 4, 0x4, 0x31545844, 0, 0, 0, 0, 0, blocks), texture), HR_OK);
    ASSERT_EQ(texture->LevelCount(), 4u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::Dxt1);
    EXPECT_EQ(LevelBytes(*texture, 0), Bytes(blocks.begin(), blocks.begin() + 32));
    // Levels 0, 1 and 2 take 32 + 8 + 8 bytes, so the last one starts at 48. Levels smaller than a
    // block still take a whole block of 8.
    EXPECT_EQ(LevelBytes(*texture, 3), Bytes(blocks.begin() + 48, blocks.end()));

    // 24-bit B, G, R widens to X8R8G8B8.
    ASSERT_EQ(Load(Dds(1, 1, 1, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, {1, 2, 3}), texture), HR_OK);
    // The file has no alpha, so the added byte is filled with 255.
    EXPECT_EQ(LevelBytes(*texture, 0), (Bytes{1, 2, 3, 255}));

    ASSERT_EQ(Load(Dds(2, 1, 1, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, {1, 2, 3, 4}), texture), HR_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::R5G6B5);
}

TEST_F(TextureLoaderTest, BadFilesAreRefusedWithoutATexture)
{
    // Exactly one 8 x 8 DXT1 level. That is too little for the case claiming four levels, but
    // enough for the unknown-code case, which leaves its code as the fault. In the giant case a
    // size computed in 32 bits would wrap, so it also tests the arithmetic.
    const Bytes dxt1(32, 0);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"noise", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"tga header cut", Cut(Tga(4, 4, 32, Bytes(64, 1)), 10)},
        {"tga beyond the size limit", Tga(9000, 1, 24, Bytes(27000, 0))},
        {"dds level missing", Dds(8, 8, 4, 0x4, 0x31545844, 0, 0, 0, 0, 0, dxt1)},
        {"dds header cut", Cut(Dds(8, 8, 1, 0x4, 0x31545844, 0, 0, 0, 0, 0, dxt1), 100)},
        {"dds unknown four cc", Dds(8, 8, 1, 0x4, 0x30315844, 0, 0, 0, 0, 0, dxt1)},
        {"dds of no width", Dds(0, 8, 1, 0x4, 0x31545844, 0, 0, 0, 0, 0, dxt1)},
        {"dds of giant size", Dds(0x10000000, 0x10000000, 1, 0x4, 0x31545844, 0, 0, 0, 0, 0, dxt1)},
        {"dds odd masks", Dds(2, 2, 1, 0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, Bytes(16, 0))},
    };
    std::shared_ptr<GfxTexture> texture;
    for (const Case& c : cases) {
        ASSERT_EQ(Load(Tga(1, 1, 24, {1, 2, 3}), texture), HR_OK);  // a failure drops what was there
        EXPECT_EQ(Load(c.file, texture), HR_GFX_INVALID_DATA) << c.what;
        EXPECT_FALSE(texture) << c.what;
    }
    // A null device or null data is the caller's mistake and gets INVALID_CALL, distinct from the
    // INVALID_DATA of a bad file.
    EXPECT_EQ(GfxCreateTextureFromFileInMemory(nullptr, dxt1.data(), 32, GfxPool::Managed, &texture),
              HR_GFX_INVALID_CALL);
    EXPECT_EQ(GfxCreateTextureFromFileInMemory(m_device.get(), nullptr, 32, GfxPool::Managed, &texture),
              HR_GFX_INVALID_CALL);
}

TEST_F(TextureLoaderTest, DeviceFailuresComeBack)
{
    m_recorder->Fail(GfxCall::CreateTexture, HR_GFX_OUT_OF_VIDEO_MEMORY, 1);
    std::shared_ptr<GfxTexture> texture;
    EXPECT_EQ(Load(Tga(1, 1, 24, {1, 2, 3}), texture), HR_GFX_OUT_OF_VIDEO_MEMORY);
    EXPECT_FALSE(texture);
    // Locking comes after the texture has been created, so this checks that a texture which could
    // not be filled is not handed out.
    m_recorder->Fail(GfxCall::LockRect, HR_GFX_INVALID_CALL, 1);
    EXPECT_TRUE(Failed(Load(Tga(1, 1, 24, {1, 2, 3}), texture)));
    EXPECT_FALSE(texture);
}

TEST_F(TextureLoaderTest, EveryNamedFormatLoadsWithItsPixels)
{
    const Bytes blueGreenRedWhite = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const Bytes withAlpha = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 0};
    const Bytes grey55 = {0x55, 0x55, 0x55, 255};
    struct Case {
        const char* what;
        Bytes file;
        GfxFormat format;
        Bytes level0;  // B, G, R, A
    };
    // In the first BMP each row is 6 bytes padded to 8, red and white stored first, so the loader
    // has to flip the rows to put blue and green on top. In the 8-bit BMP and the mapped TGA the
    // indices are 1, 0, so the second palette entry must appear first.
    const Case cases[] = {
        {"bmp of 24 bits, bottom row first, rows padded",
         Bmp(2, 2, 24, {0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}), GfxFormat::X8R8G8B8,
         blueGreenRedWhite},
        {"bmp of 8 bits, top row first", Bmp(2, -1, 8, {1, 0, 0, 0}, {10, 20, 30, 0, 40, 50, 60, 0}),
         GfxFormat::X8R8G8B8, {40, 50, 60, 255, 10, 20, 30, 255}},
        {"png with alpha", Png(2, 2, PNG_FORMAT_BGRA, withAlpha), GfxFormat::A8R8G8B8, withAlpha},
        {"grey png", Png(2, 1, PNG_FORMAT_GRAY, {0x10, 0xF0}), GfxFormat::X8R8G8B8,
         {0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 255}},
        {"colour-mapped tga", TgaOfType(1, 2, 1, 8, {1, 2, 3, 4, 5, 6}, {1, 0}), GfxFormat::X8R8G8B8,
         {4, 5, 6, 255, 1, 2, 3, 255}},
        {"rle grey tga", GreyRleTga(3, 1), GfxFormat::X8R8G8B8, Concat(Concat(grey55, grey55), grey55)},
    };
    for (const Case& c : cases) {
        std::shared_ptr<GfxTexture> texture;
        ASSERT_EQ(Load(c.file, texture), HR_OK) << c.what;
        EXPECT_EQ(FormatOf(*texture), c.format) << c.what;
        EXPECT_EQ(LevelBytes(*texture, 0), c.level0) << c.what;
    }
}

TEST_F(TextureLoaderTest, JpegColourAndGreyLoadOpaqueWithAMipChain)
{
    struct Case {
        const char* what;
        int components;
        Bytes pixel;     // as given to the encoder
        Bytes expected;  // B, G, R, A
    };
    // The encoder takes R, G, B and the texture holds B, G, R, A, so 200, 100, 50 must come back
    // as 50, 100, 200 with alpha 255.
    const Case cases[] = {
        {"colour", 3, {200, 100, 50}, {50, 100, 200, 255}},
        {"grey", 1, {0x80}, {0x80, 0x80, 0x80, 255}},
    };
    for (const Case& c : cases) {
        Bytes pixels;
        // One flat colour over the whole image keeps coding losses tiny, so a tolerance of 2 is
        // enough for the comparison below.
        for (int i = 0; i < 64; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        std::shared_ptr<GfxTexture> texture;
        ASSERT_EQ(Load(Jpeg(8, 8, c.components, pixels), texture), HR_OK) << c.what;
        EXPECT_EQ(FormatOf(*texture), GfxFormat::X8R8G8B8) << c.what;
        EXPECT_EQ(texture->LevelCount(), 4u) << c.what;
        const Bytes level0 = LevelBytes(*texture, 0);
        // Stops here on a wrong size, before the loop compares byte by byte.
        ASSERT_EQ(level0.size(), 64u * 4) << c.what;
        for (std::size_t i = 0; i < level0.size(); ++i)
            EXPECT_NEAR(level0[i], c.expected[i % 4], 2) << c.what << " byte " << i;
    }
}

// Every scan of a progressive file is a pass over the whole image, so a file of hundreds of tiny
// scans costs far more than its size says; past 500 scans (libjpeg-turbo's own advice) it is refused.
TEST_F(TextureLoaderTest, ProgressiveJpegLoadsUpToFiveHundredScans)
{
    const Bytes grey(64, 0x80);
    std::shared_ptr<GfxTexture> texture;
    // Bits 6 to 0 are 7 passes over 64 coefficients, 448 scans; bits 8 to 0 are 9 passes, 576. The
    // image is the same in both, so only the scan count can decide.
    EXPECT_EQ(Load(Jpeg(8, 8, 1, grey, BitByBitScans(6)), texture), HR_OK) << "448 scans";
    EXPECT_EQ(Load(Jpeg(8, 8, 1, grey, BitByBitScans(8)), texture), HR_GFX_INVALID_DATA) << "576 scans";
    // The texture from the 448-scan load was still held here, so this also shows that a refusal
    // clears it.
    EXPECT_FALSE(texture);
}

// Only the formats the engine names reach a decoder: the image library behind TGA and BMP also
// reads these, and some of its readers over-read or overflow on headers like the first two.
TEST_F(TextureLoaderTest, OtherFormatsAreRefusedBeforeAnyDecoderSeesThem)
{
    struct Case {
        const char* what;
        Bytes file;
    };
    // The cases called whole are meant as complete images of their formats, so their refusal
    // cannot be put down to missing data.
    const Case cases[] = {
        {"16-bit pgm header", Text("P5 4000 4000 65535 ")},
        {"ppm of an overflowing width", Text("P6 99999999999 1 255 ")},
        {"whole 1x1 pgm", Text("P5 1 1 255 \x80")},
        {"whole 1x1 gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, 0x21, 0xF9,
                           4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B}},
        {"whole 1x1 radiance hdr", Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x81")},
        {"psd header", Concat(Text("8BPS"), Bytes(40, 1))},
    };
    for (const Case& c : cases) {
        std::shared_ptr<GfxTexture> texture;
        EXPECT_EQ(Load(c.file, texture), HR_GFX_INVALID_DATA) << c.what;
        EXPECT_FALSE(texture) << c.what;
    }
}

// A header alone must not become an image of zeros: an uncompressed file holds all its pixels,
// an RLE one at least the fewest packets that could hold them.
TEST_F(TextureLoaderTest, HeadersClaimingMissingPixelsAreRefused)
{
    const Bytes bmp8192Header = Cut(Bmp(8192, 8192, 24, {}), 54);
    struct Case {
        const char* what;
        Bytes file;
    };
    // Several cases miss by very little. 200 RLE pixels need two packets, 4 bytes, and 3 are left.
    // The map needs 6 bytes and has 4. The 1 x 2 BMP has rows of 3 bytes padded to 4, and only the
    // last padding byte is gone.
    const Case cases[] = {
        {"tga header of 8192 x 8192", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 0x20, 0x28}},
        {"bmp header of 8192 x 8192", bmp8192Header},
        {"tga without its last pixel", Tga(4, 4, 32, Bytes(63, 1))},
        {"colour-mapped tga without its last index", TgaOfType(1, 2, 1, 8, {1, 2, 3, 4, 5, 6}, {1})},
        {"colour-mapped tga without its whole map", Cut(TgaOfType(1, 2, 1, 8, {1, 2, 3, 4, 5, 6}, {}), 22)},
        {"rle tga with too few packets", Cut(GreyRleTga(200, 1), 18 + 3)},
        {"bmp without its row padding", Cut(Bmp(1, 2, 24, Bytes(8, 7)), 54 + 7)},
        {"bmp whose pixels start past its end", Cut(Bmp(1, 1, 24, Bytes(4, 7)), 54)},
    };
    for (const Case& c : cases) {
        std::shared_ptr<GfxTexture> texture;
        EXPECT_EQ(Load(c.file, texture), HR_GFX_INVALID_DATA) << c.what;
        EXPECT_FALSE(texture) << c.what;
    }
    std::shared_ptr<GfxTexture> texture;
    // The counterpart of the cut files: these load, so the missing bytes were the reason for the
    // refusals above.
    EXPECT_EQ(Load(Tga(4, 4, 32, Bytes(64, 1)), texture), HR_OK) << "the same tga whole";
    EXPECT_EQ(Load(Bmp(1, 2, 24, Bytes(8, 7)), texture), HR_OK) << "the same bmp whole";
}

TEST_F(TextureLoaderTest, ImagesOverThePixelBudgetAreRefusedBeforeDecoding)
{
    const Bytes tinyPng = Png(1, 1, PNG_FORMAT_GRAY, {0});
    const Bytes tinyJpeg = Jpeg(8, 8, 1, Bytes(64, 0));
    struct Case {
        const char* what;
        Bytes file;
    };
    // 4097 x 4096 is 4096 pixels more than 4096 x 4096, and both sides are under 8192, so the
    // total must cause the refusal. The RLE file holds them all in 131104 packets, about 256 KB. A
    // 1-bit row of 4097 pixels pads to 516 bytes. The last case has few pixels but one side too
    // long.
    const Case cases[] = {
        {"rle tga of 4097 x 4096 with all its packets", GreyRleTga(4097, 4096)},
        {"1-bit bmp of 4097 x 4096 with its rows", Bmp(4097, 4096, 1, Bytes(516 * 4096, 0), {0, 0, 0, 0, 9, 9, 9, 0})},
        {"png claiming 4097 x 4096", PngClaiming(tinyPng, 4097, 4096)},
        {"jpeg claiming 4097 x 4096", JpegClaiming(tinyJpeg, 4097, 4096)},
        {"rle tga wider than 8192", GreyRleTga(8193, 1)},
    };
    for (const Case& c : cases) {
        std::shared_ptr<GfxTexture> texture;
        EXPECT_EQ(Load(c.file, texture), HR_GFX_INVALID_DATA) << c.what;
        EXPECT_FALSE(texture) << c.what;
    }
    GfxCaps caps = m_recorder->Caps();
    // The device's own width limit is raised to the loader's, so that the device cannot be what
    // refuses the widest image. The caps are taken up by a new device, hence MakeDevice.
    caps.maxTextureWidth = kMaxImageSide;
    m_recorder->SetCaps(caps);
    MakeDevice();
    std::shared_ptr<GfxTexture> texture;
    EXPECT_EQ(Load(GreyRleTga(8192, 2), texture), HR_OK) << "as wide as may be";
    // The unaltered PNG and JPEG load, so the sizes claimed in their headers were what got them
    // refused.
    EXPECT_EQ(Load(tinyPng, texture), HR_OK);
    EXPECT_EQ(Load(tinyJpeg, texture), HR_OK);
}

// Short fuzz runs: every format from a small valid file; the loader makes a texture or refuses,
// and never reads outside the bytes it is given (the sanitizers watch).
struct FuzzCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The file is
    // built when the test runs, not while the table is initialised.
    Bytes (*make)();
    std::vector<std::string> fragments;
};

// Lengths are given explicitly because a zero byte would otherwise end the literal. This must stay
// above kFuzzCases, whose initialisation reads it through With. The last entry is 8192 as a 16-bit
// little-endian number, the longest side allowed.
const std::vector<std::string> kNumberFragments = {std::string(4, '\xFF'), std::string(4, '\0'),
                                                   std::string("\xFF\xFF\xFF\x7F", 4), std::string("\0\x20", 2)};

std::vector<std::string> With(std::vector<std::string> fragments)
{
    fragments.insert(fragments.end(), kNumberFragments.begin(), kNumberFragments.end());
    return fragments;
}

// 16 pixels of four bytes with the values 0, 4, 8 up to 252, all different, so the multiplication
// never passes 255.
Bytes Rgba4x4()
{
    Bytes pixels;
    for (std::uint8_t i = 0; i < 64; ++i)
        pixels.push_back(static_cast<std::uint8_t>(i * 4));
    return pixels;
}

// The data matches each size. The RLE TGA has 360 pixels in runs of 128, 128 and 104 that cross
// its 40-pixel rows. In the mapped TGA 0x8F repeats index 2 for all 16 pixels. Names become part
// of the test names, so they may hold only letters, digits and underscores.
const FuzzCase kFuzzCases[] = {
    {"Tga", [] { return Tga(4, 4, 32, Rgba4x4()); }, With({std::string("\x0A\x20", 2), std::string("\x09", 1)})},
    {"RleTga", [] { return GreyRleTga(40, 9); }, With({std::string("\x7F", 1), std::string("\xFF\x01", 2)})},
    {"MappedTga", [] { return TgaOfType(9, 4, 4, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0x8F, 2}); },
     With({std::string("\x01\x00", 2)})},
    {"Bmp", [] { return Bmp(3, 3, 24, Bytes(36, 0x42)); }, With({"BM", std::string("\x28\0\0\0", 4)})},
    {"PaletteBmp", [] { return Bmp(5, -3, 4, Bytes(12, 0x12), {1, 2, 3, 0, 4, 5, 6, 0}); },
     With({std::string("\x03\0\0\0", 4)})},
    {"Png", [] { return Png(4, 4, PNG_FORMAT_BGRA, Rgba4x4()); }, With({"IHDR", "IDAT", "IEND", "tRNS", "PLTE"})},
    {"Jpeg", [] { return Jpeg(16, 8, 3, Bytes(16 * 8 * 3, 0x63)); },
     With({"\xFF\xC0", "\xFF\xC2", "\xFF\xC4", "\xFF\xDA", "\xFF\xD9", "\xFF\xDD"})},
    {"Dds", [] { return Dds(8, 8, 4, 0x4, 0x31545844, 0, 0, 0, 0, 0, Bytes(56, 0x33)); },
     With({"DXT1", "DXT5", "DDS "})},
};

// GoogleTest finds this by argument type, so it must stay in FuzzCase's namespace; without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const FuzzCase& fuzzCase, std::ostream* out) { *out << fuzzCase.name; }

// Each format runs as a test of its own, with a fresh recorder and device from the base fixture.
class TextureFuzzTest : public TextureLoaderTest, public ::testing::WithParamInterface<FuzzCase> {};

TEST_P(TextureFuzzTest, LoadsOrRefusesWhateverTheBytes)
{
    const Bytes valid = GetParam().make();
    const SPFuzzInput input{std::string(valid.begin(), valid.end()), GetParam().fragments, ""};
    int loaded = 0;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        // Clears what earlier inputs recorded, so the records do not pile up over the run.
        m_recorder->ClearRecords();
        std::shared_ptr<GfxTexture> texture;
        const HResult hr = GfxCreateTextureFromFileInMemory(m_device.get(), bytes.data(),
                                                            static_cast<std::uint32_t>(bytes.size()), GfxPool::Managed,
                                                            &texture);
        // Checked both ways: success must come with a texture, and a refusal must leave none. The
        // pointer is new for each input, so nothing from an earlier one can pass for a result.
        EXPECT_EQ(texture != nullptr, hr == HR_OK) << hr;
        loaded += hr == HR_OK;
    });
    EXPECT_GT(runs, 50);
    // At least one altered file must load too, or the run would have exercised little but the
    // refusals.
    EXPECT_GT(loaded, 1) << "only the valid file loaded";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, TextureFuzzTest, ::testing::ValuesIn(kFuzzCases),
                         [](const ::testing::TestParamInfo<FuzzCase>& info) { return std::string(info.param.name); });

TEST(DdsFileFuzz, HeadersReadOrAreRefusedWhateverTheirBytes)
{
    // 128 + 32 + 8 + 2 + 1 pixels at two bytes each make 342 bytes, exactly what the five levels
    // need, so a header raised to claim more runs past the end.
    const std::size_t levelBytes = (16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1) * 2;  // R5G6B5, 5 levels
    const Bytes valid = Dds(16, 8, 5, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, Bytes(levelBytes, 1));
    const SPFuzzInput input{std::string(valid.begin(), valid.end()),
                            With({"DXT1", "DXT3", "DDS ", std::string("\x7C\0\0\0", 4)}), ""};
    int read = 0;
    const int runs = FuzzReader(input, [&](const std::vector<char>& bytes) {
        DdsImage image;
        // A refused header is a valid outcome and ends only this input, as the return leaves just
        // the lambda.
        if (!ReadDdsFile(bytes.data(), bytes.size(), image))
            return;
        ++read;
        ASSERT_FALSE(image.levels.empty());
        // Levels are described by offset and size within the file, so each must end at or before
        // its last byte for a later copy to stay inside.
        for (const DdsLevel& level : image.levels)
            EXPECT_LE(level.offset + level.size, bytes.size());
    });
    EXPECT_GT(runs, 200);
    // More than one success is needed, so that the bounds check has run on some altered headers as
    // well.
    EXPECT_GT(read, 1);
}

}  // namespace
