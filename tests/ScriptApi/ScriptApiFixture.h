// The script functions' test bed: a started renderer with its render-object manager, a kernel and
// a script manager (Render/DescriptionFixture.h), the game data, the sound system on OpenAL Soft's
// loopback with the music task, an input task that has read Actions.cfg, the frame timer, a
// recording shell, and a running script "caller" (category "interface") whose state has every
// registered function. Run executes a chunk in that state, with "globalObject" the caller's own.
#pragma once

#include <memory>
#include <string>

#include <lua.hpp>

#include "Core/GlobalTimer.h"
#include "Input/NInput.h"
#include "Interface/Interface.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Platform/Shell/Recording/ShellRecorder.h"
#include "Render/DescriptionFixture.h"
#include "Script/ScriptFunctions.h"
#include "Script/ScriptHandle.h"
#include "ScriptApi/Registration.h"
#include "ScriptApi/SettingsFunctions.h"
#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "Support/WaveBytes.h"
#include "World/GameData.h"

class ScriptApiFixture : public DescriptionFixture {
protected:
    // Results(...) joins the results of a call with "|": handles as "handle:" and their text,
    // everything else through tostring; no result gives the empty text.
    static constexpr const char* kResultsFunction =
        "function Results(...) local out = {} for i = 1, select('#', ...) do local v = select(i, ...) "
        "if type(v) == 'userdata' then out[i] = 'handle:' .. PointerToString(v) else out[i] = tostring(v) end "
        "end return table.concat(out, '|') end";

    void SetUp() override
    {
        DescriptionFixture::SetUp();
        SetScriptFunctionTables(GameScriptFunctionTables());
        Platform::SoundOutput::Install(&m_loopback);
        m_previousShell = Platform::Shell::Install(&shell);
        PutSineWave("Data/Sounds/click.wav", 441.0, 22050, 0.5);
        TempWorkingFolder::PutFile("Data/Sounds/Sounds.dat", "click;click.wav;2d\r\nboom;click.wav;3d\r\n");
        TempWorkingFolder::PutFile("Data/strings.txt", "space ~ Probel\r\nenter ~ Vvod\r\nundefined ~ ---\r\n");
        TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;Space\r\nmap;Map;M\r\nfire;Fire again;Enter\r\n");
        m_gameData = std::make_unique<CPGameData>();
        m_gameData->Load();
        music = MakeManaged<CPMusic>();
        m_audio = std::make_unique<CNAudio>();
        m_audio->Init(nullptr);
        input = MakeManaged<CNInput>();
        input->LoadActions(CNInput::kActionsFile);
        timer = MakeManaged<CPGlobalTimer>();
        ScriptApi::ResetBrightness();
        PutMesh("box.msh", MeshFile({PlainPart("box", Triangle(), {}, {PlainPart("lid", Triangle())})}));
        PutDescription("box.rdf", "mesh = box.msh\n");
        PutDescription("wrong.rdf", "mesh = box.msh\n");
        caller = MakeManaged<CPLuaScript>("caller", "interface");
        TempWorkingFolder::PutFile("Data/Scripts/caller.lua", "while true do Update() end");
        caller->Load("caller");
        caller->Start();
        CPScriptManager::Instance->AddScript(caller);
        Run(kResultsFunction);
    }
    void TearDown() override
    {
        caller = nullptr;
        timer = nullptr;
        input = nullptr;
        m_audio.reset();
        music = nullptr;
        CPManagedObject::CollectGarbage();
        m_gameData.reset();
        CNSound::SetFrequencyFactor(1.0f);
        CPGlobalTimer::DeltaTime = 0.0f;
        CPGlobalTimer::TimeScale = 1.0f;
        CPConfig::RestoreInitialValues();
        Platform::Shell::Install(m_previousShell);
        Platform::SoundOutput::Install(nullptr);
        DescriptionFixture::TearDown();
        SetScriptFunctionTables({});
    }

    // Runs the chunk in the caller's state; the error text, or empty when it ran.
    std::string Run(const std::string& code)
    {
        lua_State* state = caller->State();
        if (luaL_dostring(state, code.c_str()) == 0)
            return {};
        std::string error = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        lua_pop(state, 1);
        return error;
    }
    // The results of the call as Results joins them, or "error: " and the error text.
    std::string Call(const std::string& call)
    {
        const std::string error = Run("result = Results(" + call + ")");
        if (!error.empty())
            return "error: " + error;
        lua_State* state = caller->State();
        lua_getglobal(state, "result");
        std::string text = lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    }
    // Creates the screen of Data\Interface\<name>1024.int into a global of the caller's state;
    // the screen, or null when the call failed.
    CPInterface* CreateScreen(const std::string& global, const std::string& name)
    {
        if (!Run(global + " = CreateInterface('" + name + "', 0)").empty())
            return nullptr;
        lua_getglobal(caller->State(), global.c_str());
        CPInterface* screen = ArgObject<CPInterface>(caller->State(), -1);
        lua_pop(caller->State(), 1);
        return screen;
    }
    // Makes a global of the caller's state hold the object's handle.
    void SetHandle(const char* name, const CPManagedObject* object)
    {
        PushHandle(caller->State(), object);
        lua_setglobal(caller->State(), name);
    }
    // The object whose handle a global of the caller's state holds, or null.
    template <class T>
    T* GlobalObject(const char* name)
    {
        lua_getglobal(caller->State(), name);
        T* object = ArgObject<T>(caller->State(), -1);
        lua_pop(caller->State(), 1);
        return object;
    }

    Platform::ShellRecorder shell;
    CPPtr<CPMusic> music;
    CPPtr<CNInput> input;
    CPPtr<CPGlobalTimer> timer;
    CPPtr<CPLuaScript> caller;

private:
    Platform::LoopbackSoundOutput m_loopback;
    Platform::Shell* m_previousShell = nullptr;
    std::unique_ptr<CPGameData> m_gameData;
    std::unique_ptr<CNAudio> m_audio;
};
