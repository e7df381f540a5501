// Random script arguments into native functions: values of every Lua type (nil, booleans, numbers
// with their extremes, texts random and meaningful, tables, functions, threads, full user values
// and light ones holding nothing, the handles given or stray addresses), in random numbers. Argument
// errors are the only errors expected.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <lua.hpp>

#include "ScriptApi/FunctionTables.h"

namespace ArgumentFuzz {
// Its address serves as a light userdata value that is a valid pointer but no managed object.
inline int g_stray = 0;

// Mixes resource and object names with paths that climb out of the folder, printf formats, list
// separators and quotes. The numeric texts matter because Lua converts a string such as "12.5"
// where a number is wanted.
inline const char* const kTexts[] = {
    "", " ", "box.rdf", "lid", "box", "wrong.rdf", "../../../etc/passwd", "..\\..\\x.rdf", "/etc/passwd", "click",
    "boom", "theme.ogg", "caller", "interface", "main", "https://kestrava.example", "file:///etc/passwd", "%s%s%n%d",
    "Space", "Enter", "undefined", "menu", "panel", "ok", "label", "arrow", "Fire", "Map", "a,b,\"c", "\"", ",,,", "12.5", "-7", "nan", "inf", "0x10",
    "walker", "scout", "1", "2", "3", "fixed", "mgun", "mine", "smart", "save1.sav", "save2.sav", "save13.sav",
    "save14.sav", "..\\save1.sav", "noname",
};

// NaN, the infinities and 1e300 do not fit an int, and converting them without a range check is
// undefined in C++. The values around 0.5 and 2.7 exercise rounding on both sides of zero.
inline const double kNumbers[] = {0.0, -0.0, 0.5, -0.5, 2.7, -2.7, 1.0, 7.0, 65.0, 255.0, 256.0, 1e9, -1e9, 1e300, -1e300,
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};

// Feeds a Lua state with calls to native functions and reports through gtest expectations. It owns
// neither the state nor the objects behind the handles: the state must outlive it, and the handles
// are plain addresses that hold no reference, so an object deleted during a run leaves its old
// address in the pool.
class ArgumentFuzzer {
public:
    // Every registered function, or only those given.
    ArgumentFuzzer(lua_State* state, std::vector<void*> handles, std::vector<lua_CFunction> functions = {})
        : m_state(state), m_handles(std::move(handles)), m_functions(std::move(functions))
    {
        // An empty list selects the three registration tables, each read up to the entry whose
        // name is null.
        if (m_functions.empty())
            for (const luaL_Reg* table : {kObjectCommandFunctions, kMenuLevelAndShopFunctions, kScoreCarAndPlayFunctions})
                for (const luaL_Reg* entry = table; entry->name; ++entry)
                    m_functions.push_back(entry->func);
        // Added after the caller's handles, so the pool is not empty even when none were given and
        // the modulo in PushValue has a divisor.
        m_handles.push_back(nullptr);
        m_handles.push_back(&g_stray);
    }

    // Calls random functions with random arguments, as many calls as given, the same ones in every
    // build; the number of calls.
    int Run(int count)
    {
        int calls = 0;
        for (; calls < count; ++calls) {
            // The height is remembered because LUA_MULTRET leaves an unknown number of results,
            // and a failure leaves one message. Going back to it clears both.
            const int top = lua_gettop(m_state);
            lua_pushcfunction(m_state, m_functions[m_random() % m_functions.size()]);
            // From 0 to 8 arguments. This count hides the parameter inside the loop body, while
            // the loop condition still tests the parameter.
            const int count = static_cast<int>(m_random() % 9);
            for (int i = 0; i < count; ++i)
                PushValue();
            const int status = lua_pcall(m_state, count, LUA_MULTRET, 0);
            if (status != 0) {
                // lua_tostring gives null when the error value is neither a string nor a number,
                // so the search below falls back to an empty text, which fails the expectation.
                const char* error = lua_tostring(m_state, -1);
                EXPECT_NE(std::string(error ? error : "").find("bad argument"), std::string::npos) << error;
            }
            lua_settop(m_state, top);
        }
        return calls;
    }

private:
    void PushValue()
    {
        // Cases 0 to 6 take one draw in ten each. The remaining 7, 8 and 9 push a handle, so about
        // three arguments in ten are handles and calls get past the first handle check more often.
        switch (m_random() % 10) {
        case 0:
            lua_pushnil(m_state);
            break;
        case 1:
            lua_pushboolean(m_state, static_cast<int>(m_random() % 2));
            break;
        case 2:
            lua_pushnumber(m_state, kNumbers[m_random() % std::size(kNumbers)]);
            break;
        case 3:
            // Gives -1000 to 1000 divided by 1 to 4: a draw of 1250 with divisor 4 becomes 250 / 4
            // = 62.5. The cast to int comes before the subtraction because the generator's values
            // are unsigned and a draw below 1000 would wrap.
            lua_pushnumber(m_state, static_cast<double>(static_cast<int>(m_random() % 2001) - 1000) / (1 + m_random() % 4));
            break;
        case 4:
            lua_pushstring(m_state, kTexts[m_random() % std::size(kTexts)]);
            break;
        case 5: {
            // From 0 to 39 bytes of any value. lua_pushlstring takes the length, so zero bytes
            // inside the text reach the function.
            std::string bytes(m_random() % 40, '\0');
            for (char& c : bytes)
                c = static_cast<char>(m_random());
            lua_pushlstring(m_state, bytes.data(), bytes.size());
            break;
        }
        case 6:
            PushOtherType();
            break;
        default:
            lua_pushlightuserdata(m_state, m_handles[m_random() % m_handles.size()]);
            break;
        }
    }
    void PushOtherType()
    {
        switch (m_random() % 4) {
        case 0:
            lua_createtable(m_state, 0, 0);
            break;
        case 1:
            // Borrows a function that the base library defines; in a state without that library
            // this pushes nil instead.
            lua_getglobal(m_state, "tostring");
            break;
        case 2:
            lua_newthread(m_state);
            break;
        default:
            // A full userdata differs in type from the light ones used as handles, so a function
            // has to tell the two apart.
            lua_newuserdata(m_state, 16);
            break;
        }
    }

    lua_State* m_state;
    std::vector<void*> m_handles;
    std::vector<lua_CFunction> m_functions;
    // The fixed seed makes a failure repeatable. A second Run on the same fuzzer continues the
    // sequence instead of starting it again.
    std::mt19937 m_random{20261216u};
};
}  // namespace ArgumentFuzz
