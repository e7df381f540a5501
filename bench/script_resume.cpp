// One frame of 50 scripts that each call Update: the cost of resuming every coroutine once.
#include <benchmark/benchmark.h>

#include "ScriptScene.h"

namespace {
void BM_ResumeFiftyScripts(benchmark::State& state)
{
    ScriptScene scene("frames = 0 while true do frames = frames + 1 Update() end");
    for (auto _ : state)
        scene.Frame();
    if (!scene.AllRunning())
        state.SkipWithError("a script stopped running");
    state.SetItemsProcessed(state.iterations() * ScriptScene::kScripts);
}
}  // namespace

BENCHMARK(BM_ResumeFiftyScripts)->Unit(benchmark::kMicrosecond);
