// Device listeners are told of a lost and a reset device in the order they were made, for as
// long as they live.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Render/DeviceListener.h"

namespace {
// Writes each notification into a log shared by the listeners of a test, so one comparison shows
// both who was told and in what order. Constructing a listener registers it and destroying it
// takes it out; the tests then call the static notify functions. The log is declared before the
// listeners and so outlives them.
class NamedListener : public CPDeviceListener {
public:
    NamedListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log) {}
    void OnLostDevice() override { m_log->push_back(m_name + " lost"); }
    void OnResetDevice() override { m_log->push_back(m_name + " reset"); }
    void Rename(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
    // A pointer and not a reference, because a reference member would delete the copy assignment
    // that one test relies on.
    std::vector<std::string>* m_log;
};

TEST(DeviceListenerTest, NotificationsReachTheLiveListenersInConstructionOrder)
{
    std::vector<std::string> log;
    NamedListener a("A", log);
    auto b = std::make_unique<NamedListener>("B", log);
    NamedListener c("C", log);
    // Leaves from the middle, so A and C have to keep their order around the gap.
    b.reset();
    CPDeviceListener::NotifyLost();
    CPDeviceListener::NotifyReset();
    EXPECT_EQ(log, (std::vector<std::string>{"A lost", "C lost", "A reset", "C reset"}));
}

TEST(DeviceListenerTest, ListenersMadeAfterOthersLeftJoinTheEnd)
{
    std::vector<std::string> log;
    auto first = std::make_unique<NamedListener>("A", log);
    NamedListener second("B", log);
    first.reset();
    // Joins behind B and does not take the place A left at the front.
    NamedListener third("C", log);
    auto fourth = std::make_unique<NamedListener>("D", log);
    fourth.reset();
    CPDeviceListener::NotifyLost();
    EXPECT_EQ(log, (std::vector<std::string>{"B lost", "C lost"}));
}

TEST(DeviceListenerTest, ACopyIsAListenerOfItsOwn)
{
    std::vector<std::string> log;
    auto original = std::make_unique<NamedListener>("A", log);
    NamedListener copy(*original);
    copy.Rename("copy");
    NamedListener assigned("B", log);
    assigned = copy;  // keeps its place
    // The assignment also copied the name "copy", so without this both log lines would read the
    // same.
    assigned.Rename("B");
    original.reset();
    CPDeviceListener::NotifyLost();
    EXPECT_EQ(log, (std::vector<std::string>{"copy lost", "B lost"}));
}

TEST(DeviceListenerTest, NoListenersMeansNothingHappens)
{
    // Relies on the listeners of earlier tests having left when their scopes ended.
    CPDeviceListener::NotifyLost();
    CPDeviceListener::NotifyReset();
    std::vector<std::string> log;
    {
        NamedListener a("A", log);
    }
    CPDeviceListener::NotifyLost();
    EXPECT_TRUE(log.empty());
}
}  // namespace
