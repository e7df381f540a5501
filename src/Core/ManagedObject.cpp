#include "Core/ManagedObject.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "Core/Log.h"

namespace {
// Both lists stay allocated until the process ends; objects still listed then are not deleted.
std::list<CPManagedObject*>& Live()
{
    static auto* list = new std::list<CPManagedObject*>;
    return *list;
}

std::list<CPManagedObject*>& Pending()
{
    static auto* list = new std::list<CPManagedObject*>;
    return *list;
}

// Every object that exists (live or pending), for checking handles that come from text.
std::unordered_set<const CPManagedObject*>& Existing()
{
    static auto* set = new std::unordered_set<const CPManagedObject*>;
    return *set;
}

// Per-class live counts recorded by the previous dump.
std::map<std::string, int>& DumpRecord()
{
    static auto* record = new std::map<std::string, int>;
    return *record;
}
}  // namespace

CPManagedObject::CPManagedObject()
{
    m_livePosition = Live().insert(Live().end(), this);
    Existing().insert(this);
}

CPManagedObject::~CPManagedObject() { Existing().erase(this); }

void CPManagedObject::AddRef()
{
    ++m_count;
    if (!m_pending || m_dying)
        return;
    m_pending = false;
    m_livePosition = Live().insert(Live().end(), this);
    Pending().remove(this);
}

void CPManagedObject::Release()
{
    --m_count;
    if (m_pending || m_dying || m_count > 0)
        return;
    m_pending = true;
    Live().erase(m_livePosition);
    Pending().push_back(this);
    m_released = true;
}

void CPManagedObject::CollectGarbage()
{
    std::list<CPManagedObject*>& pending = Pending();
    // Destructors may append to the list (members released for the last time) and may revive
    // other pending objects, which removes their entries; the walk reads the next entry only
    // after the destructor has returned, and keeps its own entry until then.
    for (auto entry = pending.begin(); entry != pending.end();) {
        CPManagedObject* object = *entry;
        if (object) {
            object->m_dying = true;
            *entry = nullptr;
            delete object;
        }
        entry = pending.erase(entry);
    }
}

void CPManagedObject::DumpObjects()
{
    CPLog* log = CPLog::Instance();
    CPLog::Print(log, CPLog::kError, "\n\n\nStart dump memory managed objects --------------------------------\n");
    for (const CPManagedObject* object : Pending()) {
        if (!object)
            continue;
        // "Deleted object: references, class, size", in code page 1251.
        CPLog::Print(log, CPLog::kError,
                     "\xD3\xE4\xE0\xEB\xE5\xED\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEA\xF2: "
                     "\xF1\xF1\xFB\xEB\xEE\xEA - %d, \xEA\xEB\xE0\xF1\xF1 - %s, "
                     "\xF0\xE0\xE7\xEC\xE5\xF0 - %d bytes",
                     object->m_count, object->ClassName().c_str(), object->ObjectSize());
    }
    std::unordered_map<std::string, int> counts(100);
    for (const CPManagedObject* object : Live())
        ++counts[object->ClassName()];
    std::map<std::string, int>& record = DumpRecord();
    for (const auto& [name, count] : counts) {
        auto earlier = record.find(name);
        const int reported = earlier == record.end() ? count : earlier->second - count;
        CPLog::Print(log, CPLog::kError, "%s - %d\n", name.c_str(), reported);
        record[name] = count;
    }
    CPLog::Print(log, CPLog::kError, "\nEnd dump memory managed objects --------------------------------\n\n\n");
}

const std::list<CPManagedObject*>& CPManagedObject::LiveList() { return Live(); }
const std::list<CPManagedObject*>& CPManagedObject::PendingList() { return Pending(); }

bool CPManagedObject::IsManaged(const CPManagedObject* object)
{
    return object && Existing().count(object) != 0;
}
