// The entry point of every test program: tests run without a display or a sound card, on SDL's
// offscreen video and dummy audio drivers, unless the caller chose others. Mesa's software
// rasterizer draws on the calling thread and its shader cache stays off: their worker threads,
// still exiting when the process ends, crash LeakSanitizer's thread tracer at the exit leak check.
// Every test starts the physics' random order afresh, so a scene plays alike whatever ran before.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Physics.h"
#include "Support/ChildProcess.h"

// Read by the address sanitizer's runtime before the environment's ASAN_OPTIONS, which may add to them.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return ChildProcess::kSanitizerOptions;
}

namespace {
class PhysicsSeedListener : public ::testing::EmptyTestEventListener {
    // The seed a fresh process starts with.
    void OnTestStart(const ::testing::TestInfo&) override { Platform::SetPhysicsRandomSeed(0); }
};
}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("KESTRAVA_BIN", KESTRAVA_BIN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PhysicsSeedListener);
    return RUN_ALL_TESTS();
}
