#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Platform/TextureLoader.h"

using namespace Platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An uncompressed top-left TGA of B, G, R(, A) pixels.
Bytes Tga(std::uint16_t width, std::uint16_t height, int bits, const Bytes& pixels)
{
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                  static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
                  static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits == 32 ? 0x28 : 0x20)};
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// A DDS header with the pixel format given and `data` after it.
Bytes Dds(std::uint32_t width, std::uint32_t height, std::uint32_t mips, std::uint32_t pfFlags, std::uint32_t fourCC,
          std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, const Bytes& data)
{
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    Put32(file, 4, 124);
    Put32(file, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));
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

Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_recorder = std::make_shared<GfxRecorder>();
        GfxBackend::Install(m_recorder.get());
        m_system = GfxCreateSystem();
        ASSERT_TRUE(m_system);
        GfxPresentParameters params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        ASSERT_EQ(m_system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &m_device), HR_OK);
    }
    void TearDown() override
    {
        m_device.reset();
        m_system.reset();
        GfxBackend::Install(nullptr);
    }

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
        const std::uint32_t rowBytes = GfxFormatPitch(desc.format, desc.width);
        Bytes bytes;
        for (std::size_t row = 0; row < GfxFormatRows(desc.format, desc.height); ++row) {
            const auto* start = static_cast<const std::uint8_t*>(locked.bits) + row * locked.pitch;
            bytes.insert(bytes.end(), start, start + rowBytes);
        }
        texture.UnlockRect(level);
        return bytes;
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
    EXPECT_EQ(texture->LevelCount(), 3u);  // 3x5, 1x2, 1x1
}

TEST_F(TextureLoaderTest, DdsKeepsItsFormatAndLevels)
{
    // DXT1 8 x 8 with 4 levels: 32 + 8 + 8 + 8 bytes.
    Bytes blocks(56);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<std::uint8_t>(i);
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(Load(Dds(8, 8, 4, 0x4, 0x31545844, 0, 0, 0, 0, 0, blocks), texture), HR_OK);
    ASSERT_EQ(texture->LevelCount(), 4u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::Dxt1);
    EXPECT_EQ(LevelBytes(*texture, 0), Bytes(blocks.begin(), blocks.begin() + 32));
    EXPECT_EQ(LevelBytes(*texture, 3), Bytes(blocks.begin() + 48, blocks.end()));

    // 24-bit B, G, R widens to X8R8G8B8.
    ASSERT_EQ(Load(Dds(1, 1, 1, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, {1, 2, 3}), texture), HR_OK);
    EXPECT_EQ(LevelBytes(*texture, 0), (Bytes{1, 2, 3, 255}));

    ASSERT_EQ(Load(Dds(2, 1, 1, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, {1, 2, 3, 4}), texture), HR_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, GfxFormat::R5G6B5);
}

TEST_F(TextureLoaderTest, BadFilesAreRefusedWithoutATexture)
{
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
    m_recorder->Fail(GfxCall::LockRect, HR_GFX_INVALID_CALL, 1);
    EXPECT_TRUE(Failed(Load(Tga(1, 1, 24, {1, 2, 3}), texture)));
    EXPECT_FALSE(texture);
}

}  // namespace
