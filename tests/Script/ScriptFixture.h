// Scripts in a working folder of their own: script files are written under Data/Scripts, the log
// is captured, and frames are run the way the kernel runs a task (a killed task is stopped and
// no longer updated).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"
#include "Support/TempWorkingFolder.h"

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([this](int level, const std::string& message) { log.push_back({level, message}); });
    }
    void TearDown() override
    {
        CPLog::SetSink({});
        CPManagedObject::CollectGarbage();
    }

    static void PutScript(const std::string& name, const std::string& body)
    {
        TempWorkingFolder::PutFile("Data/Scripts/" + name + ".lua", body);
    }

    // A script loaded from its file, not started.
    static CPPtr<CPLuaScript> Loaded(const std::string& name, const std::string& body)
    {
        PutScript(name, body);
        CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>();
        script->Load(name);
        return script;
    }

    // One kernel iteration for the task.
    static void RunFrame(CPLuaScript& script)
    {
        if (script.IsKilled()) {
            if (script.IsStarted())
                script.Stop();
            return;
        }
        if (script.IsStarted())
            script.Update();
    }
    static void RunFrames(CPLuaScript& script, int frames)
    {
        for (int i = 0; i < frames; ++i)
            RunFrame(script);
    }

    // A global number of the script's state; -1 when it is not a number.
    static double Global(const CPLuaScript& script, const char* name)
    {
        lua_State* state = script.State();
        lua_getglobal(state, name);
        const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1;
        lua_pop(state, 1);
        return value;
    }

    bool Logged(int level, const std::string& part) const
    {
        for (const auto& [messageLevel, message] : log)
            if (messageLevel == level && message.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempWorkingFolder folder;
    std::vector<std::pair<int, std::string>> log;
};
