#include <gtest/gtest.h>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Platform/Clock/Manual/ManualClock.h"

namespace {
class GlobalTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Clock::Install(&clock);
        CPGlobalTimer::TimeScale = 1.0f;
        CPGlobalTimer::DeltaTime = 0.0f;
        timer = new CPGlobalTimer;
    }
    void TearDown() override
    {
        timer = nullptr;
        CPManagedObject::CollectGarbage();
        Platform::Clock::Install(nullptr);
        CPGlobalTimer::TimeScale = 1.0f;
    }
    Platform::ManualClock clock;
    CPPtr<CPGlobalTimer> timer;
};
}  // namespace

TEST_F(GlobalTimerTest, FirstUpdateMeasuresFromStartAndScalesTheStep)
{
    ASSERT_TRUE(timer->Start());
    EXPECT_EQ(CPGlobalTimer::FrameCount, 0);
    EXPECT_EQ(CPGlobalTimer::TotalTime, 0.0);
    clock.Advance(0.040);
    CPGlobalTimer::TimeScale = 0.5f;
    timer->Update();
    EXPECT_FLOAT_EQ(CPGlobalTimer::DeltaTime, 0.02f);
    EXPECT_NEAR(CPGlobalTimer::TotalTime, 0.02, 1e-9);
    EXPECT_EQ(CPGlobalTimer::FrameCount, 1);
    EXPECT_EQ(CPGlobalTimer::Instance, timer.Get());
}

TEST_F(GlobalTimerTest, RestartKeepsTotalsAndResumeHidesTheTimeSuspended)
{
    ASSERT_TRUE(timer->Start());
    clock.Advance(0.1);
    timer->Update();
    timer->Stop();
    EXPECT_TRUE(timer->IsStopped());
    EXPECT_TRUE(timer->IsKilled());
    clock.Advance(5.0);
    ASSERT_TRUE(timer->Start());  // a restart: the counts go on
    EXPECT_FALSE(timer->IsStopped());
    EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f);
    EXPECT_EQ(CPGlobalTimer::FrameCount, 1);
    EXPECT_NEAR(CPGlobalTimer::TotalTime, 0.1, 1e-9);

    clock.Advance(30.0);  // minimised
    timer->Resume();
    clock.Advance(0.016);
    timer->Update();
    EXPECT_NEAR(CPGlobalTimer::DeltaTime, 0.016, 1e-6);
}

TEST_F(GlobalTimerTest, WithoutACounterTheStepHasMillisecondResolution)
{
    clock.SetHighResolution(false);
    ASSERT_TRUE(timer->Start());
    EXPECT_FALSE(timer->IsHighResolution());
    clock.Advance(0.0157);
    timer->Update();
    EXPECT_NEAR(CPGlobalTimer::DeltaTime, 0.015, 1e-6);  // 15 whole milliseconds
}

TEST_F(GlobalTimerTest, SecondStartWhileRunningIsRefused)
{
    ASSERT_TRUE(timer->Start());
    EXPECT_FALSE(timer->Start());
}
