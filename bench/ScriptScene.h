// Scripts for the script benchmarks: fifty scripts of one source, loaded from a temporary working
// folder with the game's function tables and started as the kernel would start them.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptFunctions.h"
#include "ScriptApi/Registration.h"

class ScriptScene {
public:
    static constexpr int kScripts = 50;

    explicit ScriptScene(const std::string& source)
    {
        SetScriptFunctionTables(GameScriptFunctionTables());
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        std::filesystem::create_directories(m_folder / "Data" / "Scripts");
        std::filesystem::current_path(m_folder);
        for (int i = 0; i < kScripts; ++i) {
            const std::string name = "script" + std::to_string(i);
            std::ofstream(m_folder / "Data" / "Scripts" / (name + ".lua")) << source;
            CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>();
            script->Load(name);
            script->Start();
            m_scripts.push_back(script);
        }
    }
    ~ScriptScene()
    {
        m_scripts.clear();
        CPManagedObject::CollectGarbage();
        SetScriptFunctionTables({});
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScriptScene(const ScriptScene&) = delete;
    ScriptScene& operator=(const ScriptScene&) = delete;

    // One frame: every script resumed once.
    void Frame()
    {
        for (const CPPtr<CPLuaScript>& script : m_scripts)
            script->Update();
    }
    bool AllRunning() const
    {
        for (const CPPtr<CPLuaScript>& script : m_scripts)
            if (script->IsDone())
                return false;
        return true;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    std::vector<CPPtr<CPLuaScript>> m_scripts;
};

// Frames of fifty scripts of the source, for as long as the benchmark asks.
inline void RunScriptFrames(benchmark::State& state, const std::string& source)
{
    ScriptScene scene(source);
    for (auto _ : state)
        scene.Frame();
    if (!scene.AllRunning())
        state.SkipWithError("a script stopped running");
    state.SetItemsProcessed(state.iterations() * ScriptScene::kScripts);
}
