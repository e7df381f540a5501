// Script handles: a managed object as the scripts see it. In a script state a handle is a light
// user value holding the object's address (an empty handle holds null, never nil); in command text
// it is that address written as a signed 64-bit decimal. A handle coming back from a script or
// from text is honoured only while it names a live managed object; any other is an empty handle.
#pragma once

#include <string>

#include "Core/ManagedObject.h"

struct lua_State;

// The object's address as decimal text; "0" for none.
std::string HandleToText(const CPManagedObject* object);
// The object whose address the text starts with (blanks, sign and digits, as the C library reads
// a number), or null when no live managed object has that address.
CPManagedObject* HandleFromText(const char* text);

// Pushes the handle of the object: a light user value, holding null for none.
void PushHandle(lua_State* state, const CPManagedObject* object);
// The live managed object that the light or full user value at the stack position names, or null.
CPManagedObject* ArgHandle(lua_State* state, int index);

// The handle at the stack position as the kind of object a function expects, or null when it names
// no live object of that kind. Handles carry no type, so the kind is checked here.
template <class T>
T* ArgObject(lua_State* state, int index)
{
    return dynamic_cast<T*>(ArgHandle(state, index));
}
