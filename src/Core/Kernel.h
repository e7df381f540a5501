// CPKernel: the single task kernel. It holds the running tasks in ascending priority (equal
// priorities in insertion order) and the suspended ones, and runs the program's main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <list>

#include "Core/Task.h"

namespace Platform { class Window; }

class CPKernel {
public:
    // How long an inactive loop waits for a message before it walks the tasks again.
    static constexpr std::uint32_t kInactiveWaitMs = 50;

    static CPKernel* Instance;

    CPKernel();
    virtual ~CPKernel();
    CPKernel(const CPKernel&) = delete;
    CPKernel& operator=(const CPKernel&) = delete;

    // Adds a task whose Start succeeds; false for a null task or a failed Start.
    bool AddTask(const CPPtr<CPTask>& task);
    // Moves a running task to the suspended list, calling its Suspend.
    void SuspendTask(const CPPtr<CPTask>& task);
    // Moves a suspended task back by priority, calling its Resume (not Start).
    void ResumeTask(const CPPtr<CPTask>& task);
    // Sets the kill flag of every running task; suspended tasks are left alone.
    void KillAllTasks();
    // The main loop; returns 0 when the task list is empty.
    int Run();
    // Work the program has done when the main loop ends, before the settings let go of their
    // bindings (the renderer's materials drop the frame's geometry groups there).
    void SetLoopEndHook(std::function<void()> hook) { m_loopEndHook = std::move(hook); }

    Platform::Window* MainWindow() const { return m_window; }
    void SetMainWindow(Platform::Window* window) { m_window = window; }

    const std::list<CPPtr<CPTask>>& RunningTasks() const { return m_running; }
    const std::list<CPPtr<CPTask>>& SuspendedTasks() const { return m_suspended; }

private:
    void InsertByPriority(const CPPtr<CPTask>& task);
    // One pass over the running list: killed tasks are stopped and removed, the others updated
    // when `update` is set.
    void WalkTasks(bool update);
    void WaitWhileInactive();
    void HandleOneMessage(bool& quit);
    void RemoveRunning(const CPPtr<CPTask>& task);

    Platform::Window* m_window = nullptr;
    std::function<void()> m_loopEndHook;
    std::list<CPPtr<CPTask>> m_running;
    std::list<CPPtr<CPTask>> m_suspended;
    // The walk's position, kept in step when an update removes the entry it stands on.
    std::list<CPPtr<CPTask>>::iterator m_walkEntry;
    bool m_walking = false;
    bool m_walkAdvanced = false;
};
