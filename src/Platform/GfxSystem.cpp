// The run-time choice of backend: OpenGL unless a test installed a recorder.
#include "Platform/Gfx.h"
#include "Platform/GlDevice.h"
#include "Platform/RecordingDevice.h"

namespace Platform {
namespace {
// A function-local static exists from its first use, whatever the order of static initialisation.
// An empty pointer means OpenGL.
std::shared_ptr<GfxRecorder>& Recorder()
{
    static std::shared_ptr<GfxRecorder> recorder;
    return recorder;
}
}  // namespace

// Affects systems created from now on; a RecordingSystem already made holds its own share of the
// earlier recorder.
void GfxUseRecording(std::shared_ptr<GfxRecorder> recorder) { Recorder() = std::move(recorder); }

void GfxUseOpenGL() { Recorder().reset(); }

std::shared_ptr<GfxRecorder> GfxCurrentRecorder() { return Recorder(); }

std::unique_ptr<GfxSystem> GfxCreateSystem()
{
    const std::shared_ptr<GfxRecorder>& recorder = Recorder();
    if (!recorder)
        return GlSystem::Create();
    const HResult hr = recorder->Take(GfxCall::CreateSystem);
    // Recorded before the failure check, so a refused creation leaves its record too.
    recorder->Record({GfxCall::CreateSystem, hr, {}});
    if (Failed(hr))
        return nullptr;
    return std::make_unique<RecordingSystem>(recorder);
}

}  // namespace Platform
