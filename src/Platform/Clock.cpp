/*
 * Holds the process-wide slot behind Clock::Current and Clock::Install, and reads the thread's
 * processor time independently of it.
 */
#include "Platform/Clock.h"

#include <time.h>

#include "Platform/BackendSlot.h"
#include "Platform/Clock/Steady/SteadyClock.h"

namespace Platform {
namespace {
constinit BackendSlot<const Clock, SteadyClock> g_clock;
}  // namespace

const Clock& Clock::Current() { return g_clock.Current(); }

const Clock* Clock::Install(const Clock* clock) { return g_clock.Install(clock); }

double ThreadCpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    // 2 s and 500000000 ns give 2.5.
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
}

}  // namespace Platform
