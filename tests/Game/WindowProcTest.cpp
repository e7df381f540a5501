/*
 * Sends window messages to WindowProc through a headless window and checks what they do to the
 * application's active flag, the kernel's running tasks and the commands queued on an interface
 * script. Each test starts with a new kernel holding one timer task, one started script and a
 * manual clock. Messages go through Send for an immediate answer, or are posted for the kernel's
 * Run to pick up. The application flags and the installed clock are global, so TearDown has to put
 * them back for the next test.
 */
#include <gtest/gtest.h>

#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/WindowProc.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/Window.h"
#include "Script/ScriptManager.h"

namespace {
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Clock::Install(&clock);
        CPApplication::Active = true;
        CPApplication::ShuttingDown = false;
        kernel = new CPKernel;
        scripts = new CPScriptManager;
        window = Platform::Window::CreateHeadless(WindowProc);
        timer = new CPGlobalTimer;
        timer->SetPriority(10);
        kernel->AddTask(timer);
        ui = new CPLuaScript("menu", "interface");
        ui->Start();
        scripts->AddScript(ui);
    }
    void TearDown() override
    {
        // The fixture lets go of its references before the managers are deleted, so that the
        // collection can free the timer and the script.
        ui = nullptr;
        timer = nullptr;
        delete scripts;
        delete kernel;
        CPManagedObject::CollectGarbage();
        Platform::Window::DestroyAll();
        Platform::Clock::Install(nullptr);
        CPApplication::Active = true;
        CPApplication::ShuttingDown = false;
    }
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0)
    {
        return Platform::DispatchMessage({window, message, wParam, 0});
    }
    // The timer is the one task the fixture adds, and a paused task drops out of RunningTasks, so
    // a size of 1 means it runs.
    bool TimerRunning() const { return kernel->RunningTasks().size() == 1; }

    Platform::ManualClock clock;
    CPKernel* kernel = nullptr;
    CPScriptManager* scripts = nullptr;
    Platform::Window* window = nullptr;
    CPPtr<CPGlobalTimer> timer;
    CPPtr<CPLuaScript> ui;
};
}  // namespace

TEST_F(WindowProcTest, MinimiseAndRestorePauseAndResumeWithoutATimeJump)
{
    Send(Platform::MsgSize, Platform::SizeMinimized);
    EXPECT_FALSE(CPApplication::Active);
    EXPECT_FALSE(TimerRunning());
    // This minute passes while the timer is paused. The next delta must be 0.02, not 60.02.
    clock.Advance(60.0);
    Send(Platform::MsgSize, Platform::SizeRestored);
    EXPECT_TRUE(CPApplication::Active);
    EXPECT_TRUE(TimerRunning());
    clock.Advance(0.02);
    timer->Update();
    EXPECT_NEAR(CPGlobalTimer::DeltaTime, 0.02, 1e-6);
}

TEST_F(WindowProcTest, ActivationCountsOnlyWhenNotMinimised)
{
    // The cases share one window and run in order, each from the state the last one left. The high
    // word of wParam is the minimised flag, so 1u << 16 turns an activation into one that must not
    // count.
    struct Case {
        std::uintptr_t wParam;
        bool active;
    } cases[] = {
        {Platform::ActivateInactive, false},
        {Platform::ActivateClickActive, true},
        {Platform::ActivateInactive, false},
        {Platform::ActivateActive | (1u << 16), false},  // activated while minimised
        {Platform::ActivateActive, true},
    };
    for (const Case& c : cases) {
        Send(Platform::MsgActivate, c.wParam);
        EXPECT_EQ(CPApplication::Active, c.active) << c.wParam;
        EXPECT_EQ(TimerRunning(), c.active) << c.wParam;
    }
    // During shutdown a deactivation is ignored, so Active keeps the true left by the last case.
    CPApplication::ShuttingDown = true;
    Send(Platform::MsgActivate, Platform::ActivateInactive);
    EXPECT_TRUE(CPApplication::Active);
}

TEST_F(WindowProcTest, CloseWhileInactiveEndsTheLoop)
{
    Send(Platform::MsgActivate, Platform::ActivateInactive);
    // Posted, not sent: Run itself must pick it up while the timer is paused, and return instead
    // of waiting for activation.
    Platform::PostMessage({window, Platform::MsgClose, 0, 0});
    EXPECT_EQ(kernel->Run(), 0);
    EXPECT_TRUE(kernel->RunningTasks().empty());
}

TEST_F(WindowProcTest, TypedCharacterGoesToTheInterfaceScripts)
{
    Send(Platform::MsgChar, 97);
    // The code must stay unsigned on its way to the script: 0xE0 is 224, but would be -32 as a
    // signed char.
    Send(Platform::MsgChar, 0xE0);  // a Cyrillic letter in code page 1251
    ASSERT_EQ(ui->Commands().size(), 2u);
    EXPECT_EQ(ui->Commands()[0].command, "key");
    EXPECT_EQ(ui->Commands()[0].parameters, (std::vector<std::string>{"97"}));
    EXPECT_EQ(ui->Commands()[1].parameters, (std::vector<std::string>{"224"}));
    EXPECT_EQ(Send(Platform::MsgSetCursor), 1);
}

TEST_F(WindowProcTest, MessagesAfterTheEngineIsGoneGetTheDefaultOnly)
{
    delete scripts;
    // Cleared so that the delete in TearDown does nothing. The kernel and the window still exist
    // here.
    scripts = nullptr;
    Send(Platform::MsgSize, Platform::SizeMinimized);
    EXPECT_TRUE(CPApplication::Active);
}
