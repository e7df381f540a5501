// CPBloom: the glow added to the 3D scene once per frame, before the screen layers. The back
// buffer is copied into a small target, the first bloom effect draws it into a second small
// target, the second effect draws that back into the first, and the result is added onto the back
// buffer. No pass ever samples the surface it draws into. Without both effects or its targets the
// pass does nothing. The renderer owns the one pass, decides whether it is used at all and tells
// it about lost and reset devices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Effect.h"
#include "Platform/Gfx.h"
#include "Render/Vertex.h"

class CPBloom {
public:
    static constexpr int kTargetWidth = 256;
    static constexpr int kTargetHeight = 192;

    CPBloom();
    CPBloom(const CPBloom&) = delete;
    CPBloom& operator=(const CPBloom&) = delete;

    // Keeps the device, reads and compiles both effect files again and makes the targets;
    // HR_FAIL without a device. An effect that fails is logged and leaves the pass idle.
    HResult Init(Platform::GfxDevice* device);
    // Copies the back buffer into the first small target.
    void BeginCapture();
    // Runs both effects over the capture and adds the glow onto the back buffer.
    void Apply();
    // Lets go every target, surface and effect, and the device.
    void OnLostDevice();

    // Both effects and the targets are there, and the pass is enabled.
    bool Ready() const;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    const SPScreenQuad& ScreenCorners() const { return m_screenQuad; }
    const Platform::GfxTexture* FirstTarget() const { return m_targetA.get(); }
    const Platform::GfxTexture* SecondTarget() const { return m_targetB.get(); }

private:
    struct Pass {
        std::unique_ptr<Platform::GfxEffect> effect;
        std::vector<Platform::GfxEffectHandle> textures;  // every texture parameter
    };

    HResult LoadEffect(const char* path, Pass& pass);
    void CreateTargets();
    HResult CreateTarget(std::shared_ptr<Platform::GfxTexture>& texture,
                         std::shared_ptr<Platform::GfxSurface>& surface, Platform::GfxFormat format);
    void ReleaseEffects();
    void SetStates();
    void RestoreStates();
    // Draws the small quad through the pass's effect, its textures bound to `source`.
    void RunPass(Pass& pass, const std::shared_ptr<Platform::GfxTexture>& source, Platform::GfxSurface* target);

    Platform::GfxDevice* m_device = nullptr;
    std::shared_ptr<Platform::GfxTexture> m_targetA;
    std::shared_ptr<Platform::GfxSurface> m_surfaceA;
    std::shared_ptr<Platform::GfxTexture> m_targetB;
    std::shared_ptr<Platform::GfxSurface> m_surfaceB;
    std::shared_ptr<Platform::GfxSurface> m_backBuffer;
    std::shared_ptr<Platform::GfxSurface> m_depth;
    Pass m_bloom;
    Pass m_bloom2;
    SPScreenQuad m_smallQuad;
    SPScreenQuad m_screenQuad;
    bool m_enabled = true;
};
