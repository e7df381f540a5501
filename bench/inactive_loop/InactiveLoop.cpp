// The CPU a game costs while it is inactive: the kernel's loop runs with the application
// inactive for a number of seconds (10 unless given), then a SIGTERM ends it the way a desktop
// would; the program prints the CPU seconds the loop used per wall second.
//   bench_inactive_loop [seconds]
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Core/Application.h"
#include "Core/Kernel.h"
#include "Core/Task.h"
#include "Platform/Window.h"

namespace {
class IdleTask : public CPTask {
public:
    MANAGED_CLASS(IdleTask, "IdleTask")
    void Update() override {}
    int Kind() const override { return 0; }
};

std::intptr_t CloseEndsTheLoop(Platform::Window* window, std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (id == Platform::MsgClose) {
        Platform::PostQuitMessage(0);
        CPKernel::Instance->KillAllTasks();
        return 0;
    }
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    Platform::Window::Desc desc;
    desc.title = "inactive";
    desc.procedure = CloseEndsTheLoop;
    HResult result = HR_FAIL;
    if (!Platform::Window::Create(desc, result)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    CPKernel kernel;
    kernel.AddTask(MakeManaged<IdleTask>());
    CPApplication::Active = false;
    std::thread timer([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::raise(SIGTERM);
    });
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    kernel.Run();
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    timer.join();
    std::printf("inactive for %.1f s: %.3f s of CPU, %.1f %% of one core\n", wall, cpu, 100.0 * cpu / wall);
    Platform::Window::DestroyAll();
    return 0;
}
