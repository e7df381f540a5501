// Fights in the demo level in the real game under the offscreen driver, with the demo's own car,
// level and in-game interface scripts and a test script "main" in place of the menu: it starts the
// level, finds the car and the walkers under the screen's middle column, places enemies, drives,
// aims and fires through the car's script functions and writes what it does to the log, where the
// demo scripts write what they hear ("jeep: damage", "demo: enemy_death", "demo: check_point",
// "gamemenu: change_money"). A screen of the test names "gamemenu", so that script runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FramePicture.h"
#include "GameProcess.h"
#include "Support/TempWorkingFolder.h"

using namespace GameProcess;

namespace {
const char* const kLogScreen = "gamemenu\ninterface.tga,256,256\nlight,off\n";
// The demo's scripts but the menu; "main" also hears what the level scripts hear.
const char* const kScriptList = "main t_system main level action_listener\ngamemenu t_interface interface\n"
                                "jeep t_level action_listener interface\ncrate t_level scenery\nlevel t_level level\n";

// Runs the game on the demo's data with the test's files and the main script until it ends,
// with timed input (for its game clock of 20 ms a frame); gives the log.
std::string PlayWith(SPFiles files, const std::string& mainScript, const std::string& playback = "1 move 512 384\n")
{
    files["Data/Scripts/main.lua"] = mainScript;
    files["Data/Interface/hudlog1024.int"] = kLogScreen;
    files["Data/Scripts/list.dat"] = kScriptList;
    LinkDemoDataWith(files);
    // The "kill" key reaches only the main script, which also listens for actions.
    TempWorkingFolder::PutFile("Actions.cfg", "fire;Fire;LCtrl\r\nkill;Kill;K\r\n");
    return PlayToTheEnd(StartPlaying(playback), std::chrono::seconds(180));
}

// The test's helpers in Lua: frames that log what "main" hears and count the deaths, the car and
// walkers found under the screen, walkers shot at until one dies.
const char* const kPrelude = R"(
local none = StringToPointer('')
local deaths, keys = 0, 0
local function Log(text) SaveLog('test: ' .. text) end
local function Frames(count)
    for i = 1, count do
        Update()
        while SetNextCommand(globalObject) do
            local command = GetCurrentCommand(globalObject)
            if command == 'enemy_death' then deaths = deaths + 1 end
            if command == 'key_action' then keys = keys + 1 end
            Log('heard ' .. command)
        end
    end
end
-- Frames until one more enemy has died, at most the frames given; each calls the function given.
local function UntilADeath(frames, each)
    local before = deaths
    while deaths == before and frames > 0 do
        Frames(1)
        if each then each() end
        frames = frames - 1
    end
end
-- The first object under the column of the screen whose tree holds a part of that name.
local function FindUnder(part, fromY, toY)
    for _, sx in ipairs({0.5, 0.46, 0.54}) do
        for sy = fromY, toY, 0.01 do
            local hit, object, x, y = CrossInterfaceRay(sx, sy)
            if hit and object ~= none then
                local found = FindObject(object, part)
                if found ~= none then
                    Release(found)
                    return object, x, y
                end
            end
        end
    end
end
local function Start(mission)
    InitLevel('demo')
    if mission then LoadMissionInfo(mission) end
    StartLevel()
    local hud = CreateInterface('hudlog', 0)
    ActivateInterface(hud)
    local car
    while not car do
        Frames(1)
        car = FindUnder('turret', 0.3, 0.9)
    end
    -- The car's own script hears of the car first and sets its controls.
    Frames(5)
    return car, hud
end
local function Finish(hud)
    Frames(10)
    Log('done')
    StopLevel() DeleteLevel() Release(hud) KillAllTasks()
    while true do Update() end
end
-- Fires at the farthest walker on the screen until one dies, at most for the frames given.
local function ShootAWalker(car, frames)
    SetShot(car, true)
    UntilADeath(frames, function()
        local walker, x, y = FindUnder('head', 0.05, 1.0)
        if walker then SetWeaponPos(x, y, 0, walker) end
    end)
    SetShot(car, false)
    Frames(10)
end
-- A walker 12 units ahead of the car at its start (its front is -y) for each weapon in turn.
local function EachWeaponAtAWalker(car, weapons)
    for i, weapon in ipairs(weapons) do
        if i > 1 then SetNextWeapon(car) end
        Log('weapon ' .. weapon)
        AddEnemy('walker', -40, 28)
        Frames(2)
        ShootAWalker(car, 400)
    end
end
)";

// The log's lines from a marker line of the test up to the next one.
std::string Section(const std::string& log, const std::string& marker)
{
    const std::size_t from = log.find("test: " + marker + "\n");
    if (from == std::string::npos)
        return {};
    const std::size_t to = log.find("test: weapon ", from + 1);
    return log.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The money of every "change_money" the in-game interface script heard, in order, each once.
std::vector<std::string> MoneySteps(const std::string& log)
{
    std::vector<std::string> steps;
    const std::string tag = "gamemenu: change_money ";
    for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        const std::size_t from = at + tag.size();
        const std::string money = log.substr(from, log.find('\n', from) - from);
        if (steps.empty() || steps.back() != money)
            steps.push_back(money);
    }
    return steps;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
}  // namespace

// A walker placed ahead of the parked car, facing it, pursues it and strikes it, the machine gun's tracers
// kill it and the reward is paid; the heavy machine gun and the shotgun each kill one more, and a
// walker coming from behind runs onto the mines the car drops a few units on.
TEST(LevelCombatTest, AWalkerHuntsTheParkedCarAndEachOfItsGunsAndItsMinesKillsOneForItsReward)
{
    TempWorkingFolder folder;
    const std::string log = PlayWith({}, std::string(kPrelude) + R"(
local car, hud = Start()
-- Ahead of the car, facing it.
Log('weapon mgun')
AddEnemy('walker', -40, 25)
Frames(250)
ShootAWalker(car, 400)
EachWeaponAtAWalker(car, {'hmgun', 'shotgun'})
Log('weapon mine')
-- A few units back, away from the first walker's body, which lies where it struck the car and
-- would set the mines off.
SetCarParams(car, -1, 0) Frames(20) SetCarParams(car, 0, 0) Frames(60)
AddEnemy('walker', -40, 54)
SetMineShot(car, true) Frames(30) SetMineShot(car, false)
UntilADeath(500)
Finish(hud)
)");
    ASSERT_NE(log.find("test: done"), std::string::npos) << log;

    const std::string melee = Section(log, "weapon mgun");
    const std::size_t blow = melee.find("jeep: damage ");
    const std::size_t death = melee.find("demo: enemy_death walker");
    EXPECT_NE(blow, std::string::npos) << "the walker's blow reached the car:\n" << melee;
    EXPECT_NE(death, std::string::npos) << "the tracers killed the walker:\n" << melee;
    EXPECT_LT(blow, death);
    // The list a second after the start finds it on its way to the car.
    EXPECT_NE(melee.find("state: pursuit"), std::string::npos) << melee;

    for (const char* weapon : {"hmgun", "shotgun", "mine"}) {
        const std::string part = Section(log, std::string("weapon ") + weapon);
        EXPECT_EQ(Count(part, "demo: enemy_death walker"), 1u) << weapon << ":\n" << part;
        EXPECT_EQ(part.find("demo: enemy_invisible"), std::string::npos) << weapon;
    }
    // A new game's money, then a walker's reward of 100 for each of the four.
    EXPECT_EQ(MoneySteps(log), (std::vector<std::string>{"0.000000", "100.000000", "200.000000", "300.000000",
                                                          "400.000000"}));
}

// A car fitted with the rocket launcher, the plasma gun and the gauss gun kills a walker with each.
TEST(LevelCombatTest, TheRocketLauncherThePlasmaGunAndTheGaussGunEachKillAWalker)
{
    TempWorkingFolder folder;
    const std::string player = "rlauncher\nplasma\ngauss\nmine\narmor1\nbamper1\nengine1\nnone\n0\nlaser\nnone\n";
    const std::string log = PlayWith({{"Data/player.dat", player}}, std::string(kPrelude) + R"(
local car, hud = Start()
EachWeaponAtAWalker(car, {'rlauncher', 'plasma', 'gauss'})
Finish(hud)
)");
    ASSERT_NE(log.find("test: done"), std::string::npos) << log;
    for (const char* weapon : {"rlauncher", "plasma", "gauss"}) {
        const std::string part = Section(log, std::string("weapon ") + weapon);
        EXPECT_EQ(Count(part, "demo: enemy_death walker"), 1u) << weapon << ":\n" << part;
    }
}

// The level's rules drop the bonus of each check point the car reaches where its marker stood (the
// car drives over the first; the others are moved under it), and the car takes it at once: slow
// motion halves the frame time and gives full speed back 20 seconds on, money adds 100 and armour
// 50 (seen by the armour left when the car is warned that it runs low); a super-weapon charge
// dropped under it by `SetBonus` lets the smart bomb go off once, which kills every live enemy.
TEST(LevelCombatTest, TheCarTakesTheBonusOfEachCheckPointAndItsSuperWeaponChargeKillsEveryEnemy)
{
    TempWorkingFolder folder;
    const std::string mission = "20 1 0 0 walker,100 100 time_bonus,100\n"
                                "30 2 0 0 walker,100 100 money_bonus,100\n"
                                "40 3 0 0 walker,100 100 armor_bonus,100\n"
                                "50 4 0 0 walker,100 100 super_bonus,100\n";
    // The blows the test deals take the armour at their full size.
    const std::string log = PlayWith({{"Data/Levels/bonus.mis", mission}, {"Data/coeff.dat", "1\n1\n1\n1\n"}},
                                     std::string(kPrelude) + R"(
local car, hud = Start('bonus.mis')
local function ReachCheckPoint()
    ChangeCheckpointPosition(GetPlayerPosition())
    Frames(5)
end
-- The new car has 150 armour of 150; 30 are left.
DamagePlayer(car, 120)
Log('dt ' .. string.format('%.3f', GetDeltaTime()))
-- The first check point lies 20 units ahead of the car: it drives over it.
SetCarParams(car, 1, 0)
local frames, x, y = 0, GetPlayerPosition()
while y > 18 and frames < 500 do
    Frames(1)
    frames, x, y = frames + 1, GetPlayerPosition()
end
SetCarParams(car, 0, 0)
Frames(150)
Log('dt ' .. string.format('%.3f', GetDeltaTime()))
ReachCheckPoint()
ReachCheckPoint()
DamagePlayer(car, 59)
Log('armour above 20')
Frames(2)
DamagePlayer(car, 2)
Frames(2)
AddEnemy('walker', -20, 30) AddEnemy('walker', -40, 45) AddEnemy('scout', -20, 5)
Frames(10)
Log('enemies ' .. GetAICount())
deaths = 0
SmartBomb()
Frames(30)
Log('charge taken')
x, y = GetPlayerPosition()
SetBonus(x, y, 3)
Frames(5)
SmartBomb()
Frames(30)
Log('deaths ' .. deaths)
-- Full speed again 20 real seconds after the slow motion was taken.
Frames(800)
Log('dt ' .. string.format('%.3f', GetDeltaTime()))
Finish(hud)
)");
    ASSERT_NE(log.find("test: done"), std::string::npos) << log;
    EXPECT_NE(log.find("test: dt 0.020\n"), std::string::npos) << log;
    const std::size_t slow = log.find("test: dt 0.010\n");
    EXPECT_NE(slow, std::string::npos) << "half speed after the slow motion's ramp";
    EXPECT_NE(log.find("test: dt 0.020\n", slow), std::string::npos) << "full speed after it";
    for (const char* number : {"1", "2", "3"})
        EXPECT_NE(log.find(std::string("demo: check_point ") + number + "\n"), std::string::npos) << number;

    const std::vector<std::string> money = MoneySteps(log);
    ASSERT_GE(money.size(), 2u);
    EXPECT_EQ(money[0], "0.000000");
    EXPECT_EQ(money[1], "100.000000") << "the money bonus";

    const std::size_t warned = log.find("test: heard say_critical");
    EXPECT_GT(warned, log.find("test: armour above 20")) << "30 + 50 - 59 is still above 20";
    EXPECT_NE(warned, std::string::npos) << "30 + 50 - 61 is not";
    EXPECT_EQ(log.find("test: heard player_dead"), std::string::npos);

    const std::size_t charged = log.find("test: charge taken");
    ASSERT_NE(charged, std::string::npos);
    EXPECT_EQ(Count(log.substr(0, charged), "test: heard say_super"), 0u) << "no charge, no smart bomb";
    EXPECT_EQ(Count(log.substr(charged), "test: heard say_super"), 1u);
    EXPECT_NE(log.find("test: enemies 3\n"), std::string::npos);
    EXPECT_EQ(Count(log.substr(charged), "demo: enemy_death "), 3u) << log.substr(charged);
    EXPECT_NE(log.find("test: deaths 3\n"), std::string::npos);
}

namespace {
// The walker's red (walker.tga, lit): far redder than the grass, the car, the crates and the
// gauss gun's beam.
bool WalkerRed(SPRgb pixel) { return pixel.r >= 40 && pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b; }

// The number in the log line that begins with the text; -1 when there is none.
int LoggedNumber(const std::string& log, const std::string& text)
{
    const std::size_t at = log.find(text);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + text.size());
}

// The walker's pixels on the ground ahead of the parked car, below the check point's red marker.
int WalkerPixels(const char* shot)
{
    const FramePicture picture(shot);
    EXPECT_EQ(picture.Width(), 640) << shot;
    int count = 0;
    for (int y = 100; y < 300 && y < picture.Height(); ++y)
        for (int x = 240; x < 400 && x < picture.Width(); ++x)
            count += WalkerRed(picture.At(x, y)) ? 1 : 0;
    return count;
}

// The playback: the pictures, the kill key at frame 60 and the key that ends the test.
const char* const kCorpsePlayback =
    "50 shot alive.ppm\n"
    "60 key K\n"
    "80 shot falling.ppm\n"
    "300 shot lying.ppm\n"
    "750 shot sinking.ppm\n"
    "1550 shot gone.ppm\n"
    "1560 key K\n";
}  // namespace

// A walker coming at the parked car, killed by one gauss shot when the playback's key comes, stays
// on the screen while it falls and lies there through its wait (4 s of its half-paced time, 8 s of
// the game's), then sinks into the ground for 20 s; once it has sunk the enemy list lets it go.
// The walker bleeds nothing and the car's own script, which aims at the pointer, is left out, so
// that only the walker is red and the test's script alone aims.
TEST(LevelCombatTest, AKilledWalkerLiesOnTheScreenThroughItsFallAndItsWaitAndThenSinksAway)
{
    TempWorkingFolder folder;
    const SPFiles files = {
        {"Data/player.dat", "gauss\nmgun\nshotgun\nmine\narmor1\nbamper1\nengine1\nnone\n0\nlaser\nnone\n"},
        {"Data/ai.dat", "walker 20 0.2 2.5 25 8 5 0 1 melee 1 50 0 -1 0 walker.txt none walker_loop 100\n"},
        {"Data/Scripts/jeep.lua", CrateScript("", "")},
    };
    const std::string log = PlayWith(files, std::string(kPrelude) + R"(
local car, hud = Start()
AddEnemy('walker', -40, 31)
local frames = 0
while deaths == 0 do
    Frames(1)
    local walker, x, y = FindUnder('head', 0.05, 1.0)
    if walker then SetWeaponPos(x, y, 0, walker) end
    SetShot(car, keys > 0)
    if keys > 0 then frames = frames + 1 end
end
SetShot(car, false)
Log('killed after ' .. frames)
frames = 0
while GetAICount() > 0 do
    Frames(1)
    frames = frames + 1
end
Log('let go after ' .. frames)
while keys < 3 do Frames(1) end
Finish(hud)
)", kCorpsePlayback);
    ASSERT_NE(log.find("test: done"), std::string::npos) << log;
    const int framesToKill = LoggedNumber(log, "test: killed after ");
    EXPECT_TRUE(framesToKill >= 1 && framesToKill <= 3) << "the first shot kills: " << framesToKill;
    // Its fall of 0.9 s, its wait and its sinking: 28.9 s, 1445 frames.
    const int framesToLetGo = LoggedNumber(log, "test: let go after ");
    EXPECT_GT(framesToLetGo, 1400);
    EXPECT_LT(framesToLetGo, 1490);

    const int alive = WalkerPixels("alive.ppm"), lying = WalkerPixels("lying.ppm");
    EXPECT_GT(alive, 200);
    EXPECT_GT(WalkerPixels("falling.ppm"), 200) << "drawn while it falls";
    EXPECT_GT(lying, 200) << "drawn while it waits";
    const int sinking = WalkerPixels("sinking.ppm");
    EXPECT_LT(sinking, lying * 4 / 5) << "half under the ground";
    EXPECT_GT(sinking, 30);
    EXPECT_EQ(WalkerPixels("gone.ppm"), 0);
}
