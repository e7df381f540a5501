#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Core/ManagedObject.h"

namespace {
int g_deleted = 0;

class Probe : public CPManagedObject {
public:
    explicit Probe(std::string name = "probe") : m_name(std::move(name)) {}
    ~Probe() override { ++g_deleted; }
    MANAGED_CLASS(Probe, "Probe")
    CPPtr<Probe> child;
    std::string m_name;
};

class Other : public CPManagedObject {
public:
    MANAGED_CLASS(Other, "Other")
};

bool InPending(const CPManagedObject* object)
{
    const auto& list = CPManagedObject::PendingList();
    return std::find(list.begin(), list.end(), object) != list.end();
}

bool LastLive(const CPManagedObject* object) { return CPManagedObject::LiveList().back() == object; }

class ManagedObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPManagedObject::CollectGarbage();
        g_deleted = 0;
    }
    void TearDown() override
    {
        CPManagedObject::CollectGarbage();
        CPLog::SetSink({});
    }
};
}  // namespace

TEST_F(ManagedObjectTest, ReleaseToZeroDefersDeletionUntilCollection)
{
    auto* object = new Probe;
    EXPECT_TRUE(LastLive(object));
    {
        CPPtr<Probe> pointer(object);
        EXPECT_EQ(object->RefCount(), 1);
    }
    EXPECT_TRUE(object->IsPending());
    EXPECT_TRUE(object->WasReleased());
    EXPECT_TRUE(InPending(object));
    EXPECT_EQ(g_deleted, 0);
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_TRUE(CPManagedObject::PendingList().empty());
}

TEST_F(ManagedObjectTest, ReferenceBeforeCollectionRevivesAtEndOfLiveList)
{
    auto* object = new Probe;
    CPPtr<Other> later(new Other);
    CPPtr<Probe>{object};  // released to zero at once
    ASSERT_TRUE(object->IsPending());
    CPPtr<Probe> revived(object);
    EXPECT_FALSE(object->IsPending());
    EXPECT_FALSE(InPending(object));
    EXPECT_TRUE(LastLive(object));
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(revived->RefCount(), 1);
}

TEST_F(ManagedObjectTest, SelfAssignmentKeepsTheOnlyReference)
{
    CPPtr<Probe> pointer(new Probe);
    Probe* raw = pointer.Get();
    pointer = pointer;
    pointer.AssignRaw(raw);
    EXPECT_EQ(raw->RefCount(), 1);
    EXPECT_FALSE(raw->IsPending());
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_deleted, 0);
}

TEST_F(ManagedObjectTest, MembersReleasedByDestructorsGoInTheSameCollection)
{
    CPPtr<Probe> parent(new Probe);
    parent->child = new Probe;
    parent->child->child = new Probe;
    parent = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_TRUE(CPManagedObject::PendingList().empty());
}

TEST_F(ManagedObjectTest, DestructorRevivingAnotherPendingObjectKeepsIt)
{
    CPPtr<Probe> keeper;
    auto* first = new Probe;
    auto* second = new Probe;
    // first's destructor (run by the collection) references second, which waits behind it.
    struct Reviver : Probe {
        Probe* target = nullptr;
        CPPtr<Probe>* into = nullptr;
        ~Reviver() override { *into = target; }
    };
    auto* reviver = new Reviver;
    reviver->target = second;
    reviver->into = &keeper;
    CPPtr<Probe>{reviver};
    CPPtr<Probe>{second};
    CPPtr<Probe>{first};
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(keeper.Get(), second);
    EXPECT_FALSE(second->IsPending());
    EXPECT_EQ(g_deleted, 2);  // reviver and first
}

TEST_F(ManagedObjectTest, ReleasingAPendingObjectOnlyLowersTheCount)
{
    auto* object = new Probe;
    object->AddRef();
    object->Release();
    object->Release();
    EXPECT_EQ(object->RefCount(), -1);
    EXPECT_EQ(std::count(CPManagedObject::PendingList().begin(), CPManagedObject::PendingList().end(), object), 1);
    object->AddRef();
    EXPECT_EQ(object->RefCount(), 0);
    EXPECT_FALSE(object->IsPending());
    object->Release();  // back to pending, for the collection
}

TEST_F(ManagedObjectTest, NullPointersAreInert)
{
    CPPtr<Probe> a;
    CPPtr<Probe> b(a);
    a = b;
    a = nullptr;
    EXPECT_FALSE(a);
    EXPECT_TRUE(CPManagedObject::PendingList().empty());
}

TEST_F(ManagedObjectTest, DumpReportsPendingObjectsAndLiveChangesSinceTheLastDump)
{
    std::vector<std::string> lines;
    CPLog::SetSink([&](int, const std::string& line) { lines.push_back(line); });
    std::vector<CPPtr<Other>> others{new Other, new Other, new Other};
    CPManagedObject::DumpObjects();
    const auto contains = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(contains("Other - 3\n"));
    EXPECT_EQ(lines.front(), "\n\n\nStart dump memory managed objects --------------------------------\n");
    EXPECT_EQ(lines.back(), "\nEnd dump memory managed objects --------------------------------\n\n\n");

    lines.clear();
    others.pop_back();
    CPPtr<Probe>(new Probe);  // pending at the time of the dump
    CPManagedObject::DumpObjects();
    EXPECT_TRUE(contains("Other - 1\n"));  // 3 before, 2 now
    const std::string pendingLine =
        "\xD3\xE4\xE0\xEB\xE5\xED\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEA\xF2: \xF1\xF1\xFB\xEB\xEE\xEA - 0, "
        "\xEA\xEB\xE0\xF1\xF1 - Probe, \xF0\xE0\xE7\xEC\xE5\xF0 - " +
        std::to_string(sizeof(Probe)) + " bytes";
    EXPECT_TRUE(contains(pendingLine));
}

TEST_F(ManagedObjectTest, IsManagedKnowsLiveAndDeletedObjects)
{
    auto* object = new Probe;
    EXPECT_TRUE(CPManagedObject::IsManaged(object));
    CPPtr<Probe>{object};
    EXPECT_TRUE(CPManagedObject::IsManaged(object));  // pending is still alive
    CPManagedObject::CollectGarbage();
    EXPECT_FALSE(CPManagedObject::IsManaged(object));
    int notAnObject = 0;
    EXPECT_FALSE(CPManagedObject::IsManaged(reinterpret_cast<CPManagedObject*>(&notAnObject)));
}
