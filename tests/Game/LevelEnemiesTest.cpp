// The demo level populated by its mission in the real game, with the demo's own scripts: "New
// game" starts the level, whose script spawns two enemies at each source 60 to 70 units from the
// car (walkers at the gate, scouts at the hill) and writes the list of live enemies to the log a
// second after the start and every four seconds after that. Through 30 simulated seconds, the car
// taking no damage from their blows and shots, every listed enemy stays finite, on the ground and
// near its kind's height, none is lost at once, and the enemies of both kinds leave their sources
// to hunt the car. With the music off, the menu that follows a level left while both kinds' loops
// play is silent. The walkers that reach a parked car, with no scout sent, keep hurting it: the
// log hears their blows to the end and the armour on the display keeps falling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCar.h"
#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
// Frames of 20 ms: the level starts at frame 10 and runs for 1500 frames before Escape.
const char* const kEnemiesPlayback =
    "10 click 512 296\n"  // New game
    "1512 key Esc\n"
    "1512 char 27\n"
    "1530 click 512 476\n";  // Exit

// The car takes no damage, so that it stands through the enemies' hunt.
const char* const kUnharmedCar = "1\n0\n1\n1\n";

// The sources of the demo level and the heights of the demo's kinds (demo.lvl, ai.dat).
struct SPKindPlace {
    float sourceX, sourceY, height;
};
const std::map<std::string, SPKindPlace> kKinds = {{"walker", {25, 38, 0.2f}}, {"scout", {-36, -25, 0.5f}}};
// How far the enemies stand from their source at the first list, a second after they set out, and
// how deep the physics lets a body into the ground.
constexpr float kBesideSource = 15.0f;
constexpr float kContactDepth = 0.02f;
constexpr float kNearHeight = 0.5f;

struct SPDumpedEnemy {
    std::string kind;
    float x = 0, y = 0, z = 0;
    std::string state;
};
using SPDump = std::vector<SPDumpedEnemy>;

// Every list the level script wrote, in order: each starts with its "demo: ... enemies at" line
// and holds the enemies' "name:", "position:" and "state:" lines.
std::vector<SPDump> Dumps(const std::string& log)
{
    std::vector<SPDump> dumps;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("demo: ", 0) == 0 && line.find(" enemies at ") != std::string::npos)
            dumps.emplace_back();
        else if (dumps.empty())
            continue;
        else if (line.rfind("name: ", 0) == 0)
            dumps.back().push_back(SPDumpedEnemy{line.substr(6), 0, 0, 0, {}});
        else if (line.rfind("position: ", 0) == 0 && !dumps.back().empty()) {
            SPDumpedEnemy& enemy = dumps.back().back();
            if (std::sscanf(line.c_str(), "position: %f, %f, %f", &enemy.x, &enemy.y, &enemy.z) != 3)
                enemy.x = NAN;
        } else if (line.rfind("state: ", 0) == 0 && !dumps.back().empty())
            dumps.back().back().state = line.substr(7);
    }
    return dumps;
}
// Two seconds of the level, whose four enemies loop their kinds' sounds, then the menu from frame
// 110 until Exit.
const char* const kLevelThenMenu =
    "10 click 512 296\n"  // New game
    "110 key Esc\n"
    "110 char 27\n"
    "400 click 512 476\n";  // Exit
// The first frame that surely shows the menu, the level having stopped.
constexpr int kMenuFrom = 130;

// The root mean square of the last `seconds` of a mono 16-bit wave file; -1 when it has no samples.
double TailRms(const std::string& wave, double seconds)
{
    const std::size_t format = wave.find("fmt ");
    const std::size_t data = wave.find("data");
    if (format == std::string::npos || data == std::string::npos || wave.size() < format + 16)
        return -1.0;
    std::uint32_t rate = 0;
    std::memcpy(&rate, wave.data() + format + 12, sizeof rate);
    const std::size_t samples = (wave.size() - data - 8) / 2;
    const std::size_t tail = std::min(samples, static_cast<std::size_t>(seconds * rate));
    if (tail == 0)
        return -1.0;
    double sum = 0.0;
    for (std::size_t i = samples - tail; i < samples; ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wave.data() + data + 8 + 2 * i, sizeof sample);
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(tail));
}

// The demo's sounds without the menu's click, so that the Exit that ends the game plays nothing.
std::string SoundsWithoutClick()
{
    const std::string all = TempWorkingFolder::FileText(BinFolder() + "/Data/Sounds/Sounds.dat");
    std::istringstream lines(all);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("click;", 0) != 0)
            kept += line + "\n";
    return kept;
}

// The first mission with its gate alone sending its two walkers at the start, so that no scout's
// shot hurts the car.
const char* const kWalkersOnly = "20 1 0 0 walker,100 100 money_bonus,100\n"
                                 "30 2 0 0 walker,100 100 money_bonus,100\n"
                                 "40 3 0 0 walker,100 100 money_bonus,100\n"
                                 "sources\ngate 1 1 1 walker,100\n";
// A blow takes a tenth of its size off the armour, so that the car outlives the level's minute.
const char* const kTenthOfEachBlow = "1\n0.1\n1\n1\n";
// The car left where the level starts for a minute: the walkers reach it in about twenty seconds.
const char* const kParkedAmongWalkers =
    "10 click 512 296\n"  // New game
    "60 shot full.ppm\n"
    "2000 shot reached.ppm\n"
    "2950 shot later.ppm\n"
    "3010 key Esc\n"
    "3010 char 27\n"
    "3030 click 512 476\n";  // Exit

// The car's blows after each of the level script's lists of enemies, up to the next one.
std::vector<int> BlowsAfterEachList(const std::string& log)
{
    std::vector<int> blows;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("demo: ", 0) == 0 && line.find(" enemies at ") != std::string::npos)
            blows.push_back(0);
        else if (line.rfind("jeep: damage ", 0) == 0 && !blows.empty())
            ++blows.back();
    }
    return blows;
}
}  // namespace

TEST(LevelEnemiesTest, TheMissionsSourcesSendTwoEnemiesOfEachKindThatStayOnTheGroundAndHuntTheCar)
{
    TempWorkingFolder folder;
    const std::string& demoActions = DemoCar::DemoActions();
    const std::string log = PlayToTheEnd(StartDemoGamePlaying(demoActions, kEnemiesPlayback, {{"Data/coeff.dat", kUnharmedCar}}), std::chrono::seconds(240));
    const std::vector<SPDump> dumps = Dumps(log);
    ASSERT_GE(dumps.size(), 8u) << "a list at 1 s and every 4 s up to 29 s:\n" << log;
    // A pursuer that overshoots the car in its corner may run off the ground's edge later on.
    const std::size_t lost = log.find("demo: enemy_invisible");
    std::size_t thirdList = 0;
    for (int i = 0; i < 3; ++i)
        thirdList = log.find(" enemies at ", thirdList + 1);
    EXPECT_TRUE(lost == std::string::npos || lost > thirdList) << "an enemy sent by a source was lost at once";
    std::map<std::string, int> appeared;
    for (const SPDumpedEnemy& enemy : dumps.front()) {
        ++appeared[enemy.kind];
        ASSERT_TRUE(kKinds.count(enemy.kind)) << enemy.kind;
        const SPKindPlace& place = kKinds.at(enemy.kind);
        EXPECT_LT(std::hypot(enemy.x - place.sourceX, enemy.y - place.sourceY), kBesideSource)
            << enemy.kind << " at " << enemy.x << ", " << enemy.y;
    }
    EXPECT_EQ(appeared, (std::map<std::string, int>{{"walker", 2}, {"scout", 2}}));

    for (std::size_t i = 0; i < dumps.size(); ++i)
        for (const SPDumpedEnemy& enemy : dumps[i]) {
            const std::string where = enemy.kind + " in list " + std::to_string(i);
            ASSERT_TRUE(kKinds.count(enemy.kind)) << where;
            EXPECT_TRUE(std::isfinite(enemy.x) && std::isfinite(enemy.y) && std::isfinite(enemy.z)) << where;
            EXPECT_GE(enemy.z, -kContactDepth) << where;
            EXPECT_LT(std::fabs(enemy.z - kKinds.at(enemy.kind).height), kNearHeight) << where;
            EXPECT_FALSE(enemy.state.empty()) << where;
        }
    std::map<std::string, float> farthest;
    std::string sizes;
    for (const SPDump& dump : dumps) {
        sizes += std::to_string(dump.size()) + " ";
        for (const SPDumpedEnemy& enemy : dump) {
            const SPKindPlace& place = kKinds.at(enemy.kind);
            const float away = std::hypot(enemy.x - place.sourceX, enemy.y - place.sourceY);
            farthest[enemy.kind] = std::max(farthest[enemy.kind], away);
        }
    }
    for (const auto& [kind, place] : kKinds)
        EXPECT_GT(farthest[kind], 20.0f) << kind << "s leave their source for the car; enemies listed: " << sizes;
}

TEST(LevelEnemiesTest, TheMenuAfterALevelWithEnemiesIsSilent)
{
    TempWorkingFolder folder;
    LinkDemoDataWith({{"Data/Sounds/Sounds.dat", SoundsWithoutClick()}});
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    TempWorkingFolder::PutFile("config.cfg", "soundVolume = 0.5\r\nmusicVolume = 0\r\nscreenWidth = 1024\r\n"
                                             "screenHeight = 768\r\nscreenBPP = 32\r\n");
    std::vector<std::string> variables = SoundToWaveFile("sound.wav");
    variables.push_back("KESTRAVA_FRAMES=frames.txt");
    const std::string log = PlayToTheEnd(StartPlaying(kLevelThenMenu, std::move(variables)), std::chrono::seconds(180));
    const std::size_t listed = log.find("demo: 4 enemies at");
    ASSERT_NE(listed, std::string::npos) << "two of each kind, so both loops play:\n" << log;
    const std::vector<SPFrameClock> clocks = ReadFrameClocks(TempWorkingFolder::FileText("frames.txt"));
    ASSERT_GT(clocks.size(), static_cast<std::size_t>(kMenuFrom));
    // The sound card closes after the last frame: the file's tail of this length lies in the menu.
    const double menuSeconds = clocks.back().seconds - clocks[kMenuFrom - 1].seconds;
    const double rms = TailRms(TempWorkingFolder::FileText("sound.wav"), menuSeconds);
    EXPECT_GE(rms, 0.0) << "the sound card's output was written";
    EXPECT_LT(rms, 100.0) << "over the last " << menuSeconds << " s";
}

// Once the walkers have reached the parked car, eight seconds (two lists) never pass without a blow,
// and the armour shown falls on from their first blows to the level's last second.
TEST(LevelEnemiesTest, WalkersThatReachAParkedCarKeepWearingItsArmourDown)
{
    TempWorkingFolder folder;
    const std::string& demoActions = DemoCar::DemoActions();
    const std::string log = PlayToTheEnd(
        StartDemoGamePlaying(demoActions, kParkedAmongWalkers,
                             {{"Data/Levels/demo.mis", kWalkersOnly}, {"Data/coeff.dat", kTenthOfEachBlow}}),
        std::chrono::seconds(400));
    const std::vector<int> blows = BlowsAfterEachList(log);
    ASSERT_GE(blows.size(), 14u) << "a list at 1 s and every 4 s up to 53 s:\n" << log;
    const auto first = std::find_if(blows.begin(), blows.end(), [](int count) { return count > 0; });
    ASSERT_LT(first - blows.begin(), 8) << "the walkers reach the car within half a minute:\n" << log;
    for (auto list = first; list + 1 != blows.end(); ++list)
        EXPECT_GT(list[0] + list[1], 0) << "no blow from " << 1 + 4 * (list - blows.begin()) << " s for 8 s";

    const FramePicture full("full.ppm"), reached("reached.ppm"), later("later.ppm");
    ASSERT_EQ(full.Width(), 1024);
    EXPECT_FALSE(SameText(full, reached, kArmourShown)) << "the armour shown falls as the walkers strike";
    EXPECT_FALSE(SameText(reached, later, kArmourShown)) << "and falls on while they stand beside the car";
}
