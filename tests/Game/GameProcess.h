// The real game program as a child process: started in a folder with a chosen environment, waited
// for, and ended the way a desktop would end it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/InputPlayback.h"
#include "Support/ChildProcess.h"
#include "Support/TempWorkingFolder.h"

namespace GameProcess {
using ChildProcess::Process;

inline std::string BinFolder()
{
    const char* bin = std::getenv("KESTRAVA_BIN");
    return bin ? bin : "bin";
}

// The demo's data linked into the working folder, every folder of it but the one left out; the
// saves folder is an empty one of the working folder's own, so no game saves into the build's data.
inline void LinkDemoDataBut(const std::string& leftOut)
{
    const std::filesystem::path demo = std::filesystem::absolute(BinFolder()) / "Data";
    std::filesystem::create_directories("Data/Saves");
    for (const auto& entry : std::filesystem::directory_iterator(demo)) {
        const std::filesystem::path name = entry.path().filename();
        if (name != leftOut && name != "Saves")
            std::filesystem::create_symlink(entry.path(), "Data" / name);
    }
}

// The files a test brings into the working folder, by their paths there, with their texts.
using SPFiles = std::map<std::string, std::string>;

// A crates' script for a test, put in place of the demo's: `before` runs once; then on every frame
// the objects the script is handed go back at once and `eachFrame` runs.
inline std::string CrateScript(const std::string& before, const std::string& eachFrame)
{
    return before + "\nwhile true do\n"
                    "  Update()\n"
                    "  while SetNextCommand(globalObject) do\n"
                    "    if GetCurrentCommand(globalObject) == 'add_object' then\n"
                    "      Release(StringToPointer(GetCurrentParams(globalObject)))\n"
                    "    end\n"
                    "  end\n" +
           eachFrame + "\nend\n";
}

// Lua for a test's script: `none`, the empty handle, and `FindCar()`, the player's car found by
// rays down the screen's middle column (the object that has a turret), or nil.
inline constexpr const char* kFindCarLua = R"(
local none = StringToPointer('')
local function FindCar()
    for sy = 0.3, 0.9, 0.01 do
        local hit, object = CrossInterfaceRay(0.5, sy)
        if hit and object ~= none then
            local turret = FindObject(object, 'turret')
            if turret ~= none then
                Release(turret)
                return object
            end
        end
    end
end
)";

// The crates' script while the first level plays: every shown marker goes under the car, so the
// level is won at once and the shop's Back plays the second; in the second level, the one of four
// check points, it leaves them, and each crate's script runs `onceInTheSecond` at its start, with
// the car's place in x and y.
inline std::string FirstLevelWonAtOnce(const std::string& onceInTheSecond = {})
{
    return CrateScript("local second, begun = false, false",
                       "local x, y = GetPlayerPosition()\n"
                       "second = second or GetCheckPointsCount() == 4\n"
                       "if x and y and not second then ChangeCheckpointPosition(x, y) end\n"
                       "if x and y and second and not begun then begun = true\n" +
                           onceInTheSecond + "\nend");
}

namespace Detail {
// Links every entry of the demo's folder into the working folder's, but those the test brings and
// the saves, whose folder is made empty: a folder holding one of the test's files is made anew with its other entries linked.
inline void LinkDemoFolder(const std::filesystem::path& demo, const std::filesystem::path& here, const SPFiles& files)
{
    std::filesystem::create_directories(here);
    for (const auto& entry : std::filesystem::directory_iterator(demo)) {
        const std::filesystem::path path = here / entry.path().filename();
        const std::string name = path.generic_string();
        if (name == "Data/Saves") {
            std::filesystem::create_directories(path);
            continue;
        }
        bool holdsOne = false, isOne = false;
        for (const auto& [file, text] : files) {
            holdsOne = holdsOne || file.rfind(name + "/", 0) == 0;
            isOne = isOne || file == name;
        }
        if (holdsOne)
            LinkDemoFolder(entry.path(), path, files);
        else if (!isOne)
            std::filesystem::create_symlink(entry.path(), path);
    }
}
}  // namespace Detail

// The demo's data linked into the working folder with the test's own files in their places; the
// saves folder is the working folder's own, so no game saves into the build's data.
inline void LinkDemoDataWith(const SPFiles& files)
{
    Detail::LinkDemoFolder(std::filesystem::absolute(BinFolder()) / "Data", "Data", files);
    for (const auto& [path, text] : files)
        TempWorkingFolder::PutFile(path, text);
}

// The demo's data linked into the working folder, but the scripts of the test: the script list
// names only "main", whose text is given.
inline void PutDemoDataWithMainScript(const std::string& mainScript)
{
    LinkDemoDataBut("Scripts");
    TempWorkingFolder::PutFile("Data/Scripts/list.dat", "main t_system main\n");
    TempWorkingFolder::PutFile("Data/Scripts/main.lua", mainScript);
}

// The value written for a key of config.cfg; empty when the key is missing.
inline std::string ConfigValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + " = ", 0) == 0)
            return line.substr(key.size() + 3, line.find('\r') - key.size() - 3);
    }
    return {};
}

// Starts the game in a working folder, with no sound card, leak checks on and the given variables,
// which take the place of a default of the same name; the opener of web pages is out of reach
// unless they give a PATH.
inline Process StartGameIn(const std::string& folder, std::vector<std::string> variables)
{
    std::vector<std::string> env = ChildProcess::LeakCheckVariables();
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("PATH=/nonexistent");
    for (std::string& variable : variables) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(env, [&](const std::string& given) { return given.rfind(name, 0) == 0; });
        env.push_back(std::move(variable));
    }
    return ChildProcess::Spawn(BinFolder() + "/game", {}, env, folder);
}

// Starts the game in its build folder, offscreen or on an X display.
inline Process StartGame(const std::string& display = {})
{
    return StartGameIn(BinFolder(), {display.empty() ? "SDL_VIDEODRIVER=offscreen" : "DISPLAY=" + display});
}

// Starts the game offscreen in the working folder with the test's timed input and any further
// variables; its log goes to game.log.
inline Process StartPlaying(const std::string& playback, std::vector<std::string> variables = {})
{
    TempWorkingFolder::PutFile("play.txt", playback);
    variables.insert(variables.begin(),
                     {"SDL_VIDEODRIVER=offscreen", "KESTRAVA_PLAYBACK=play.txt", "KESTRAVA_LOG=game.log"});
    return StartGameIn(std::filesystem::current_path().string(), std::move(variables));
}

// The variables that give the game OpenAL Soft's wave writer for its sound card: what it plays is
// written to the file of the working folder (mono 16-bit, at the writer's own rate).
inline std::vector<std::string> SoundToWaveFile(const std::string& path)
{
    const std::string folder = std::filesystem::current_path().string();
    TempWorkingFolder::PutFile("alsoft.conf", "[general]\nchannels = mono\nsample-type = int16\n[wave]\nfile = " +
                                                  folder + "/" + path + "\n");
    return {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + folder + "/alsoft.conf"};
}

// Starts the game offscreen at 1024 x 768 in the working folder, which holds the demo's data, the
// actions given and the test's timed input; its log goes to game.log.
inline Process StartDemoGamePlaying(const std::string& actions, const std::string& playback, const SPFiles& files = {})
{
    LinkDemoDataWith(files);
    TempWorkingFolder::PutFile("Actions.cfg", actions);
    TempWorkingFolder::PutFile("config.cfg", "soundVolume = 0.5\r\nmusicVolume = 0.5\r\nscreenWidth = 1024\r\n"
                                             "screenHeight = 768\r\nscreenBPP = 32\r\n");
    return StartPlaying(playback);
}

// Waits for the started game's own end, which must be clean; its log.
inline std::string PlayToTheEnd(Process game, std::chrono::seconds limit)
{
    EXPECT_TRUE(game.Started()) << "the game did not start";
    EXPECT_EQ(game.WaitForExit(limit), 0) << "a clean end, with no leak the sanitizers saw";
    return TempWorkingFolder::FileText("game.log");
}

// The first of the lines that the log lacks after the ones before it; empty when all of them stand
// in it in this order.
template <class Lines>
std::string FirstMissingInOrder(const std::string& log, const Lines& lines)
{
    std::size_t at = 0;
    for (const auto& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos)
            return line;
    }
    return {};
}

// The clocks of a frames file (KESTRAVA_FRAMES), frame 1 first; empty when a frame is out of its place.
inline std::vector<SPFrameClock> ReadFrameClocks(const std::string& text)
{
    std::istringstream lines(text);
    std::vector<SPFrameClock> clocks;
    std::size_t frame = 0;
    SPFrameClock clock;
    while (lines >> frame >> clock.seconds >> clock.cpuSeconds) {
        if (frame != clocks.size() + 1)
            return {};
        clocks.push_back(clock);
    }
    return clocks;
}

// The frame between two noted clocks that cost the main thread the most processor time: its
// number (from 1, the frame whose clocks come second) and that time in seconds.
struct CostliestFrame {
    int frame = 0;
    double cpuSeconds = 0;
};

inline CostliestFrame FindCostliestFrame(const std::vector<SPFrameClock>& clocks)
{
    CostliestFrame costliest;
    for (std::size_t n = 1; n < clocks.size(); ++n) {
        const double cpu = clocks[n].cpuSeconds - clocks[n - 1].cpuSeconds;
        if (cpu > costliest.cpuSeconds)
            costliest = {static_cast<int>(n), cpu};
    }
    return costliest;
}

// Waits until the game catches the signal (SDL has installed its handlers), so the signal tests
// the game's own shutdown rather than the default action; false when it ends or works past the limit first.
inline bool WaitUntilCatching(Process& game, int signal, std::chrono::seconds limit)
{
    const ChildProcess::WorkLimit work(game.Id(), limit);
    while (game.Running() && !work.Passed()) {
        const unsigned long long caught = std::strtoull(ChildProcess::StatusField(game.Id(), "SigCgt").c_str(), nullptr, 16);
        if (caught & (1ull << (signal - 1)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
}  // namespace GameProcess
