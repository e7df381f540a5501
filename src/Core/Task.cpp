/*
 * Switches the started and kill flags together, so a stopped task can start again.
 */
#include "Core/Task.h"

bool CPTask::StartRule()
{
    if (m_started)
        return false;
    m_kill = false;
    m_started = true;
    return true;
}

bool CPTask::Start() { return StartRule(); }

void CPTask::Stop()
{
    m_kill = true;
    m_started = false;
}
