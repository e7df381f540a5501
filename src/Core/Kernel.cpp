#include "Core/Kernel.h"

#include <algorithm>

#include "Core/Application.h"
#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Platform/Window.h"

CPKernel* CPKernel::Instance = nullptr;

CPKernel::CPKernel() { Instance = this; }

CPKernel::~CPKernel()
{
    m_suspended.clear();
    m_running.clear();
    if (Instance == this)
        Instance = nullptr;
}

void CPKernel::InsertByPriority(const CPPtr<CPTask>& task)
{
    const int priority = task->Priority();
    auto position = std::find_if(m_running.begin(), m_running.end(),
                                 [priority](const CPPtr<CPTask>& entry) { return entry->Priority() > priority; });
    m_running.insert(position, task);
}

bool CPKernel::AddTask(const CPPtr<CPTask>& task)
{
    if (!task || !task->Start())
        return false;
    // A task stopped earlier in this frame stays listed until the next pass: it runs on in its
    // place rather than being listed, and updated, twice.
    if (std::find(m_running.begin(), m_running.end(), task) == m_running.end())
        InsertByPriority(task);
    return true;
}

void CPKernel::SuspendTask(const CPPtr<CPTask>& task)
{
    if (!task || std::find(m_running.begin(), m_running.end(), task) == m_running.end())
        return;
    task->Suspend();
    CPPtr<CPTask> keep = task;  // the list may hold the only other reference
    RemoveRunning(keep);
    m_suspended.push_back(keep);
}

void CPKernel::ResumeTask(const CPPtr<CPTask>& task)
{
    if (!task || std::find(m_suspended.begin(), m_suspended.end(), task) == m_suspended.end())
        return;
    task->Resume();
    CPPtr<CPTask> keep = task;
    m_suspended.remove(keep);
    InsertByPriority(keep);
}

void CPKernel::KillAllTasks()
{
    for (const CPPtr<CPTask>& task : m_running)
        task->SetKill(true);
}

// Removes every running entry of the task; when the walk stands on one of them, the walk moves on
// to the entry that follows, so a task may suspend itself during its own update.
void CPKernel::RemoveRunning(const CPPtr<CPTask>& task)
{
    for (auto entry = m_running.begin(); entry != m_running.end();) {
        if (*entry != task) {
            ++entry;
            continue;
        }
        const bool walkedOn = m_walking && entry == m_walkEntry;
        entry = m_running.erase(entry);
        if (walkedOn) {
            m_walkEntry = entry;
            m_walkAdvanced = true;
        }
    }
}

void CPKernel::WalkTasks(bool update)
{
    m_walking = true;
    for (m_walkEntry = m_running.begin(); m_walkEntry != m_running.end();) {
        CPPtr<CPTask> task = *m_walkEntry;
        if (task->IsKilled()) {
            task->Stop();
            m_walkEntry = m_running.erase(m_walkEntry);
            continue;
        }
        m_walkAdvanced = false;
        if (update)
            task->Update();
        if (!m_walkAdvanced)
            ++m_walkEntry;
    }
    m_walking = false;
}

// While inactive nothing runs between messages, so the loop sleeps until one comes, a little at
// a time so that killed tasks still go and objects are still collected.
void CPKernel::WaitWhileInactive()
{
    if (!CPApplication::Active)
        Platform::WaitMessage(kInactiveWaitMs);
}

void CPKernel::HandleOneMessage(bool& quit)
{
    Platform::Message message;
    if (!Platform::PeekMessage(message))
        return;
    if (!Platform::GetMessage(message))
        quit = true;
    Platform::DispatchMessage(message);
}

int CPKernel::Run()
{
    bool quit = false;
    for (;;) {
        if (quit) {
            if (m_running.empty())
                break;
        } else {
            WaitWhileInactive();
            HandleOneMessage(quit);
        }
        if (CPApplication::Active) {
            if (m_running.empty())
                break;
            WalkTasks(true);
        } else {
            CPGlobalTimer::DeltaTime = 0.0f;
            WalkTasks(false);
        }
        CPManagedObject::CollectGarbage();
    }
    if (m_loopEndHook)
        m_loopEndHook();
    if (CPConfig::Instance)
        CPConfig::Instance->ReleaseBindings();
    return 0;
}
