// The frame benchmark of scene A on the real graphics device: the engine's own frame path on
// OpenGL, in a 1024 x 768 window (an offscreen surface under SDL_VIDEODRIVER=offscreen).
//
//   bench_scene_a [--frames N] [--bloom]
//
// --bloom turns the bloom pass on (the `bloom` setting), with the engine's bloom effects.
// After 30 warm-up frames it draws N frames (300 unless told) and prints the frame rate, the CPU
// time per frame of queueing (objects and lights into the dynamic block) and of filling (the
// block written into the shared buffers; the device sends the written ranges to GL when the
// draws read them, in the update), the CPU time of the rest of the renderer's update, the bytes
// sent to GL and the shader programs built during the measured frames, the peak resident memory
// and the heap allocations of a warm frame, which a counting allocator sees. A warm frame that
// allocates, or a measured frame that builds a program, fails the run.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>

#include "../../tests/Support/CountingAllocator.h"
#include "../../tests/Support/TempWorkingFolder.h"
#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Platform/Gfx.h"
#include "Platform/Window.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/RenderBlock.h"
#include "SceneA.h"

namespace {

constexpr int kWarmFrames = 30;
constexpr int kDefaultFrames = 300;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The main thread's CPU time in seconds: the driver's own threads are not the engine's cost.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct SPOptions {
    int frames = kDefaultFrames;  // 0 for a bad command line
    bool bloom = false;
};

// --frames N, N from 1 to a million, and --bloom.
SPOptions OptionsFromArguments(int argc, char** argv)
{
    SPOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bloom") == 0) {
            options.bloom = true;
            continue;
        }
        if (std::strcmp(argv[i], "--frames") != 0 || i + 1 >= argc)
            return {0, false};
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (end == argv[i] || *end != '\0' || value < 1 || value > 1000000)
            return {0, false};
        options.frames = static_cast<int>(value);
    }
    return options;
}

// The folder of this program, whose Data holds the engine's effect files.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

// Empties the window's queue between frames; false once the window asks to close.
bool PumpMessages()
{
    Platform::Message message;
    while (Platform::PeekMessage(message)) {
        if (!Platform::GetMessage(message) || message.id == Platform::MsgClose)
            return false;
        Platform::DispatchMessage(message);
    }
    return true;
}

struct SPFrameTimes {
    double queue = 0;   // boxes, sprites and lights into the dynamic block
    double fill = 0;    // the block written into the buffers
    double update = 0;  // the rest of the renderer's update: state, draw calls, present
};

class SceneABenchmark {
public:
    explicit SceneABenchmark(SceneA& scene, CPRender& renderer)
        : m_scene(scene), m_renderer(renderer), m_block(renderer.GetDynamicBlock())
    {
    }

    // One frame of the engine's path. The block is written before the update so that the fill
    // is timed on its own; the update then finds it clean and writes nothing twice.
    void Frame(SPFrameTimes& times)
    {
        const double start = ThreadSeconds();
        m_scene.QueueBoxes();
        m_scene.QueueSprites();
        m_scene.QueueLights();
        const double queued = ThreadSeconds();
        m_block->Rewrite();
        const double filled = ThreadSeconds();
        ++CPGlobalTimer::FrameCount;
        m_renderer.Update();
        const double updated = ThreadSeconds();
        times.queue += queued - start;
        times.fill += filled - queued;
        times.update += updated - filled;
    }

private:
    SceneA& m_scene;
    CPRender& m_renderer;
    CPPtr<CPRenderBlock> m_block;
};

int Run(int frames)
{
    SceneA scene(*CPRender::Instance);
    SceneABenchmark benchmark(scene, *CPRender::Instance);
    SPFrameTimes warm;
    for (int i = 0; i < kWarmFrames; ++i) {
        benchmark.Frame(warm);
        if (!PumpMessages())
            return 1;
    }

    Platform::GfxDevice& device = *CPRender::Instance->GetDevice();
    const Platform::GfxStatistics before = device.Statistics();
    SPFrameTimes times;
    long allocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        const long before = CountedAllocations();
        benchmark.Frame(times);
        allocations += CountedAllocations() - before;
        if (!PumpMessages())
            return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const Platform::GfxStatistics after = device.Statistics();
    const std::uint64_t programs = after.programsBuilt - before.programsBuilt;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double n = frames;
    const double perFrame = elapsed.count() / n;
    std::printf("scene A: %d boxes, %d sprites, %d lights, %dx%d, bloom %s, %d frames after %d warm-up frames\n",
                SceneA::kBoxes, SceneA::kSprites, SceneA::kLights, kWidth, kHeight,
                CPRender::Instance->Bloom().Ready() ? "on" : "off", frames, kWarmFrames);
    std::printf("frame rate: %.1f frames per second, %.3f ms per frame\n", 1.0 / perFrame, perFrame * 1e3);
    std::printf("CPU per frame before the GL calls: queue %.3f ms, fill %.3f ms\n", times.queue / n * 1e3,
                times.fill / n * 1e3);
    std::printf("CPU per frame of the renderer's update after the fill: %.3f ms\n", times.update / n * 1e3);
    std::printf("sent to GL per frame: %.0f bytes in %.1f uploads, %.1f state calls, %.1f draws\n",
                static_cast<double>(after.uploadBytes - before.uploadBytes) / n,
                static_cast<double>(after.uploads - before.uploads) / n,
                static_cast<double>(after.stateCommands - before.stateCommands) / n,
                static_cast<double>(after.drawCalls - before.drawCalls) / n);
    std::printf("programs built during the measured frames: %llu\n", static_cast<unsigned long long>(programs));
    std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
    std::printf("heap allocations per warm frame: %.3f (%ld in %d frames)\n", static_cast<double>(allocations) / n,
                allocations, frames);
    return allocations == 0 && programs == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const SPOptions options = OptionsFromArguments(argc, argv);
    if (options.frames == 0) {
        std::fprintf(stderr, "usage: %s [--frames N] [--bloom]   (N from 1 to 1000000)\n", argv[0]);
        return 2;
    }
    const std::filesystem::path effects = ProgramFolder() / "Data" / "Effects";
    TempWorkingFolder folder;
    if (!SceneA::PrepareDataFolder(effects)) {
        std::fprintf(stderr, "cannot prepare the data folder from %s\n", effects.string().c_str());
        return 1;
    }

    CPConfig config;
    CPConfig::screenWidth = kWidth;
    CPConfig::screenHeight = kHeight;
    CPConfig::fullScreen = 0;
    CPConfig::bloom = options.bloom ? 1 : 0;
    HResult created = HR_FAIL;
    Platform::Window* window = Platform::Window::Create({"Kestrava - scene A", kWidth, kHeight, true, nullptr}, created);
    if (window == nullptr) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    int result = 1;
    {
        CPKernel kernel;
        kernel.SetMainWindow(window);
        new CPMaterialCache;
        CPPtr<CPRender> renderer = MakeManaged<CPRender>();
        if (renderer->Start())
            result = Run(options.frames);
        else
            std::fprintf(stderr, "the renderer did not start\n");
        renderer->Stop();
        renderer = nullptr;
        CPManagedObject::CollectGarbage();
        delete CPMaterialCache::Instance;
        CPManagedObject::CollectGarbage();
    }
    Platform::Window::DestroyAll();
    return result;
}
