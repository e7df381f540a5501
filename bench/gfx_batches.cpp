// The two shapes of frame the renderer makes on the GL device: one merged batch of 65,536
// vertices written anew each frame into a discarded dynamic buffer, and 100 small separate
// draws of one mesh, each with its own world matrix and the states set again to the values they
// have. Runs offscreen (Mesa's software renderer without a GPU).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Gfx.h"

namespace {
using namespace Platform;

// Six floats (24 bytes), two 4-byte colours (8) and four floats (16) make 48 bytes without
// padding. The order and size must agree with GfxFvf::Mesh, since the device reads the raw bytes
// by that format.
struct MeshVertex {
    float x, y, z, nx, ny, nz;
    GfxColor diffuse, specular;
    float u0, v0, u1, v1;
};
// Both benchmarks write 48 as a literal for stream strides and buffer sizes, so a change to the
// vertex has to change those literals too.
static_assert(sizeof(MeshVertex) == 48);

// The most that 16-bit indices can address: the last vertex is 65535.
constexpr std::uint32_t kBatchVertices = 65536;
// Four vertices and six indices a quad: 16,384 quads, 98,304 indices, 32,768 triangles.
constexpr std::uint32_t kBatchIndices = kBatchVertices / 4 * 6;

// The members' order matters: the device is declared after the system and so is destroyed before
// it.
struct Frame {
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;

    // On failure the benchmark is already marked as skipped, and the caller must return without
    // touching the device, which may be null. The transforms, material, light and vertex format
    // set here hold for all the frames that follow.
    bool Open(benchmark::State& state)
    {
        // The last argument 0 keeps a driver the user has already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        system = GfxCreateSystem();
        GfxPresentParameters params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = GfxFormat::D16;
        // Presents without waiting for the display's refresh, which would otherwise set the frame
        // time.
        params.presentationInterval = GfxPresentInterval::Immediate;
        if (!system || Failed(system->CreateDevice(GfxBehaviour::HardwareVertexProcessing, &params, &device))) {
            state.SkipWithError("no OpenGL device");
            return false;
        }
        // A vertical angle of 63 degrees seen from 14.5 units away shows about 8.9 units up and
        // down and 11.8 to each side at z = 0, so the whole of the batch stays in view at every
        // phase.
        device->SetTransform(GfxTransform::Projection, MatrixPerspectiveFovLH(1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f));
        device->SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, -14.5f}, {0, 0, 0}, {0, 1, 0}));
        GfxMaterial material;
        material.diffuse = material.ambient = {1, 1, 1, 1};
        device->SetMaterial(material);
        GfxLight light;
        light.type = GfxLightType::Directional;
        // The light travels along +z, straight against the batch's normals of (0, 0, -1), so its
        // quads are fully lit.
        light.direction = {0, 0, 1};
        light.diffuse = {1, 1, 1, 1};
        device->SetLight(0, light);
        device->LightEnable(0, true);
        // The box builds opposite faces with the same corner order, so one of each pair winds the
        // other way; culling would drop it.
        device->SetRenderState(GfxRenderState::CullMode, GfxCull::None);
        device->SetFVF(GfxFvf::Mesh);
        return true;
    }
    // Call it after the timing loop, when the iteration count is final. Taking the difference from
    // `before` leaves out what the setup did, and dividing by the iterations gives figures for one
    // frame.
    void Report(benchmark::State& state, const GfxStatistics& before)
    {
        const GfxStatistics after = device->Statistics();
        const auto frames = static_cast<double>(state.iterations());
        state.counters["draws/frame"] = static_cast<double>(after.drawCalls - before.drawCalls) / frames;
        state.counters["stateCommands/frame"] = static_cast<double>(after.stateCommands - before.stateCommands) / frames;
        state.counters["uploadKB/frame"] = static_cast<double>(after.uploadBytes - before.uploadBytes) / 1024.0 / frames;
    }
};

// Quads of 4 vertices laid over the view, the whole buffer full.
void FillBatch(MeshVertex* vertices, std::uint16_t* indices, float phase)
{
    // Quads stand in 128 columns and 128 rows. Quad 129 is column 1, row 1: x = -9.84 + phase, y =
    // -3.94, its vertices start at 516 and its indices are 516, 517, 518, 518, 517, 519.
    for (std::uint32_t quad = 0; quad < kBatchVertices / 4; ++quad) {
        const float x = static_cast<float>(quad % 128) * 0.16f - 10.0f + phase;
        const float y = static_cast<float>(quad / 128) * 0.06f - 4.0f;
        const float corners[4][2] = {{0, 0}, {0.1f, 0}, {0, 0.05f}, {0.1f, 0.05f}};
        for (int corner = 0; corner < 4; ++corner)
            vertices[quad * 4 + static_cast<std::uint32_t>(corner)] = {
                x + corners[corner][0], y + corners[corner][1], 0, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0};
        // At most 65532, so even first + 3 fits in 16 bits.
        const auto first = static_cast<std::uint16_t>(quad * 4);
        const std::uint16_t quadIndices[6] = {first, static_cast<std::uint16_t>(first + 1),
                                              static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 2),
                                              static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 3)};
        std::memcpy(indices + quad * 6, quadIndices, sizeof(quadIndices));
    }
}

void BM_OneMergedBatchOf65536Vertices(benchmark::State& state)
{
    Frame frame;
    if (!frame.Open(state))
        return;
    // The buffers below are declared after `frame`, so they are released before the device.
    GfxDevice& device = *frame.device;
    // Two pairs that alternate, as the engine's batch buffer does.
    std::shared_ptr<GfxVertexBuffer> vertexBuffers[2];
    std::shared_ptr<GfxIndexBuffer> indexBuffers[2];
    for (int pair = 0; pair < 2; ++pair) {
        device.CreateVertexBuffer(kBatchVertices * 48, GfxUsage::Dynamic | GfxUsage::WriteOnly, GfxFvf::Mesh,
                                  GfxPool::Default, &vertexBuffers[pair]);
        device.CreateIndexBuffer(kBatchIndices * 2, GfxUsage::Dynamic | GfxUsage::WriteOnly, GfxFormat::Index16,
                                 GfxPool::Default, &indexBuffers[pair]);
    }
    // Taken once the buffers exist, so that only the frames are counted.
    const GfxStatistics before = device.Statistics();
    int pair = 0;
    float phase = 0;
    for (auto _ : state) {
        // Null until a Lock hands out memory; the fill is skipped unless both did.
        void* vertices = nullptr;
        void* indices = nullptr;
        vertexBuffers[pair]->Lock(0, 0, &vertices, GfxLock::Discard | GfxLock::NoSysLock);
        indexBuffers[pair]->Lock(0, 0, &indices, GfxLock::Discard | GfxLock::NoSysLock);
        if (vertices && indices)
            FillBatch(static_cast<MeshVertex*>(vertices), static_cast<std::uint16_t*>(indices), phase);
        vertexBuffers[pair]->Unlock();
        indexBuffers[pair]->Unlock();
        device.BeginScene();
        device.Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
        device.SetStreamSource(0, vertexBuffers[pair].get(), 0, 48);
        device.SetIndices(indexBuffers[pair].get());
        device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, kBatchVertices, 0, kBatchIndices / 3);
        device.EndScene();
        device.Present();
        // Switches between 0 and 1, so a frame never writes the pair drawn just before it.
        pair ^= 1;
        // Moves the quads a little each frame, so the vertex data changes; the shift goes back to
        // 0 once it has passed 1.
        phase = phase > 1.0f ? 0.0f : phase + 0.01f;
    }
    frame.Report(state, before);
}
BENCHMARK(BM_OneMergedBatchOf65536Vertices)->Unit(benchmark::kMillisecond);

void BM_HundredSmallDraws(benchmark::State& state)
{
    Frame frame;
    if (!frame.Open(state))
        return;
    GfxDevice& device = *frame.device;
    // A box of 24 vertices and 12 triangles, in the managed pool like the engine's chunks.
    std::vector<MeshVertex> box;
    std::vector<std::uint16_t> boxIndices;
    // Faces 2k and 2k + 1 are the two sides across axis k. Face 3 has axis 1 and c = 0.5: y is
    // 0.5, a goes to z and b to x, so its corner 1 is (-0.5, 0.5, 0.5).
    for (int face = 0; face < 6; ++face) {
        const auto first = static_cast<std::uint16_t>(box.size());
        for (int corner = 0; corner < 4; ++corner) {
            const float a = (corner & 1) ? 0.5f : -0.5f, b = (corner & 2) ? 0.5f : -0.5f;
            const float c = (face & 1) ? 0.5f : -0.5f;
            const int axis = face / 2;
            float p[3];
            p[axis] = c;
            p[(axis + 1) % 3] = a;
            p[(axis + 2) % 3] = b;
            float n[3] = {0, 0, 0};
            // Doubling the half-unit offset gives an outward normal of length 1.
            n[axis] = c * 2;
            box.push_back({p[0], p[1], p[2], n[0], n[1], n[2], 0xFFFFFFFF, 0, 0, 0, 0, 0});
        }
        for (const int i : {0, 1, 2, 2, 1, 3})
            boxIndices.push_back(static_cast<std::uint16_t>(first + i));
    }
    std::shared_ptr<GfxVertexBuffer> vb;
    std::shared_ptr<GfxIndexBuffer> ib;
    device.CreateVertexBuffer(static_cast<std::uint32_t>(box.size() * 48), GfxUsage::WriteOnly, GfxFvf::Mesh,
                              GfxPool::Managed, &vb);
    device.CreateIndexBuffer(static_cast<std::uint32_t>(boxIndices.size() * 2), GfxUsage::WriteOnly, GfxFormat::Index16,
                             GfxPool::Managed, &ib);
    void* data = nullptr;
    if (vb->Lock(0, 0, &data, 0) == HR_OK) {
        std::memcpy(data, box.data(), box.size() * 48);
        vb->Unlock();
    }
    if (ib->Lock(0, 0, &data, 0) == HR_OK) {
        std::memcpy(data, boxIndices.data(), boxIndices.size() * 2);
        ib->Unlock();
    }
    std::vector<SPMatrix> worlds;
    // Worked out before the timing. Each box turns about its own centre first and is then moved to
    // its place in a 10 by 10 grid: box 37 goes to (2.5, -1.5, 0).
    for (int i = 0; i < 100; ++i)
        worlds.push_back(MatrixMultiply(MatrixRotationYawPitchRoll(static_cast<float>(i) * 0.3f, 0.2f, 0.1f),
                                        MatrixTranslation(static_cast<float>(i % 10) - 4.5f,
                                                          static_cast<float>(i / 10) - 4.5f, 0)));
    // Taken after the box is uploaded, so the counters leave out that one-time copy.
    const GfxStatistics before = device.Statistics();
    for (auto _ : state) {
        device.BeginScene();
        device.Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f, 0);
        // From one box to the next only the world matrix differs; buffers and states repeat the
        // same values.
        for (const SPMatrix& world : worlds) {
            // What a queue of materials does per object: states set again, most to what they are.
            device.SetRenderState(GfxRenderState::ZFunc, GfxCompare::LessEqual);
            device.SetRenderState(GfxRenderState::Lighting, true);
            device.SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::Modulate);
            device.SetStreamSource(0, vb.get(), 0, 48);
            device.SetIndices(ib.get());
            device.SetTransform(GfxTransform::World, world);
            device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0, 24, 0, 12);
        }
        device.EndScene();
        device.Present();
    }
    frame.Report(state, before);
}
BENCHMARK(BM_HundredSmallDraws)->Unit(benchmark::kMillisecond);

}  // namespace
