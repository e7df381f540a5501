// The state machine's timing: a machine without a state only decides, the time is compared before
// the step's time is added, a zero duration decides every step, and a replaced or missing record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/StateMachine.h"

namespace {
// Records each call as "think" or "update@<time in state>"; its decision enters `next`.
class RecordingMachine : public AI_StateMachine {
public:
    void Think() override
    {
        calls.push_back("think");
        EnterState(next);
    }
    void Update(float) override { calls.push_back("update@" + std::to_string(TimeInState()).substr(0, 3)); }

    std::uint32_t next = 1;
    std::vector<std::string> calls;
};
}  // namespace

TEST(StateMachineTest, TheFirstStepOnlyDecidesAndLaterStepsDecideOnceTheDurationIsReached)
{
    RecordingMachine machine;
    machine.AddState(1, 1.0f);
    machine.Step(0.3f);
    EXPECT_EQ(machine.TimeInState(), 0.0f);
    for (int step = 0; step < 5; ++step)
        machine.Step(0.3f);
    EXPECT_EQ(machine.calls, (std::vector<std::string>{"think", "update@0.0", "update@0.3", "update@0.6",
                                                       "update@0.9", "update@1.2", "think"}));
    EXPECT_EQ(machine.TimeInState(), 0.0f);
}

TEST(StateMachineTest, AZeroDurationDecidesEveryStepAndALaterRecordOfAnIdCounts)
{
    RecordingMachine machine;
    machine.AddState(1, 5.0f);
    machine.AddState(1, 0.0f);
    machine.Step(0.1f);
    machine.Step(0.1f);
    machine.Step(0.1f);
    EXPECT_EQ(machine.calls, (std::vector<std::string>{"think", "update@0.0", "think", "update@0.0", "think"}));
}

TEST(StateMachineTest, AnIdWithoutARecordLeavesNoStateSoTheNextStepDecidesAtOnce)
{
    RecordingMachine machine;
    machine.next = 7;
    machine.Step(0.1f);
    EXPECT_EQ(machine.CurrentState(), nullptr);
    machine.Step(0.1f);
    EXPECT_EQ(machine.calls, (std::vector<std::string>{"think", "think"}));
}

TEST(StateMachineTest, ReplacingTheCurrentStatesRecordKeepsTheMachineInItWithTheNewDuration)
{
    RecordingMachine machine;
    machine.AddState(1, 5.0f);
    machine.Step(0.1f);
    machine.AddState(1, 0.0f);
    ASSERT_NE(machine.CurrentState(), nullptr);
    EXPECT_EQ(machine.CurrentState()->duration, 0.0f);
    machine.Step(0.1f);
    EXPECT_EQ(machine.calls, (std::vector<std::string>{"think", "update@0.0", "think"}));
}
