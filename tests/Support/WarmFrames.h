// The warm-frame loop of the frame benchmarks: a scene's frame is run a few times to warm it up,
// then once per benchmark iteration under the counting allocator, its recorded device calls
// dropped after each outside the timing. The benchmark fails when a timed frame allocated on the
// heap. Include CountingAllocator.h in the same program, in exactly one source file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

// Returns the number of timed frames; sets the counter "heap_allocations_per_frame".
template <class Frame, class Forget>
std::int64_t RunWarmFrames(benchmark::State& state, int warmFrames, Frame frame, Forget forget)
{
    for (int i = 0; i < warmFrames; ++i) {
        frame();
        forget();
    }
    long allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const long before = CountedAllocations();
        frame();
        allocations += CountedAllocations() - before;
        ++frames;
        state.PauseTiming();
        forget();
        state.ResumeTiming();
    }
    state.counters["heap_allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    if (allocations != 0)
        state.SkipWithError("a warm frame allocated on the heap");
    return frames;
}
