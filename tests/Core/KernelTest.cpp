#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/ObjUpdater.h"
#include "Platform/Window.h"

namespace {
std::vector<std::string> g_events;

class Recorder : public CPTask {
public:
    Recorder(std::string name, int priority) : m_name(std::move(name)) { SetPriority(priority); }
    MANAGED_CLASS(Recorder, "Recorder")
    bool Start() override
    {
        g_events.push_back("start " + m_name);
        return refuseStart ? false : CPTask::Start();
    }
    void Update() override
    {
        g_events.push_back(m_name);
        if (onUpdate)
            onUpdate();
    }
    void Stop() override
    {
        g_events.push_back("stop " + m_name);
        if (onStop)
            onStop();
        CPTask::Stop();
    }
    void Suspend() override { g_events.push_back("suspend " + m_name); }
    void Resume() override { g_events.push_back("resume " + m_name); }
    int Kind() const override { return 0; }

    bool refuseStart = false;
    std::function<void()> onUpdate;
    std::function<void()> onStop;
    std::string m_name;
};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        CPApplication::Active = true;
        Platform::ClearMessages();
        kernel = new CPKernel;
    }
    void TearDown() override
    {
        delete kernel;
        CPManagedObject::CollectGarbage();
        CPApplication::Active = true;
        Platform::ClearMessages();
    }
    CPPtr<Recorder> Add(const std::string& name, int priority)
    {
        CPPtr<Recorder> task(new Recorder(name, priority));
        kernel->AddTask(task);
        return task;
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (const auto& task : kernel->RunningTasks())
            names.push_back(static_cast<Recorder*>(task.Get())->m_name);
        return names;
    }
    CPKernel* kernel = nullptr;
};
}  // namespace

TEST_F(KernelTest, RunningListIsByPriorityThenInsertion)
{
    Add("renderer", 10000);
    Add("music", 12);
    Add("timer", 10);
    Add("input", 12);
    Add("main", 20);
    EXPECT_EQ(Order(), (std::vector<std::string>{"timer", "music", "input", "main", "renderer"}));
}

TEST_F(KernelTest, AddTaskNeedsAStartThatSucceeds)
{
    EXPECT_FALSE(kernel->AddTask(CPPtr<CPTask>()));
    CPPtr<Recorder> task(new Recorder("a", 1));
    EXPECT_TRUE(kernel->AddTask(task));
    EXPECT_FALSE(kernel->AddTask(task));  // already started
    CPPtr<Recorder> refusing(new Recorder("b", 1));
    refusing->refuseStart = true;
    EXPECT_FALSE(kernel->AddTask(refusing));
    EXPECT_EQ(Order(), (std::vector<std::string>{"a"}));

    // Stopped and added again before the kernel's next pass: it runs on in its place, once.
    task->Stop();
    EXPECT_TRUE(kernel->AddTask(task));
    EXPECT_FALSE(task->IsKilled());
    EXPECT_EQ(Order(), (std::vector<std::string>{"a"}));
}

TEST_F(KernelTest, SuspendAndResumeOnlyActOnListedTasksAndResumeGoesAfterEqualPriorities)
{
    auto a = Add("a", 5);
    Add("b", 5);
    CPPtr<Recorder> stranger(new Recorder("x", 5));
    g_events.clear();
    kernel->ResumeTask(a);         // not suspended: nothing
    kernel->SuspendTask(stranger);  // not running: nothing
    EXPECT_TRUE(g_events.empty());
    kernel->SuspendTask(a);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b"}));
    kernel->ResumeTask(a);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"suspend a", "resume a"}));
}

TEST_F(KernelTest, LoopUpdatesInOrderAndEndsWhenEveryTaskIsKilled)
{
    auto first = Add("first", 1);
    auto second = Add("second", 2);
    int frames = 0;
    first->onUpdate = [&] {
        if (++frames == 2)
            kernel->KillAllTasks();
    };
    kernel->SetLoopEndHook([] { g_events.push_back("loop end"); });
    g_events.clear();
    EXPECT_EQ(kernel->Run(), 0);
    // The kill lands during the second frame: the later task is stopped without its update; the
    // program hears of the end once, after the last task went.
    EXPECT_EQ(g_events, (std::vector<std::string>{"first", "second", "first", "stop second", "stop first", "loop end"}));
}

TEST_F(KernelTest, KilledTaskIsNeverUpdatedAndTasksAddedBehindTheWalkRunAtOnce)
{
    auto killer = Add("killer", 1);
    auto victim = Add("victim", 2);
    CPPtr<Recorder> late(new Recorder("late", 3));
    CPPtr<Recorder> early(new Recorder("early", 0));
    killer->onUpdate = [&] {
        victim->SetKill(true);
        if (!late->IsStarted()) {
            kernel->AddTask(late);
            kernel->AddTask(early);
        } else {
            kernel->KillAllTasks();
        }
    };
    g_events.clear();
    kernel->Run();
    const std::vector<std::string> expected{"killer", "start late", "start early", "stop victim", "late",
                                            "early", "killer", "stop late", "stop early", "stop killer"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(KernelTest, TaskSuspendingItselfDuringItsUpdateKeepsTheWalkGoing)
{
    auto self = Add("self", 1);
    auto next = Add("next", 2);
    int frames = 0;
    self->onUpdate = [&] { kernel->SuspendTask(self); };
    next->onUpdate = [&] {
        if (++frames == 2)
            kernel->KillAllTasks();
    };
    g_events.clear();
    kernel->Run();
    EXPECT_EQ(g_events, (std::vector<std::string>{"self", "suspend self", "next", "next", "stop next"}));
    EXPECT_EQ(kernel->SuspendedTasks().size(), 1u);
}

TEST_F(KernelTest, WhileInactiveNothingUpdatesTimeIsZeroAndKilledTasksStillGo)
{
    auto task = Add("task", 1);
    CPApplication::Active = false;
    CPGlobalTimer::DeltaTime = 0.5f;
    g_events.clear();
    task->SetKill(true);
    Platform::PostQuitMessage(0);
    EXPECT_EQ(kernel->Run(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"stop task"}));
    EXPECT_EQ(CPGlobalTimer::DeltaTime, 0.0f);
}

// An inactive loop waits for messages, a little at a time: with nothing to do it still comes
// round to stop a killed task, and an activation it was waiting for counts in that iteration.
TEST_F(KernelTest, AnInactiveLoopWaitsYetRemovesKilledTasksAndWakesForAnActivation)
{
    Platform::Window* window = Platform::Window::CreateHeadless(
        [](Platform::Window*, std::uint32_t id, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            if (id == Platform::MsgActivate)
                CPApplication::Active = true;
            return 0;
        });
    auto killed = Add("killed", 1);
    auto waiting = Add("waiting", 2);
    killed->SetKill(true);
    killed->onStop = [window] { Platform::PostMessage({window, Platform::MsgActivate, Platform::ActivateActive, 0}); };
    waiting->onUpdate = [this] { kernel->KillAllTasks(); };
    CPApplication::Active = false;
    g_events.clear();
    EXPECT_EQ(kernel->Run(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"stop killed", "waiting", "stop waiting"}));
}

TEST_F(KernelTest, ObjectsReleasedDuringAnIterationAreCollectedAfterIt)
{
    struct Marker : CPManagedObject {
        MANAGED_CLASS(Marker, "Marker")
        ~Marker() override { g_events.push_back("deleted"); }
    };
    auto task = Add("task", 1);
    CPPtr<Marker> marker(new Marker);
    int frames = 0;
    task->onUpdate = [&] {
        if (++frames == 1) {
            marker = nullptr;
            g_events.push_back("released");
        } else {
            kernel->KillAllTasks();
        }
    };
    g_events.clear();
    kernel->Run();
    EXPECT_EQ(g_events, (std::vector<std::string>{"task", "released", "deleted", "task", "stop task"}));
}

TEST_F(KernelTest, SuspendedTasksSurviveKillAllAndAreReleasedWithTheKernel)
{
    auto suspended = Add("s", 1);
    kernel->SuspendTask(suspended);
    kernel->KillAllTasks();
    EXPECT_FALSE(suspended->IsKilled());
    EXPECT_EQ(kernel->Run(), 0);  // active with an empty running list ends at once
    const int before = suspended->RefCount();
    delete kernel;
    kernel = new CPKernel;
    EXPECT_EQ(suspended->RefCount(), before - 1);
}

TEST(ObjUpdaterTest, CallsTheBoundMemberEveryUpdate)
{
    struct Level {
        int rules = 0;
        void UpdateRules() { ++rules; }
    } level;
    CPPtr<CPObjUpdater> updater(new CPObjUpdater(&level, &Level::UpdateRules));
    updater->Update();
    updater->Update();
    EXPECT_EQ(level.rules, 2);
    EXPECT_EQ(updater->ClassName(), "CPObjUpdater");
    EXPECT_EQ(updater->Kind(), 0);
    CPPtr<CPObjUpdater> kinded(new CPObjUpdater(&level, &Level::UpdateRules, 7));
    EXPECT_EQ(kinded->Kind(), 7) << "the kind given at creation";
    updater = nullptr;
    kinded = nullptr;
    CPManagedObject::CollectGarbage();
}
