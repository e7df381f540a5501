// The frame benchmarks' bed: the benchmarks' screen settings, the recording graphics device, the
// material cache and a started renderer, with a camera that render layer 19 draws with and that
// sprites and particles face. The caller stands in a TempWorkingFolder and writes the effects
// it needs there; the destructor takes everything down again. Objects the caller keeps must go
// before the bed does.
#pragma once

#include <memory>

#include "Core/Config.h"
#include "Core/ManagedObject.h"
#include "Platform/Gfx/Recording/GfxRecorder.h"
#include "Render/Camera.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "TempWorkingFolder.h"
#include "TestCamera.h"

// Stops and lets go the renderer (when there is one), then the material cache, collecting what
// they held, and puts the OpenGL device back in place of the recording one.
inline void TakeDownRenderer(CPPtr<CPRender>& renderer)
{
    if (renderer)
        renderer->Stop();
    renderer = nullptr;
    CPManagedObject::CollectGarbage();
    delete CPMaterialCache::Instance;
    CPManagedObject::CollectGarbage();
    Platform::GfxBackend::Install(nullptr);
}

class RecordingRenderer {
public:
    // An effect that draws its one texture unlit.
    static constexpr const char* kTexturedEffect =
        "texture tex0;\ntechnique Main { pass P0 { Lighting = false; Texture[0] = <tex0>; } }\n";

    // A 640 x 480 window on the recording device, the camera at `eye` looking at the origin.
    RecordingRenderer(const SPVector3& eye, const SPVector3& up)
    {
        CPConfig::screenWidth = 640;
        CPConfig::screenHeight = 480;
        CPConfig::fullScreen = 0;
        CPConfig::bloom = 0;
        TempWorkingFolder::PutFile("Data/Effects/shad.fx", kTexturedEffect);
        m_recorder = std::make_shared<Platform::GfxRecorder>();
        Platform::GfxBackend::Install(m_recorder.get());
        new CPMaterialCache;
        m_renderer = MakeManaged<CPRender>();
        m_started = m_renderer->Start();
        if (!m_started)
            return;
        m_camera = LookingCamera(eye, {0, 0, 0}, up, 500);
        g_CurrentCamera = m_camera.Get();
        m_renderer->SetLayerCamera(19, m_camera);
    }
    ~RecordingRenderer()
    {
        g_CurrentCamera = nullptr;
        m_camera = nullptr;
        TakeDownRenderer(m_renderer);
    }
    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    bool Started() const { return m_started; }
    CPRender& Renderer() { return *m_renderer; }
    // The recording device keeps every call; benchmarks empty its records between frames.
    void ForgetRecords() { m_recorder->ClearRecords(); }
    const Platform::GfxRecorder& Recorder() const { return *m_recorder; }

private:
    std::shared_ptr<Platform::GfxRecorder> m_recorder;
    CPPtr<CPRender> m_renderer;
    CPPtr<CPPerspectiveCamera> m_camera;
    bool m_started = false;
};
