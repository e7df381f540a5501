// AI_StateMachine: the timing under every enemy's behaviour. It keeps the current state, the time
// spent in it since the last decision and a table of states with their durations; the subclass
// decides (Think) and acts (Update), and Step calls them: a machine without a state decides, one
// with a state acts and then decides once its time has reached the state's duration.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

struct SPStateRecord {
    std::uint32_t id = 0;
    float duration = 0.0f;  // seconds between two decisions while the machine stays in the state
};

class AI_StateMachine {
public:
    AI_StateMachine() = default;
    virtual ~AI_StateMachine() = default;
    AI_StateMachine(const AI_StateMachine&) = delete;
    AI_StateMachine& operator=(const AI_StateMachine&) = delete;

    // Decides the next state and enters it.
    virtual void Think() = 0;
    // The current state's work for one step.
    virtual void Update(float seconds) = 0;

    // Files the state under its id; an id already there gets the new record.
    void AddState(std::uint32_t id, float duration);
    // Without a state: Think only. Otherwise Update, then Think when the time in the state has
    // reached the duration of the state current after the update, else the time grows.
    void Step(float seconds);
    // The time in the state starts again; an id without a record leaves no current state.
    void EnterState(std::uint32_t id);

    const SPStateRecord* CurrentState() const { return m_currentState; }
    float TimeInState() const { return m_timeInState; }

private:
    const SPStateRecord* m_currentState = nullptr;  // points into the table
    float m_timeInState = 0.0f;
    std::unordered_map<std::uint32_t, std::unique_ptr<SPStateRecord>> m_stateTable{100};
};
