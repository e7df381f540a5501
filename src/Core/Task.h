// CPTask: a managed object that the kernel runs once per main-loop iteration, in priority order.
#pragma once

#include "Core/ManagedObject.h"

class CPTask : public CPManagedObject {
public:
    // Refuses when already started; otherwise clears kill, sets started and succeeds.
    virtual bool Start();
    virtual void Suspend() {}
    // The task's work for one frame.
    virtual void Update() = 0;
    virtual void Resume() {}
    // Sets kill and clears started; the kernel removes the task at its next pass.
    virtual void Stop();
    // A small number classifying the task; nothing in the engine reads it.
    virtual int Kind() const = 0;
    // A copy of the task, where the task supports it.
    virtual CPPtr<CPTask> Clone() const { return {}; }

    bool IsStarted() const { return m_started; }
    bool IsKilled() const { return m_kill; }
    void SetKill(bool kill) { m_kill = kill; }
    int Priority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

protected:
    // The start rule shared by tasks that override Start.
    bool StartRule();
    void SetStarted(bool started) { m_started = started; }

private:
    bool m_started = false;
    bool m_kill = false;
    int m_priority = 5000;
};
