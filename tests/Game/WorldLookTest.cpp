// What the demo leaves on the ground and how it looks with bloom, in the real game under the
// offscreen driver with the demo's own car, levels, particle tables and effects: a test script
// "main" in place of the menu starts a level without its enemies, finds the car under the
// screen's middle column and sets off an explosion ahead of it or drives it. The pictures the game
// writes are compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
const char* const kMarksLogScreen = "gamemenu\ninterface.tga,256,256\nlight,off\n";
// No level script, so that no enemy comes to move the car or stand in the pictures.
const char* const kMarksScriptList = "main t_system main level action_listener\ngamemenu t_interface interface\n"
                                     "jeep t_level action_listener interface\ncrate t_level scenery\n";

std::string PlayMarksScene(SPFiles files, const std::string& mainScript, const std::string& playback,
                           bool bloom = false)
{
    files["Data/Scripts/main.lua"] = mainScript;
    files["Data/Interface/hudlog1024.int"] = kMarksLogScreen;
    files["Data/Scripts/list.dat"] = kMarksScriptList;
    LinkDemoDataWith(files);
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
    const std::string screen = "screenWidth = 1024\r\nscreenHeight = 768\r\nscreenBPP = 32\r\n";
    TempWorkingFolder::PutFile("config.cfg", screen + (bloom ? "bloom = 1\r\n" : ""));
    return PlayToTheEnd(StartPlaying(playback), std::chrono::seconds(240));
}

// The level ("demo" unless the script set `level` before), the car found under the screen (in the
// first few frames) and left to settle until frame 100 or so; Frames(n) plays n frames.
const std::string kMarksPrelude = std::string(kFindCarLua) + R"(
local function Log(text) SaveLog('test: ' .. text) end
local function Frames(count)
    for i = 1, count do
        Update()
        while SetNextCommand(globalObject) do end
    end
end
local function Finish(hud)
    Log('done')
    StopLevel() DeleteLevel() Release(hud) KillAllTasks()
    while true do Update() end
end
InitLevel(level or 'demo')
StartLevel()
local hud = CreateInterface('hudlog', 0)
ActivateInterface(hud)
local car
while not car do
    Frames(1)
    car = FindCar()
end
Frames(100)
)";

// The blast 10 units ahead of the car (its front is -y at the start): the screen points of the
// blast point and of eight points 6.5 units round it, just beyond the blast's reach of 6, are found
// by rays through the screen and logged as "test: probe <x> <y>" in pixels, the blast point first.
const char* const kBlastAheadScript = R"(
Shot('explosion', car, 0, -10, 0, 0, -1, 0)
Log('blast')
local cx, cy = GetPlayerPosition()
local targets = {{cx, cy - 10}}
for i = 0, 7 do
    local a = i * math.pi / 4 + 0.3
    targets[#targets + 1] = {cx + 6.5 * math.cos(a), cy - 10 + 6.5 * math.sin(a)}
end
local best = {}
for sy = 0.0, 1.0, 0.005 do
    for sx = 0.0, 1.0, 0.005 do
        local hit, object, x, y = CrossInterfaceRay(sx, sy)
        if hit then
            for i, t in ipairs(targets) do
                local d = (x - t[1]) ^ 2 + (y - t[2]) ^ 2
                if not best[i] or d < best[i].d then best[i] = {d = d, sx = sx, sy = sy} end
            end
        end
    end
end
for i = 1, #targets do
    Log(string.format('probe %d %d', math.floor(best[i].sx * 1024), math.floor(best[i].sy * 768)))
end
Frames(320)
Finish(hud)
)";

struct SPScreenProbe {
    int x = 0, y = 0;
};

std::vector<SPScreenProbe> ScreenProbes(const std::string& log)
{
    std::vector<SPScreenProbe> probes;
    const std::string tag = "test: probe ";
    for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        std::istringstream numbers(log.substr(at + tag.size(), 24));
        SPScreenProbe point;
        numbers >> point.x >> point.y;
        probes.push_back(point);
    }
    return probes;
}

int ChannelSum(SPRgb pixel) { return pixel.r + pixel.g + pixel.b; }

// Pixels of every other row and column of the box (left and top inside, right and bottom outside)
// much brighter in the bloomed picture than in the plain one.
int LiftedPixels(const FramePicture& bloomed, const FramePicture& plain, int left, int top, int right, int bottom)
{
    int lifted = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2)
            lifted += ChannelSum(bloomed.At(x, y)) - ChannelSum(plain.At(x, y)) > 45 ? 1 : 0;
    return lifted;
}

// Full throttle and a hard turn from the start, so that the wheels slide, mark the ground and
// throw dust; pictures at one and at two seconds.
const char* const kSlideAndTurnScript = R"(
SetCarParams(car, 1, 1)
Frames(120)
SetCarParams(car, 0, 0)
Frames(10)
Finish(hud)
)";
const char* const kSlideAndTurnPlayback = "1 move 512 384\n150 shot early.ppm\n200 shot late.ppm\n";

constexpr SPRgb kSlidingCarBody{78, 107, 42};

// The demo's particle table without the car's tracks and dust, whose particles are then dropped.
std::string ParticlesWithoutTracksAndDust()
{
    std::istringstream lines(TempWorkingFolder::FileText(KESTRAVA_SOURCE_DIR "/demo/Data/particles.dat"));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("trace ", 0) != 0 && line.rfind("pil ", 0) != 0)
            kept += line + "\n";
    return kept;
}
}  // namespace

// Six seconds after an explosion its fire and smoke are gone: its scorch darkens the blast point,
// and the ground just beyond the blast's reach keeps its colour all round, so the mark is round
// and ends softly with the blast rather than as a dark square several car lengths wide.
TEST(WorldLookTest, AnExplosionLeavesAScorchTheSizeOfItsBlastAndTheGroundBeyondItUnchanged)
{
    TempWorkingFolder folder;
    // The blast is set off a little after frame 100; the probes take no frames.
    const std::string log =
        PlayMarksScene({}, kMarksPrelude + kBlastAheadScript,
                       "1 move 512 384\n90 shot before.ppm\n410 shot after.ppm\n");
    ASSERT_NE(log.find("test: done"), std::string::npos) << log;
    const std::vector<SPScreenProbe> probes = ScreenProbes(log);
    ASSERT_EQ(probes.size(), 9u) << log;
    const FramePicture before("before.ppm"), after("after.ppm");
    ASSERT_EQ(before.Width(), 1024);
    ASSERT_EQ(after.Width(), 1024);

    const SPScreenProbe blast = probes[0];
    EXPECT_LT(ChannelSum(after.At(blast.x, blast.y)), ChannelSum(before.At(blast.x, blast.y)) * 2 / 3)
        << "the scorch at the blast point";
    int unchanged = 0;
    for (std::size_t i = 1; i < probes.size(); ++i)
        unchanged += after.Near(probes[i].x, probes[i].y, before.At(probes[i].x, probes[i].y), 12) ? 1 : 0;
    // One point may be under a piece of the blast's debris.
    EXPECT_GE(unchanged, 7) << "of the eight points just beyond the blast's reach";
}

// The car slid across the grass twice, once leaving tracks and dust and once without them: every
// pixel of its body in the pictures without them is the same with them, for the tracks and the
// dust lie under the car and neither covers it nor shows through it.
TEST(WorldLookTest, TheTracksAndDustOfASlidingCarStayUnderItsBody)
{
    std::vector<FramePicture> marked, clean;
    for (const bool withMarks : {true, false}) {
        TempWorkingFolder folder;
        SPFiles files;
        if (!withMarks)
            files["Data/particles.dat"] = ParticlesWithoutTracksAndDust();
        const std::string log =
            PlayMarksScene(files, kMarksPrelude + kSlideAndTurnScript, kSlideAndTurnPlayback);
        ASSERT_NE(log.find("test: done"), std::string::npos) << log;
        for (const char* shot : {"early.ppm", "late.ppm"}) {
            (withMarks ? marked : clean).emplace_back(shot);
            ASSERT_EQ((withMarks ? marked : clean).back().Width(), 1024) << shot;
        }
    }
    for (std::size_t shot = 0; shot < clean.size(); ++shot) {
        SCOPED_TRACE(shot == 0 ? "early" : "late");
        int body = 0, kept = 0, marksAround = 0;
        for (int y = 192; y < 576; ++y)
            for (int x = 256; x < 768; ++x) {
                const bool near = clean[shot].Near(x, y, marked[shot].At(x, y), 12);
                if (clean[shot].Near(x, y, kSlidingCarBody, 6)) {
                    ++body;
                    kept += near ? 1 : 0;
                } else {
                    marksAround += near ? 0 : 1;
                }
            }
        ASSERT_GT(body, 300) << "the car's body near the screen's middle";
        EXPECT_GT(marksAround, 200) << "tracks or dust beside the car";
        EXPECT_GE(kept * 100, body * 98) << kept << " of " << body << " pixels of the body unchanged";
    }
}

// Bloom lifts only what is brighter than the sunlit ground: in both levels, sand and grass and the
// car look the same with it as without it, before a blast and in its first flash, when only the
// fireball glows more and the rest of the screen stays readable. The glow does show: round the
// fireball's white middle, which it cannot lift, the flash is much brighter with bloom.
TEST(WorldLookTest, BloomGlowsRoundABlastAndLeavesTheSunlitLevelsReadable)
{
    for (const char* level : {"demo", "dunes"}) {
        SCOPED_TRACE(level);
        std::vector<FramePicture> plain, bloomed;
        SPScreenProbe blast;
        for (const bool bloom : {false, true}) {
            TempWorkingFolder folder;
            const std::string script = "level = '" + std::string(level) + "'\n" + kMarksPrelude + kBlastAheadScript;
            const std::string log =
                PlayMarksScene({}, script, "1 move 512 384\n90 shot still.ppm\n104 shot flash.ppm\n", bloom);
            ASSERT_NE(log.find("test: done"), std::string::npos) << log;
            const std::vector<SPScreenProbe> probes = ScreenProbes(log);
            ASSERT_EQ(probes.size(), 9u) << log;
            blast = probes[0];
            for (const char* shot : {"still.ppm", "flash.ppm"}) {
                (bloom ? bloomed : plain).emplace_back(shot);
                ASSERT_EQ((bloom ? bloomed : plain).back().Width(), 1024) << shot;
            }
        }
        for (std::size_t shot = 0; shot < plain.size(); ++shot) {
            // Fewer than one in fifty of the 196608 pixels of every other row and column.
            EXPECT_LT(LiftedPixels(bloomed[shot], plain[shot], 0, 0, 1024, 768), 196608 / 50)
                << (shot == 0 ? "still" : "flash") << ": pixels much brighter with bloom";
        }
        // More than one in eight of the 2304 pixels of every other row and column of the box 96
        // pixels wide round the blast point, where the fireball's edge lies in its flash.
        EXPECT_GT(LiftedPixels(bloomed[1], plain[1], blast.x - 48, blast.y - 48, blast.x + 48, blast.y + 48), 2304 / 8)
            << "flash: pixels much brighter with bloom round the blast";
    }
}
