// The CPU cost of one frame of 10,000 live particles on the recording device: the particle
// manager advances them (moving, growing, fading, key-framed and sheet-animated particles and
// ground spots) and queues their templates, then the renderer has them write their quads into
// the batch and draws the frame. The particles either all live on, or die and are replaced at a
// steady rate (about 160 new ones a frame).
//
// A counting allocator checks the promise of the particle code: once warm, a frame makes no
// heap allocation, neither per particle nor per frame; the benchmark fails when one does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/ParticleTables.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Render/ParticleEmitter.h"

namespace {

constexpr int kParticles = 10000;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kShortLife = 1.0f;  // the replaced particles live 61 frames
constexpr int kWarmFrames = 130;

const char* const kTemplates = "fade spark.tga particle.fx 1 1 0 0 0\n"
                               "keyed spark.tga particle.fx 1 1 0 0 1 1:1:1:1:0.2,0.5:1:0.5:0:0.4,0:1:0:0:0.1\n"
                               "sheet fire.tga particle.fx 4 4 0 0 2\n";
const char* const kSpots = "stain blood.tga particle.fx 2 2 0 0 0\n";
const char* const kNames[] = {"fade", "keyed", "sheet", "stain"};

// The renderer on the recording device, a camera and a started particle manager.
class ParticleScene {
public:
    explicit ParticleScene(float life) : m_bed({0, -30, 40}, {0, 0, 1}), m_life(life)
    {
        TempWorkingFolder::PutFile("Data/Effects/particle.fx", RecordingRenderer::kTexturedEffect);
        m_particles = StartParticles({kTemplates, kSpots, "", ""});
        CPGlobalTimer::DeltaTime = kFrameTime;
    }

    bool Started() const { return m_bed.Started() && m_particles->IsStarted(); }
    int Live() const
    {
        int live = 0;
        for (const char* name : kNames)
            live += m_particles->FindTemplate(name)->ParticleCount();
        return live;
    }

    // Requests `count` particles spread over the templates and over a field before the camera,
    // near enough for no spot to be dropped.
    void Spawn(int count)
    {
        for (int i = 0; i < count; ++i, ++m_spawned) {
            m_desc.name = kNames[m_spawned % 4];
            m_desc.position = {static_cast<float>(m_spawned % 80) - 40, static_cast<float>(m_spawned / 80 % 80) - 40, 1};
            m_desc.velocity = {static_cast<float>(m_spawned % 7) * 0.1f, 0, 1};
            m_desc.acceleration = {0, 0, -0.5f};
            m_desc.size = 0.3f;
            m_desc.growth = 0.1f;
            m_desc.life = m_life;
            m_desc.fade = true;
            m_particles->Spawn(m_desc);
        }
    }

    // One frame: the replacements for the particles that died, the particles' update, the renderer.
    void Frame()
    {
        Spawn(kParticles - Live());
        m_particles->Update();
        ++CPGlobalTimer::FrameCount;
        m_bed.Renderer().Update();
    }
    void ForgetRecords() { m_bed.ForgetRecords(); }

private:
    RecordingRenderer m_bed;  // first made, last gone
    float m_life;
    CPPtr<CPParticlesManager> m_particles;
    SPParticleDesc m_desc;
    int m_spawned = 0;
};

void RunFrames(benchmark::State& state, float life)
{
    TempWorkingFolder folder;
    ParticleScene scene(life);
    if (!scene.Started()) {
        state.SkipWithError("the recording renderer or the particle manager did not start");
        return;
    }
    const std::int64_t frames =
        RunWarmFrames(state, kWarmFrames, [&] { scene.Frame(); }, [&] { scene.ForgetRecords(); });
    state.counters["particles"] = scene.Live();
    state.SetItemsProcessed(frames * kParticles);
}

void BM_FrameOfLastingParticles(benchmark::State& state) { RunFrames(state, 1e6f); }
BENCHMARK(BM_FrameOfLastingParticles)->Unit(benchmark::kMicrosecond);

void BM_FrameOfReplacedParticles(benchmark::State& state) { RunFrames(state, kShortLife); }
BENCHMARK(BM_FrameOfReplacedParticles)->Unit(benchmark::kMicrosecond);

}  // namespace
