// The demo level populated by its mission in the real game, with the demo's own scripts: "New
// game" starts the level, whose script spawns two enemies at each source 60 to 70 units from the
// car (walkers at the gate, scouts at the hill) and writes the list of live enemies to the log a
// second after the start and every four seconds after that. Through 30 simulated seconds every
// listed enemy stays finite, on the ground and near its kind's height, none is lost at once, and
// the enemies of both kinds leave their sources to hunt the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The sources of the demo level and the heights of the demo's kinds (demo.lvl, ai.dat).
struct SPKindPlace {
    float sourceX, sourceY, height;
};
const std::map<std::string, SPKindPlace> kKinds = {{"walker", {25, -38, 0.2f}}, {"scout", {-36, 25, 0.5f}}};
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
}  // namespace

TEST(LevelEnemiesTest, TheMissionsSourcesSendTwoEnemiesOfEachKindThatStayOnTheGroundAndHuntTheCar)
{
    TempWorkingFolder folder;
    const std::string demoActions = TempWorkingFolder::FileText(std::string(KESTRAVA_SOURCE_DIR) + "/demo/Actions.cfg");
    const pid_t game = StartDemoGamePlaying(demoActions, kEnemiesPlayback);
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game, std::chrono::seconds(240)), 0) << "a clean end, with no leak the sanitizers saw";

    const std::string log = TempWorkingFolder::FileText("game.log");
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
