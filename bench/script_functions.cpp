// One frame of 50 scripts that each fetch their next command, read it and read the frame time
// (three native functions) before they call Update: the cost of a frame of script calls.
#include <benchmark/benchmark.h>

#include "ScriptScene.h"

namespace {
void BM_FiftyScriptsCallingThreeFunctions(benchmark::State& state)
{
    RunScriptFrames(state, "while true do SetNextCommand(globalObject) GetCurrentCommand(globalObject) "
                           "dt = GetDeltaTime() Update() end");
}
}  // namespace

BENCHMARK(BM_FiftyScriptsCallingThreeFunctions)->Unit(benchmark::kMicrosecond);
