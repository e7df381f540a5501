// One frame of 50 scripts that each call Update: the cost of resuming every coroutine once.
#include <benchmark/benchmark.h>

#include "ScriptScene.h"

namespace {
void BM_ResumeFiftyScripts(benchmark::State& state)
{
    RunScriptFrames(state, "frames = 0 while true do frames = frames + 1 Update() end");
}
}  // namespace

BENCHMARK(BM_ResumeFiftyScripts)->Unit(benchmark::kMicrosecond);
