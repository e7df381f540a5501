/*
 * Sends size and activation messages through a headless window to the window procedure and counts
 * how often a device listener hears of a loss and a reset. The renderer is started partway through
 * the test, so the same restore message is tried without one and then with one. After that, a
 * restore and an activation each bring one loss and one reset, while minimizing and deactivating
 * bring none.
 */
#include <gtest/gtest.h>

#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/WindowProc.h"
#include "Platform/Clock/Manual/ManualClock.h"
#include "Platform/Window.h"
#include "Render/DeviceListener.h"
#include "Render/RenderFixture.h"
#include "Script/ScriptManager.h"

namespace {

class CountingListener : public CPDeviceListener {
public:
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
    int lost = 0;
    int reset = 0;
};

// The window procedure restores the device when the window comes back.
class RestoreFromWindowTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        Platform::Clock::Install(&m_clock);
        m_kernel = new CPKernel;
        m_scripts = new CPScriptManager;
        m_window = Platform::Window::CreateHeadless(WindowProc);
        m_timer = MakeManaged<CPGlobalTimer>();
        m_kernel->AddTask(m_timer);
    }
    void TearDown() override
    {
        // The fixture lets go of its timer first, so that its own pointer does not keep the timer
        // alive through the collection below.
        m_timer = nullptr;
        delete m_scripts;
        delete m_kernel;
        CPManagedObject::CollectGarbage();
        Platform::Window::DestroyAll();
        // The installed clock is a member of the fixture, so it must be taken out before the
        // fixture is destroyed.
        Platform::Clock::Install(nullptr);
        // This flag is static and outlives the fixture, so it is set back for the tests that
        // follow.
        CPApplication::Active = true;
        RenderFixture::TearDown();
    }
    void Send(std::uint32_t message, std::uintptr_t wParam)
    {
        Platform::DispatchMessage({m_window, message, wParam, 0});
    }

    Platform::ManualClock m_clock;
    CPKernel* m_kernel = nullptr;
    CPScriptManager* m_scripts = nullptr;
    Platform::Window* m_window = nullptr;
    CPPtr<CPGlobalTimer> m_timer;
};

TEST_F(RestoreFromWindowTest, RestoreAndActivationRestoreTheDevice)
{
    CountingListener listener;
    Send(Platform::MsgSize, Platform::SizeRestored);  // no renderer yet: nothing to restore
    EXPECT_EQ(listener.lost, 0);

    StartedRenderer();
    Send(Platform::MsgSize, Platform::SizeMinimized);
    EXPECT_EQ(listener.lost, 0);
    Send(Platform::MsgSize, Platform::SizeRestored);
    EXPECT_EQ(listener.lost, 1);
    EXPECT_EQ(listener.reset, 1);
    Send(Platform::MsgActivate, Platform::ActivateInactive);
    EXPECT_EQ(listener.lost, 1);
    Send(Platform::MsgActivate, Platform::ActivateClickActive);
    // The counts add up over the whole test: the restore made them 1, and this activation makes
    // them 2 with no minimizing in between.
    EXPECT_EQ(listener.lost, 2);
    EXPECT_EQ(listener.reset, 2);
    EXPECT_TRUE(CPApplication::Active);
}

}  // namespace
