#include "AI/StateMachine.h"

void AI_StateMachine::AddState(std::uint32_t id, float duration)
{
    std::unique_ptr<SPStateRecord>& slot = m_stateTable[id];
    const bool current = slot && slot.get() == m_currentState;
    slot = std::make_unique<SPStateRecord>(SPStateRecord{id, duration});
    // The machine stays in a state whose record was replaced, with the new duration.
    if (current)
        m_currentState = slot.get();
}

void AI_StateMachine::Step(float seconds)
{
    if (!m_currentState) {
        Think();
        return;
    }
    Update(seconds);
    if (m_currentState && m_timeInState >= m_currentState->duration)
        Think();
    else
        m_timeInState += seconds;
}

void AI_StateMachine::EnterState(std::uint32_t id)
{
    m_timeInState = 0.0f;
    // The id stays in the table without a record, as looking it up leaves it.
    m_currentState = m_stateTable[id].get();
}
