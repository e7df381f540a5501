// CPRender: the renderer task, the last task of every frame. It creates the graphics device (in a
// window, or full screen with a probed back-buffer format), sets the fixed device states and the
// default cameras, keeps the frame's lights (at most 30) and the screen fade, makes the named
// geometry chunks, owns the layers of the render queue and the bloom pass that runs before the
// screen layers, and restores a lost device when the window comes back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Platform/Gfx.h"
#include "Platform/Math.h"
#include "Render/Bloom.h"
#include "Render/RenderNode.h"
#include "Render/Vertex.h"

namespace Platform {
class GfxEffect;
}

class CPBaseCamera;
class CPIVBlock;
class CPMaterial;
class CPRenderBlock;

// A named geometry chunk: managed-pool buffers drawn for objects that are drawn alone. Owned by
// the renderer for its whole life; its buffers survive a lost device.
struct SPRenderChunk {
    std::shared_ptr<Platform::GfxVertexBuffer> vertexBuffer;
    std::shared_ptr<Platform::GfxIndexBuffer> indexBuffer;
    int vertexCount = 0;
    int triangleCount = 0;
};

class CPRender : public CPTask {
public:
    MANAGED_CLASS(CPRender, "CPRender")

    static CPRender* Instance;

    static constexpr int kMaxLights = 30;
    static constexpr int kScreenLayer = 195;  // the built-in 2D camera's layer

    CPRender();

    // Creates the device and everything bound to it. False leaves the renderer without a device.
    bool Start() override;
    // Draws and presents one frame; a lost device draws nothing.
    void Update() override;
    // Releases the device, then the graphics system.
    void Stop() override;
    int Kind() const override { return 3; }

    // Tells the device listeners the device is lost, resets it and, when that works, tells them
    // it is back and sets the states again. Called on window restore and activation.
    void RestoreDevice();

    // The device (no reference), null before Start and after Stop.
    Platform::GfxDevice* GetDevice() const { return m_device.get(); }
    // The default shadow material: order 16, "shad.fx", no textures.
    CPPtr<CPMaterial> GetShadowMaterial() const;
    // The block everything drawn this frame is added to; empty before Start.
    CPPtr<CPRenderBlock> GetDynamicBlock() const;

    // Appends a light to this frame's list; the 31st light of a frame is dropped.
    void AddLight(const Platform::GfxLight& light);
    // value 0 (black) to 1 (no fade), clamped.
    void SetFade(float value);
    // Accepted and ignored.
    void SetBrightness(float value) {}

    // The most vertices a chunk keeps: as many as 16-bit indices can name.
    static constexpr int kMaxChunkVertices = 0x10000;
    // The chunk of that name (any letter case); a new name makes a chunk of the data, a known
    // one returns its chunk unchanged. Null when the buffers cannot be made or filled, or the
    // counts are not positive.
    SPRenderChunk* CreateRenderBlock(const std::string& name, const SPVertex* vertices, int vertexCount,
                                     const std::uint16_t* indices, int indexCount);

    // The layer of a render order, made empty when missing.
    CPLayerNode& GetLayer(int order);
    // Gives a layer its camera (null: none); counts as content of the layer.
    void SetLayerCamera(int order, const CPPtr<CPBaseCamera>& camera);
    // Gives a layer its world transform; counts as content of the layer.
    void SetLayerTransform(const SPMatrix& matrix, int order);
    // Files a material under its layer, effect and texture block, making the nodes it needs.
    void AddMaterial(CPMaterial* material);
    // Lists a block to be rewritten at the start of the next frame.
    void AddPendingBlock(const CPPtr<CPRenderBlock>& block);

    bool BloomEnabled() const { return m_bloomEnabled; }
    const CPBloom& Bloom() const { return m_bloom; }
    float Fade() const { return m_fade; }
    int LightCount() const { return m_lightCount; }
    const Platform::GfxLight& Light(int index) const { return m_lights[index]; }
    std::uint32_t BehaviourFlags() const { return m_behaviourFlags; }
    const Platform::GfxPresentParameters& PresentParameters() const { return m_presentParameters; }
    const std::map<int, std::unique_ptr<CPLayerNode>>& Layers() const { return m_layers; }

protected:
    ~CPRender() override;

private:
    HResult CreateDevice();
    HResult CreateWindowedDevice();
    HResult CreateFullScreenDevice();
    bool ProbeBackBufferFormats();
    void ShowBlackFrame();
    void SetupStates();
    void DecideBloom();
    bool FillChunk(SPRenderChunk& chunk, const SPVertex* vertices, int vertexCount, const std::uint16_t* indices,
                   int indexCount);
    void RewritePendingBlocks();
    void DropFrame();
    void SubmitLights();
    void DrawLayers();
    void DropIdleEffectNodes(CPLayerNode& layer, std::uint32_t frame);
    void DrawEffectNodes(CPLayerNode& layer, std::uint32_t frame);
    void DrawTextureNodes(CPLayerNode& layer, CPEffectNode& node, Platform::GfxEffect* effect, std::uint32_t passes,
                          std::uint32_t frame);
    void DrawMerged(const CPLayerNode& layer, const CPIVBlock& group, Platform::GfxEffect& effect, std::uint32_t passes);
    void DrawAlone(const CPLayerNode& layer, const CPIVBlock& group, Platform::GfxEffect& effect, std::uint32_t passes);
    void BindBuffers(Platform::GfxVertexBuffer* vertexBuffer, Platform::GfxIndexBuffer* indexBuffer);
    void ForgetBoundBuffers();
    void DrawFade();

    bool m_bloomEnabled = false;
    CPBloom m_bloom;
    std::unordered_map<std::string, std::unique_ptr<SPRenderChunk>> m_chunks;
    std::vector<CPPtr<CPRenderBlock>> m_pendingBlocks;
    CPPtr<CPMaterial> m_shadowMaterial;
    std::array<Platform::GfxLight, kMaxLights> m_lights{};
    int m_lightCount = 0;
    Platform::GfxVertexBuffer* m_boundVertexBuffer = nullptr;  // no reference: the device holds what is bound
    Platform::GfxIndexBuffer* m_boundIndexBuffer = nullptr;
    bool m_worldDirty = false;  // an object drawn alone changed the world matrix
    Platform::GfxPresentParameters m_presentParameters;
    std::unique_ptr<Platform::GfxSystem> m_system;
    std::unique_ptr<Platform::GfxDevice> m_device;
    Platform::GfxFormat m_format16 = Platform::GfxFormat::Unknown;
    Platform::GfxFormat m_format32 = Platform::GfxFormat::Unknown;
    std::uint32_t m_behaviourFlags = 0;
    std::map<int, std::unique_ptr<CPLayerNode>> m_layers;
    CPPtr<CPRenderBlock> m_dynamicBlock;
    float m_fade = 256.0f;
    int m_fadeMaximum = 256;
};
