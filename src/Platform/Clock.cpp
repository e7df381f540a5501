#include "Platform/Clock.h"

#include "Platform/BackendSlot.h"
#include "Platform/Clock/Steady/SteadyClock.h"

namespace Platform {
namespace {
constinit BackendSlot<const Clock, SteadyClock> g_clock;
}  // namespace

const Clock& Clock::Current() { return g_clock.Current(); }

const Clock* Clock::Install(const Clock* clock) { return g_clock.Install(clock); }

}  // namespace Platform
