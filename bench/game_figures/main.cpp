// The demo game's figures, measured on the real game program beside this one (build/bin/game)
// under SDL's offscreen driver with Mesa, each run a new process in a working folder of the demo
// data, timed by the clocks the game notes as each frame begins (KESTRAVA_FRAMES):
//
//   start-up  from just before the process is started to the start of the frame after the first
//             presented frame of the main menu (found by an untimed run that takes the pictures
//             of the first frames; a timed run checks the picture of the frame after it, since
//             keeping a frame's picture for its shot costs that frame's present)
//   level     the frame in which a main script of ours does what the menu's "New game" does
//             (InitLevel, LoadMissionInfo with the level's own .mis, StartLevel), for each .lvl of
//             Data/Levels: once followed by DeleteLevel in the same frame (the load alone, an upper
//             bound), and once drawn in that frame (with its programs built by Mesa)
//   frame     the main thread's CPU time of each frame of the demo level started from the real
//             menu, from one second after its start (its start-up spawns alive) for five seconds,
//             the car standing while the enemies come for it
//   window    the same frames' wall time in a 1280 x 1024 window on an X display of its own (Xvfb),
//             bloom on: what a player waits for each picture, the rasteriser's work included
//   memory    the game's resident memory (VmRSS) and its peak (VmHWM) 14 s after its start,
//             offscreen, on the main menu and in the demo level started from it
//
// The game runs in the game tests' environment (no HOME, so Mesa keeps no shader cache).
//
//   bench_game_figures [--runs N]   N runs of each, 7 unless told (5 to 100)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"
#include "Support/XvfbServer.h"

namespace {

using namespace GameProcess;

constexpr int kDefaultRuns = 7;
constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr auto kResidentAfter = std::chrono::seconds(14);
const char* const kConfig = "soundVolume = 0.5\r\nmusicVolume = 0.5\r\nscreenWidth = 1024\r\nscreenHeight = 768\r\n"
                            "screenBPP = 32\r\n";

// Frames of the playbacks (20 ms of game time each). The menu's buttons as MainMenuTest clicks
// them: "New game" at (512, 296), "Exit" at (512, 476); a click ends two frames after its line.
constexpr int kMenuStands = 8;
constexpr int kLevelLoadFrame = 6;  // the main script's sixth resumption
constexpr int kFirstFrameMeasured = 70, kFramesMeasured = 250;
const char* const kLevelPlayback =
    "10 click 512 296\n"
    "330 key Esc\n"
    "330 char 27\n"
    "340 click 512 476\n";
// The window: the 1024 x 768 layout scaled by 1.25 and centred in its height, so the buttons move to
// (640, 402) and (640, 627).
const char* const kWindowConfig = "soundVolume = 0.5\r\nmusicVolume = 0.5\r\nscreenWidth = 1280\r\n"
                                  "screenHeight = 1024\r\nscreenBPP = 32\r\nbloom = 1\r\n";
const char* const kWindowPlayback =
    "10 click 640 402\n"
    "330 key Esc\n"
    "330 char 27\n"
    "340 click 640 627\n";

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<SPFrameClock> ReadFrameClocks()
{
    return GameProcess::ReadFrameClocks(TempWorkingFolder::FileText("frames.txt"));
}

// One run of the game in the working folder, which the caller has filled. A run that failed or
// noted no frame leaves `frames` empty and says why.
struct SPRun {
    double started = 0;
    std::vector<SPFrameClock> frames;
    std::string log;

    // Wall and CPU milliseconds of frame n (from 1), from its start to the next one's.
    double WallMs(std::size_t n) const { return (frames[n].seconds - frames[n - 1].seconds) * 1e3; }
    double CpuMs(std::size_t n) const { return (frames[n].cpuSeconds - frames[n - 1].cpuSeconds) * 1e3; }
};

// Starts the game in the working folder, which the caller has filled; offscreen, or on the X
// display given, in the config given.
Process StartRun(const TempWorkingFolder& folder, SPFiles files, const std::string& playback,
                 const std::string& display = {}, const char* config = kConfig)
{
    files["Actions.cfg"] = TempWorkingFolder::FileText(BinFolder() + "/Actions.cfg");
    files["config.cfg"] = config;
    files["play.txt"] = playback;
    LinkDemoDataWith(files);
    return StartGameIn(folder.Folder().string(),
                       {display.empty() ? "SDL_VIDEODRIVER=offscreen" : "DISPLAY=" + display,
                        "KESTRAVA_PLAYBACK=play.txt", "KESTRAVA_LOG=game.log", "KESTRAVA_FRAMES=frames.txt"});
}

SPRun RunGame(const TempWorkingFolder& folder, SPFiles files, const std::string& playback,
              const std::string& display = {}, const char* config = kConfig)
{
    SPRun run;
    run.started = SteadySeconds();
    Process game = StartRun(folder, std::move(files), playback, display, config);
    const int status = game.WaitForExit(kRunLimit);
    run.frames = ReadFrameClocks();
    run.log = TempWorkingFolder::FileText("game.log");
    if (status != 0 || run.frames.empty()) {
        std::fprintf(stderr, "the game ended with %d after %zu frames; its log:\n%s\n", status, run.frames.size(),
                     run.log.c_str());
        run.frames.clear();
    }
    return run;
}

// The median, least and greatest of the values, in one line.
std::string Summary(std::vector<double> values, const char* unit = "ms")
{
    if (values.empty())
        return "no value";
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[128];
    std::snprintf(text, sizeof text, "median %.2f %s, min %.2f, max %.2f (%zu values)", median, unit, values.front(),
                  values.back(), n);
    return text;
}

// Share of the pixels that differ between two pictures of one size by more than the tolerance.
double DifferingShare(const FramePicture& a, const FramePicture& b)
{
    if (a.Width() == 0 || a.Width() != b.Width() || a.Height() != b.Height())
        return 1;
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differing += b.Near(x, y, a.At(x, y)) ? 0 : 1;
    return static_cast<double>(differing) / (a.Width() * a.Height());
}

// Whether the picture of the frame is the menu that stands at kMenuStands (the menu keeps still
// until the pointer moves).
bool ShowsTheMenu(const std::string& picture)
{
    return DifferingShare(FramePicture(picture), FramePicture("stands.ppm")) < 0.01;
}

std::string StartUpPlayback(int firstShot, int lastShot)
{
    std::string playback;
    for (int frame = firstShot; frame <= lastShot; ++frame)
        playback += std::to_string(frame) + " shot frame" + std::to_string(frame) + ".ppm\n";
    return playback + std::to_string(kMenuStands) + " shot stands.ppm\n" + std::to_string(kMenuStands + 1) +
           " click 512 476\n";
}

// The first frame whose picture, taken as the next one begins, is the menu; 0 when none is. Its
// pictures cost time, so this run is not timed.
int FirstMenuFrame()
{
    TempWorkingFolder folder;
    if (RunGame(folder, {}, StartUpPlayback(2, kMenuStands - 1)).frames.empty())
        return 0;
    for (int frame = 2; frame < kMenuStands; ++frame)
        if (ShowsTheMenu("frame" + std::to_string(frame) + ".ppm"))
            return frame - 1;
    return 0;
}

bool MeasureStartUp(int runs)
{
    const int menuFrame = FirstMenuFrame();
    if (menuFrame == 0) {
        std::fprintf(stderr, "no frame before frame %d shows the menu\n", kMenuStands);
        return false;
    }
    // The picture of the frame after the menu frame, kept at that frame's present and taken as the
    // one after it begins.
    const int shot = menuFrame + 2;
    std::vector<double> values, cpu;
    for (int i = 0; i < runs; ++i) {
        TempWorkingFolder folder;
        const SPRun run = RunGame(folder, {}, StartUpPlayback(shot, shot));
        if (run.frames.size() <= static_cast<std::size_t>(shot) || !ShowsTheMenu("frame" + std::to_string(shot) + ".ppm")) {
            std::fprintf(stderr, "frame %d did not show the menu\n", menuFrame + 1);
            return false;
        }
        values.push_back((run.frames[menuFrame].seconds - run.started) * 1e3);
        // The main thread's CPU clock starts with the process.
        cpu.push_back(run.frames[menuFrame].cpuSeconds * 1e3);
    }
    std::printf("start-up to the first presented frame of the main menu (frame %d): %s; main thread CPU %s\n",
                menuFrame, Summary(values).c_str(), Summary(cpu).c_str());
    return true;
}

// A main script that loads the level as the menu's "New game" does in its sixth frame, then plays
// a few frames of it, or deletes it in the same frame (so that its first drawing is not counted),
// and ends the game.
std::string LevelLoadScript(const std::string& level, bool withMission, bool deleteAtOnce)
{
    std::string script = "for i = 1, " + std::to_string(kLevelLoadFrame - 1) + " do Update() end\n";
    script += "InitLevel('" + level + "')\n";
    if (withMission)
        script += "LoadMissionInfo('" + level + ".mis')\n";
    script += "StartLevel()\n";
    if (deleteAtOnce)
        script += "DeleteLevel()\n";
    return script + "for i = 1, 5 do Update() end\nKillAllTasks()\nwhile true do Update() end\n";
}

// The wall and CPU times of the level's loading frame over the runs; false when a run failed.
bool TimeLevelLoad(int runs, const std::string& script, std::vector<double>& wall, std::vector<double>& cpu)
{
    for (int i = 0; i < runs; ++i) {
        TempWorkingFolder folder;
        const SPRun run = RunGame(folder, {{"Data/Scripts/main.lua", script}}, "1 move 0 0\n");
        if (run.frames.size() <= kLevelLoadFrame + 1)
            return false;
        wall.push_back(run.WallMs(kLevelLoadFrame));
        cpu.push_back(run.CpuMs(kLevelLoadFrame));
    }
    return true;
}

bool MeasureLevelLoads(int runs)
{
    std::vector<std::filesystem::path> levels;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BinFolder()) / "Data" / "Levels"))
        if (entry.path().extension() == ".lvl")
            levels.push_back(entry.path());
    std::sort(levels.begin(), levels.end());
    if (levels.empty()) {
        std::fprintf(stderr, "no level in Data/Levels\n");
        return false;
    }
    const struct {
        const char* what;
        bool deleteAtOnce;
    } variants[] = {
        {"loaded and deleted in one frame", true},
        {"loaded and drawn in one frame", false},
    };
    for (const std::filesystem::path& file : levels) {
        const std::string level = file.stem().string();
        const bool withMission = std::filesystem::exists(std::filesystem::path(file).replace_extension(".mis"));
        for (const auto& variant : variants) {
            std::vector<double> wall, cpu;
            if (!TimeLevelLoad(runs, LevelLoadScript(level, withMission, variant.deleteAtOnce), wall, cpu))
                return false;
            std::printf("level %s%s, %s: %s; CPU %s\n", level.c_str(), withMission ? "" : " (no mission of its own)",
                        variant.what, Summary(wall).c_str(), Summary(cpu).c_str());
        }
    }
    return true;
}

// The enemies alive as the level's script counted them a second after the start ("demo: N enemies at").
std::string EnemiesCounted(const std::string& log)
{
    const std::size_t at = log.find(" enemies at ");
    const std::size_t from = at == std::string::npos ? at : log.rfind("demo: ", at);
    return from == std::string::npos ? "?" : log.substr(from + 6, at - from - 6);
}

// The measured frames of the demo level, each timed by `time` (its wall or CPU milliseconds), over
// the runs; false when a run did not reach the level and stay in it.
bool TimeLevelFrames(int runs, double (SPRun::*time)(std::size_t) const, const std::string& display,
                     const char* config, const char* playback, const char* what)
{
    std::vector<double> medians, all;
    std::string enemies;
    for (int i = 0; i < runs; ++i) {
        TempWorkingFolder folder;
        const SPRun run = RunGame(folder, {}, playback, display, config);
        if (run.frames.size() <= kFirstFrameMeasured + kFramesMeasured || run.log.find("menu: button new_game") ==
                                                                               std::string::npos)
            return false;
        std::vector<double> frames;
        for (int n = kFirstFrameMeasured; n < kFirstFrameMeasured + kFramesMeasured; ++n)
            frames.push_back((run.*time)(static_cast<std::size_t>(n)));
        all.insert(all.end(), frames.begin(), frames.end());
        std::sort(frames.begin(), frames.end());
        medians.push_back(frames[frames.size() / 2]);
        enemies += (enemies.empty() ? "" : ", ") + EnemiesCounted(run.log);
    }
    std::printf("%s (enemies alive: %s): runs' medians %s; every frame %s\n", what, enemies.c_str(),
                Summary(medians).c_str(), Summary(all).c_str());
    return true;
}

bool MeasureLevelFrames(int runs)
{
    return TimeLevelFrames(runs, &SPRun::CpuMs, {}, kConfig, kLevelPlayback, "demo level frame, main thread CPU");
}

bool MeasureWindowFrames(int runs)
{
    if (!XvfbServer::Installed()) {
        std::printf("demo level frame in a 1280 x 1024 window: not measured, Xvfb is not installed\n");
        return true;
    }
    const XvfbServer server("1280x1024x24");
    if (!server.Up()) {
        std::fprintf(stderr, "Xvfb did not come up\n");
        return false;
    }
    return TimeLevelFrames(runs, &SPRun::WallMs, server.Display(), kWindowConfig, kWindowPlayback,
                           "demo level frame in a 1280 x 1024 window with bloom, wall time");
}

// A line of the game's /proc status ("VmRSS", "VmHWM") in MiB; 0 when it has none.
double StatusMib(pid_t game, const std::string& key)
{
    return std::strtod(ChildProcess::StatusField(game, key).c_str(), nullptr) / 1024;
}

// The game's resident memory and its peak, offscreen, kResidentAfter after its start on the main
// menu, or in the demo level started from it; false when a run ended before it was measured.
bool MeasureResidentMemory(int runs)
{
    const struct {
        const char* what;
        const char* playback;
        const char* logged;  // what the game's log tells of the way there
    } places[] = {
        {"the main menu", "1 move 0 0\n", "menu:"},
        {"the demo level", "10 click 512 296\n", "menu: button new_game"},
    };
    for (const auto& place : places) {
        std::vector<double> resident, peak;
        for (int i = 0; i < runs; ++i) {
            TempWorkingFolder folder;
            Process game = StartRun(folder, {}, place.playback);
            std::this_thread::sleep_for(kResidentAfter);
            resident.push_back(StatusMib(game.Id(), "VmRSS"));
            peak.push_back(StatusMib(game.Id(), "VmHWM"));
            const bool ended = game.Signal(SIGTERM) && game.WaitForExit(kRunLimit) == 0;
            if (!ended || TempWorkingFolder::FileText("game.log").find(place.logged) == std::string::npos) {
                std::fprintf(stderr, "the game did not stay in %s until it was measured; its log:\n%s\n", place.what,
                             TempWorkingFolder::FileText("game.log").c_str());
                return false;
            }
        }
        std::printf("resident memory %d s after the start in %s, offscreen: VmRSS %s; VmHWM %s\n",
                    static_cast<int>(kResidentAfter.count()), place.what, Summary(resident, "MiB").c_str(),
                    Summary(peak, "MiB").c_str());
    }
    return true;
}

// N from 5 to 100 after --runs, or 0 for a command line that does not fit.
int RunsFromArguments(int argc, char** argv)
{
    if (argc == 1)
        return kDefaultRuns;
    if (argc != 3 || std::strcmp(argv[1], "--runs") != 0)
        return 0;
    char* end = nullptr;
    const long runs = std::strtol(argv[2], &end, 10);
    return end != argv[2] && *end == '\0' && runs >= 5 && runs <= 100 ? static_cast<int>(runs) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = RunsFromArguments(argc, argv);
    if (runs == 0) {
        std::fprintf(stderr, "usage: bench_game_figures [--runs N], N from 5 to 100\n");
        return 2;
    }
    // The game and its data are beside this program.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        setenv("KESTRAVA_BIN", self.parent_path().c_str(), 1);
    const bool measured = MeasureStartUp(runs) && MeasureLevelLoads(runs) && MeasureLevelFrames(runs) &&
                          MeasureWindowFrames(runs) && MeasureResidentMemory(runs);
    return measured ? 0 : 1;
}
