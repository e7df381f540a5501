// The input task on scripted devices, in a working folder of its own, with one running script in
// each category the task talks to and a recorder of the interface's mouse routing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Input/InterfaceMouse.h"
#include "Input/NInput.h"
#include "Platform/Input/Scripted/ScriptedInput.h"
#include "Platform/ScopedBackend.h"
#include "Script/ScriptManager.h"
#include "Support/ScriptCommands.h"
#include "Support/TempWorkingFolder.h"

// One call into the interface, with how many commands the listener held at that moment.
struct InterfaceCall {
    std::string kind;  // "down", "up" or "move"
    int button = -1;
    float x = 0.0f;
    float y = 0.0f;
    std::size_t listenerCommands = 0;
};

inline std::vector<InterfaceCall> g_interfaceCalls;
inline CPLuaScript* g_listenerForOrder = nullptr;

inline std::size_t ListenerQueue() { return g_listenerForOrder ? g_listenerForOrder->Commands().size() : 0; }
inline void RecordDown(int button, float x, float y) { g_interfaceCalls.push_back({"down", button, x, y, ListenerQueue()}); }
inline void RecordUp(int button, float x, float y) { g_interfaceCalls.push_back({"up", button, x, y, ListenerQueue()}); }
inline void RecordMove(float x, float y) { g_interfaceCalls.push_back({"move", -1, x, y, ListenerQueue()}); }

class InputFixture : public ::testing::Test {
protected:
    // Common keys by DirectInput code.
    static constexpr int kW = 0x11, kA = 0x1E, kS = 0x1F, kD = 0x20, kSpace = 0x39, kE = 0x12;
    static constexpr int kComma = 0x33, kSemicolon = 0x27, kUp = 0xC8;

    void SetUp() override
    {
        CPApplication::Active = true;
        new CPConfig;
        new CPScriptManager;
        listener = AddScript("player", "action_listener");
        menu = AddScript("keymenu", "interface");
        mainScript = AddScript("main", "main");
        g_interfaceCalls.clear();
        g_listenerForOrder = listener.Get();
        SetInterfaceMouseHandlers({RecordDown, RecordUp, RecordMove});
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
    }

    void TearDown() override
    {
        CPLog::SetSink({});
        SetInterfaceMouseHandlers({});
        g_listenerForOrder = nullptr;
        input = nullptr;
        listener = menu = mainScript = nullptr;
        delete CPScriptManager::Instance;
        CPManagedObject::CollectGarbage();
        delete CPConfig::Instance;
        CPApplication::Active = true;
    }

    static CPPtr<CPLuaScript> AddScript(const char* name, const char* category)
    {
        CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>(name, category);
        script->Start();
        CPScriptManager::Instance->AddScript(script);
        return script;
    }

    // Writes Actions.cfg and starts a new input task on it.
    void StartWith(const std::string& actions)
    {
        TempWorkingFolder::PutFile("Actions.cfg", actions);
        input = MakeManaged<CNInput>();
        ASSERT_TRUE(input->Start());
    }

    // The commands a script received since the last look, as "command params,...".
    static std::vector<std::string> Taken(const CPPtr<CPLuaScript>& script) { return TakeCommands(script); }

    using Commands = std::vector<std::string>;

    TempWorkingFolder folder;
    Platform::ScriptedInput devices;
    Platform::ScopedBackend<Platform::InputBackend> useDevices{&devices};
    CPPtr<CPLuaScript> listener;
    CPPtr<CPLuaScript> menu;
    CPPtr<CPLuaScript> mainScript;
    CPPtr<CNInput> input;
    std::vector<std::string> log;
};
