// Small helpers of the graphics tests: an offscreen GL device, reading back the render target,
// vertex records and colour comparison with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Gfx.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"

namespace GfxTest {

using namespace Platform;

// The engine's mesh vertex (FVF 0x2D2).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    GfxColor diffuse;
    GfxColor specular;
    float u0, v0;
    float u1, v1;
};
// Three floats of position, three of normal, two colours and two texture pairs make 12 + 12 + 4 +
// 4 + 8 + 8 = 48 bytes. DrawMeshBuffers passes this size as the stream's stride, so a new or
// padded field would shift each vertex after the first.
static_assert(sizeof(MeshVertex) == 48);

// A pre-transformed vertex (FVF 0x144).
struct ScreenVertex {
    float x, y, z, rhw;
    GfxColor diffuse;
    float u, v;
};
// 16 + 4 + 8 = 28 bytes, the stride that DrawScreenStrip hands over together with the raw
// vertices.
static_assert(sizeof(ScreenVertex) == 28);

inline GfxPresentParameters WindowedParameters(std::uint32_t width, std::uint32_t height,
                                               GfxFormat format = GfxFormat::A8R8G8B8)
{
    GfxPresentParameters params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = format;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = GfxFormat::D16;
    params.presentationInterval = GfxPresentInterval::Immediate;
    return params;
}

// An offscreen OpenGL device drawing into a back buffer of the given size.
struct GlDeviceFixture : ::testing::Test {
    // SetUp calls this with 32 x 32; a test may call it again for another size or format. The
    // ASSERTs leave only this function, so after a failure the caller runs on and has to check for
    // itself before it uses `device`.
    void MakeDevice(std::uint32_t width, std::uint32_t height, GfxFormat format = GfxFormat::A8R8G8B8)
    {
        GfxBackend::Install(nullptr);
        system = GfxCreateSystem();
        ASSERT_NE(system, nullptr) << "no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
        GfxPresentParameters params = WindowedParameters(width, height, format);
        ASSERT_EQ(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device), HR_OK);
    }
    void SetUp() override { MakeDevice(32, 32); }

    // The render target's pixels, top row first, as A8R8G8B8 values.
    std::vector<GfxColor> Pixels()
    {
        std::shared_ptr<GfxSurface> target;
        EXPECT_EQ(device->GetRenderTarget(0, &target), HR_OK);
        return SurfacePixels(*target);
    }
    // Works on any lockable surface whose pixels are 32 bits wide, not just the render target. The
    // result has width x height entries without row padding, so pixel (x, y) is at y * width + x.
    static std::vector<GfxColor> SurfacePixels(GfxSurface& surface)
    {
        GfxSurfaceDesc desc;
        EXPECT_EQ(surface.GetDesc(&desc), HR_OK);
        GfxLockedRect locked;
        // Widened before the multiplication, so the count is not formed in 32 bits. The entries
        // start as zero.
        std::vector<GfxColor> pixels(static_cast<std::size_t>(desc.width) * desc.height);
        const HResult locking = surface.LockRect(&locked, nullptr, GfxLock::ReadOnly);
        EXPECT_EQ(locking, HR_OK) << "the surface cannot be read back";
        // The vector already has its full size here, so a caller that indexes it after a failed
        // lock reads zeros instead of running past the end.
        if (locking != HR_OK)
            return pixels;
        // Rows start `pitch` bytes apart, which may be more than width * 4, so the row is found on
        // a byte pointer and only then read as colours. With a width of 32 and a pitch of 256, row
        // 1 starts at byte 256, not at 128.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x)
                pixels[y * desc.width + x] =
                    static_cast<const GfxColor*>(static_cast<const void*>(static_cast<const std::uint8_t*>(locked.bits) +
                                                                          y * locked.pitch))[x];
        surface.UnlockRect();
        return pixels;
    }
    // Copies the whole target for one pixel; a test that looks at many should call Pixels() once
    // and index that. The point has to lie inside the target: (3, 2) in a 32 wide target is entry
    // 2 * 32 + 3 = 67.
    GfxColor Pixel(int x, int y)
    {
        GfxSurfaceDesc desc;
        std::shared_ptr<GfxSurface> target;
        device->GetRenderTarget(0, &target);
        target->GetDesc(&desc);
        return Pixels()[static_cast<std::size_t>(y) * desc.width + x];
    }

    struct MeshBuffers {
        std::shared_ptr<GfxVertexBuffer> vertices;
        std::shared_ptr<GfxIndexBuffer> indices;
        std::uint32_t vertexCount = 0;
        std::uint32_t triangleCount = 0;
    };
    // Managed buffers holding mesh vertices and 16-bit indices.
    MeshBuffers MakeMeshBuffers(const std::vector<MeshVertex>& vertices, const std::vector<std::uint16_t>& indices)
    {
        MeshBuffers buffers;
        const auto vbBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(MeshVertex));
        // Two bytes an index, matching the Index16 format asked for below.
        const auto ibBytes = static_cast<std::uint32_t>(indices.size() * 2);
        EXPECT_EQ(device->CreateVertexBuffer(vbBytes, GfxUsage::WriteOnly, GfxFvf::Mesh, GfxPool::Managed,
                                             &buffers.vertices),
                  HR_OK);
        EXPECT_EQ(device->CreateIndexBuffer(ibBytes, GfxUsage::WriteOnly, GfxFormat::Index16, GfxPool::Managed,
                                            &buffers.indices),
                  HR_OK);
        void* data = nullptr;
        // A failed EXPECT does not stop the function, so the pointer is tested again before it is
        // used. Offset 0 and size 0 lock the whole buffer, as in Direct3D.
        if (buffers.vertices && buffers.vertices->Lock(0, 0, &data, 0) == HR_OK) {
            std::memcpy(data, vertices.data(), vbBytes);
            buffers.vertices->Unlock();
        }
        if (buffers.indices && buffers.indices->Lock(0, 0, &data, 0) == HR_OK) {
            std::memcpy(data, indices.data(), ibBytes);
            buffers.indices->Unlock();
        }
        buffers.vertexCount = static_cast<std::uint32_t>(vertices.size());
        // Indices left over after the last full triangle are not drawn: 7 indices give 2
        // triangles.
        buffers.triangleCount = static_cast<std::uint32_t>(indices.size() / 3);
        return buffers;
    }
    // Draws the buffers as a triangle list, inside a scene.
    void DrawMeshBuffers(const MeshBuffers& buffers)
    {
        // Format, stream and indices stay set on the device after the draw. A later draw in the
        // same test that relies on others must set them itself.
        ASSERT_EQ(device->SetFVF(GfxFvf::Mesh), HR_OK);
        ASSERT_EQ(device->SetStreamSource(0, buffers.vertices.get(), 0, sizeof(MeshVertex)), HR_OK);
        ASSERT_EQ(device->SetIndices(buffers.indices.get()), HR_OK);
        ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, buffers.vertexCount, 0,
                                               buffers.triangleCount),
                  HR_OK);
    }
    void DrawMesh(const std::vector<MeshVertex>& vertices, const std::vector<std::uint16_t>& indices)
    {
        // The temporary buffers live until the end of this statement, which covers the whole draw.
        DrawMeshBuffers(MakeMeshBuffers(vertices, indices));
    }

    // Members are destroyed in reverse order, so the device goes before the system that created
    // it. Keep the two in this order.
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
};

// A mesh vertex at a position with a normal and a diffuse colour.
inline MeshVertex Vertex(float x, float y, float z, SPVector3 normal = {0, 0, -1}, GfxColor diffuse = 0xFFFFFFFF,
                         float u = 0, float v = 0)
{
    // Specular and the second texture coordinates are zero; a test that needs them sets the fields
    // afterwards.
    return {x, y, z, normal.x, normal.y, normal.z, diffuse, 0, u, v, 0, 0};
}

// Returned as int so that the difference of two channels can be negative. Channel(0x80FF4020, 16)
// is 0xFF, the red.
inline int Channel(GfxColor color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Each of A, R, G, B within `tolerance` steps of 255.
inline ::testing::AssertionResult ColorNear(GfxColor actual, GfxColor expected, int tolerance = 2)
{
    // Goes through blue, green, red and alpha and reports the first that is too far off. The limit
    // is inclusive: with a tolerance of 2, a difference of 2 passes and 3 fails.
    for (const int shift : {0, 8, 16, 24})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "colour %08X is not near %08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// The colour of four floats in 0..1, as the device would store it.
inline GfxColor ToColor(float r, float g, float b, float a = 1.0f)
{
    // Clamped first, because a value above 1 would spill into the next channel when shifted.
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5,
    // cut to 255.
    const auto channel = [](float value) {
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return static_cast<GfxColor>(value * 255.0f + 0.5f);
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// A screen rectangle from (left, top) to (right, bottom) as a two-triangle strip.
inline std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, float z,
                                            GfxColor color)
{
    // The strip's triangles are corners 0-1-2 and 1-2-3, which share the diagonal from bottom
    // right to top left; another order would leave part of the rectangle uncovered. An rhw of 1
    // leaves the texture coordinates without perspective.
    return {{right, top, z, 1.0f, color, 1.0f, 0.0f},
            {right, bottom, z, 1.0f, color, 1.0f, 1.0f},
            {left, top, z, 1.0f, color, 0.0f, 0.0f},
            {left, bottom, z, 1.0f, color, 0.0f, 1.0f}};
}

// Draws pre-transformed vertices as a triangle strip inside a scene.
inline void DrawScreenStrip(GfxDevice& device, const std::vector<ScreenVertex>& vertices)
{
    ASSERT_EQ(device.SetFVF(GfxFvf::ScreenQuad), HR_OK);
    // A strip of n vertices has n - 2 triangles, so the quad's 4 give 2. The size is unsigned, so
    // the vector must hold at least three vertices.
    ASSERT_EQ(device.DrawPrimitiveUP(GfxPrimitive::TriangleStrip, static_cast<std::uint32_t>(vertices.size() - 2),
                                     vertices.data(), sizeof(ScreenVertex)),
              HR_OK);
}

}  // namespace GfxTest
