// One frame of 50 scripts that each call Update: the cost of resuming every coroutine once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/ManagedObject.h"
#include "Script/LuaScript.h"

namespace {
constexpr int kScripts = 50;

// Scripts loaded from a temporary working folder, started as the kernel would start them.
class ResumeScene {
public:
    ResumeScene()
    {
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        std::filesystem::create_directories(m_folder / "Data" / "Scripts");
        std::filesystem::current_path(m_folder);
        for (int i = 0; i < kScripts; ++i) {
            const std::string name = "script" + std::to_string(i);
            std::ofstream(m_folder / "Data" / "Scripts" / (name + ".lua"))
                << "frames = 0 while true do frames = frames + 1 Update() end";
            CPPtr<CPLuaScript> script = MakeManaged<CPLuaScript>();
            script->Load(name);
            script->Start();
            m_scripts.push_back(script);
        }
    }
    ~ResumeScene()
    {
        m_scripts.clear();
        CPManagedObject::CollectGarbage();
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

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

void BM_ResumeFiftyScripts(benchmark::State& state)
{
    ResumeScene scene;
    for (auto _ : state)
        scene.Frame();
    if (!scene.AllRunning())
        state.SkipWithError("a script stopped running");
    state.SetItemsProcessed(state.iterations() * kScripts);
}
}  // namespace

BENCHMARK(BM_ResumeFiftyScripts)->Unit(benchmark::kMicrosecond);
