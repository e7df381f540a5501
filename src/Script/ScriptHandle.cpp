/*
 * Turns managed objects into bare addresses and back, with both ways back passing one liveness
 * check.
 */
#include "Script/ScriptHandle.h"

#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

namespace {
CPManagedObject* LiveObjectAt(void* address)
{
    auto* object = static_cast<CPManagedObject*>(address);
    return CPManagedObject::IsManaged(object) ? object : nullptr;
}
}  // namespace

std::string HandleToText(const CPManagedObject* object)
{
    return std::to_string(static_cast<long long>(reinterpret_cast<std::intptr_t>(object)));
}

CPManagedObject* HandleFromText(const char* text)
{
    if (!text)
        return nullptr;
    // Text without a leading number gives 0, the null address.
    const long long address = std::strtoll(text, nullptr, 10);
    return LiveObjectAt(reinterpret_cast<void*>(static_cast<std::intptr_t>(address)));
}

void PushHandle(lua_State* state, const CPManagedObject* object)
{
    lua_pushlightuserdata(state, const_cast<CPManagedObject*>(object));
}

CPManagedObject* ArgHandle(lua_State* state, int index)
{
    // lua_touserdata gives null for anything but a user value, so nil or a number ends as null.
    return LiveObjectAt(lua_touserdata(state, index));
}
