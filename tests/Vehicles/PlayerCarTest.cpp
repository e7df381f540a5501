// The player's car: weapon kinds and stepping, the equipment fitted at level load, the gauge of a
// firing weapon and its refill, mines, engine heat, damage thresholds, motor sounds, the turret's
// angles, what each kind spawns, the flame's damage ticks, and switching or dying while firing.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerCarFixture.h"
#include "Render/ParticleDesc.h"
#include "Render/RenderObject.h"
#include "Scene/ObjectController.h"
#include "Vehicles/LevelHost.h"

namespace {

// A level that answers the car's questions from what the test put there.
class FakeLevel : public CPLevelHost {
public:
    // The fake registers itself for as long as it lives, so a test only has to declare one on the
    // stack before the car asks its questions. Leaving the scope uninstalls it, even when an
    // ASSERT ends the test early.
    FakeLevel() { Install(this); }
    ~FakeLevel() { Uninstall(this); }
    bool CrossRay(SPRayQuery&) override { return false; }
    bool CrossRayWithPlayer(SPRayQuery& query, bool) override
    {
        // With no wall set the ray hits nothing. Once one is set, a query reports it whatever its
        // path, so a test decides the answer and not the geometry. Only the owner of the hit is
        // filled in.
        if (!wall)
            return false;
        query.hitOwner = wall;
        return true;
    }
    void QuerySphere(const SPVector3&, float, std::vector<CPPtr<CPGameObject>>& result) const override
    {
        // Position and radius are ignored and the list is appended as it stands, including the car
        // itself when a test puts it there. Leaving out what must not be touched is therefore up
        // to the caller.
        result.insert(result.end(), touching.begin(), touching.end());
    }
    SPVector3 EyePosition() const override { return {0, 30, 30}; }
    CPGameObject* PlayerCar() const override { return nullptr; }
    float CarSpeed() const override { return 0; }

    std::vector<CPPtr<CPGameObject>> touching;
    CPPtr<CPGameObject> wall;
};

// Counts the blows an object passes on.
class BlowCounter : public CPObjectController {
public:
    // Only the amount is kept, one entry a call, so the size of the vector is the number of blows
    // and its contents are their strengths.
    void Damage(const SPVector3&, const SPVector3&, float amount, float, bool, float) override
    {
        amounts.push_back(amount);
    }
    void OnAnimationStopped() override {}
    void OnAnimationReport(float) override {}
    void OnAnimationSecondFrame(float) override {}
    void SetGibOnDeath(bool) override {}
    std::vector<float> amounts;
};

// Each axis is compared on its own with a strict limit. A NaN in either vector makes its
// comparison false, so a non-finite result fails the check instead of slipping through.
bool Near(const SPVector3& a, const SPVector3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

class PlayerCarTest : public PlayerCarFixture {};

TEST(WeaponKindTest, KeysAreComparedExactly)
{
    // Kinds run from 0 to 8, and several keys may share one, as mgun and mgun2x share 0 with lgun.
    // 9 is the answer for a key that matches none: a capital letter or a trailing space is enough
    // to get it.
    const std::pair<const char*, int> cases[] = {
        {"lgun", 0},  {"ssrlauncher", 3}, {"plasma", 5},    {"lgun2x", 1},      {"hmgun", 2}, {"shotgun", 6},
        {"mgun", 0},  {"mgun2x", 0},      {"gauss", 7},     {"rlauncher", 4},   {"autoshotgun", 6},
        {"firethrower", 8}, {"LGUN", 9},  {"lgun ", 9},     {"", 9},
    };
    for (const auto& [key, kind] : cases)
        EXPECT_EQ(WeaponKindOf(key), kind) << key;
}

TEST_F(PlayerCarTest, WeaponsStepOverEmptySlotsWithTheirSounds)
{
    PutTables(Tables().Weapons("lgun;n;1;1;0;0;7;2;4;10;0;d;1\r\nhmgun;n;1;1;0;0;7;2;4;10;0;d;1\r\n"));
    // A slot of -1 means that no weapon is fitted. With lgun in slot 0 and hmgun in slot 2, a step
    // forward passes the empty slot 1 and reaches 2, the next wraps to 0, and steps back do the
    // same in reverse. A car with one weapon or none stays where it is and plays the refusal.
    struct Case {
        SPCarConfig config;
        int firstSlot;
        std::vector<std::pair<int, int>> steps;  // step, then the slot it reaches
        const char* sound;                       // of every step
    } cases[] = {
        {Weapons("", "", "lgun"), 2, {{+1, 2}, {-1, 2}}, "undo_weapon"},
        {Weapons(""), -1, {{+1, -1}, {-1, -1}}, "undo_weapon"},
        {Weapons("lgun", "", "hmgun"), 0, {{+1, 2}, {+1, 0}, {-1, 2}, {-1, 0}}, "change_weapon"},
    };
    for (const Case& c : cases) {
        CPPlayerCar& built = Build(c.config);
        SCOPED_TRACE(c.firstSlot);
        EXPECT_EQ(built.WeaponSlot(), c.firstSlot);
        EXPECT_EQ(static_cast<bool>(built.Turret()), c.firstSlot >= 0);
        for (auto [step, slot] : c.steps) {
            // Both sounds are silenced before each step. Otherwise one left playing by the step
            // before would satisfy the check after this one.
            Sound("undo_weapon").Stop();
            Sound("change_weapon").Stop();
            step < 0 ? built.SelectPrevWeapon() : built.SelectNextWeapon();
            EXPECT_EQ(built.WeaponSlot(), slot);
            EXPECT_TRUE(Sound(c.sound).IsPlaying());
            if (slot >= 0) {
                EXPECT_TRUE(built.Turret()->IsVisible());
                EXPECT_EQ(built.Turret()->Name(), built.WeaponName());
                // The index names the flare used last, and a shot advances it before using it.
                // Resetting it to 3 makes the first advance wrap round to 0.
                EXPECT_EQ(built.FlareIndex(), 3) << "the first shot shows flare 0";
                EXPECT_FALSE(built.Flare(0)->IsVisible());
            }
        }
    }
    CPPlayerCar& twoGuns = Build(Weapons("lgun", "hmgun"));
    twoGuns.SelectNextWeapon();
    EXPECT_FALSE(twoGuns.FindChild("lgun")->IsVisible()) << "the turret left behind is hidden";
}

TEST_F(PlayerCarTest, EquipmentSetsItsFactorOnceArmourAndBumper)
{
    PutTables(Tables().Equipment("repair;n;1;5;d;1\r\nbullets;n;1;2;d;1\r\nfirerate;n;1;3;d;1\r\ndamage;n;1;1.5;d;1\r\n"
                            "regeneration;n;1;4;d;1\r\nanalyzer;n;1;6;d;1\r\n")
               .Armor("plate;n;1;250;d;1\r\n"));
    // A car without equipment has 0 for the repair and money rates, which add something, and 1 for
    // the factors, which multiply. Each row lists all of them, so it also shows that a fitted
    // piece leaves the others at these defaults.
    struct Case {
        const char* first;
        const char* second;
        float repair, ammo, fireRate, damage, regeneration, money;
        bool laser;
    } cases[] = {
        {"firerate", "firerate", 0, 1, 3, 1, 1, 0, false},
        {"repair", "analyzer", 5, 1, 1, 1, 1, 6, false},
        {"bullets", "damage", 0, 2, 1, 1.5f, 1, 0, false},
        {"laser", "regeneration", 0, 1, 1, 1, 4, 0, true},
        {"Repair", "", 0, 1, 1, 1, 1, 0, false},
    };
    // Fitting firerate twice must give 3, not 9, because the factor is set and not multiplied.
    // "Repair" with a capital matches nothing and leaves every default in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "+" + c.second);
        SPCarConfig config = Weapons("lgun");
        config.equipment1 = c.first;
        config.equipment2 = c.second;
        const CPPlayerCar& built = Build(config);
        EXPECT_FLOAT_EQ(built.RepairRate(), c.repair);
        EXPECT_FLOAT_EQ(built.AmmoFactor(), c.ammo);
        EXPECT_FLOAT_EQ(built.FireRateFactor(), c.fireRate);
        // This factor is a global and outlives the car. The row after the one with 1.5 expects 1
        // again, so building a car has to reset it even when no damage equipment is fitted.
        EXPECT_FLOAT_EQ(g_DamageFactor, c.damage);
        EXPECT_FLOAT_EQ(built.RegenerationFactor(), c.regeneration);
        EXPECT_FLOAT_EQ(built.MoneyRate(), c.money);
        EXPECT_EQ(built.LaserFitted(), c.laser);
        EXPECT_EQ(built.Laser()->IsVisible(), c.laser);
        EXPECT_FLOAT_EQ(built.Armour(), 100.0f) << "no armour fitted";
        EXPECT_FLOAT_EQ(built.MaxArmour(), 100.0f);
    }
    SPCarConfig armoured = Weapons("lgun");
    armoured.armor = "plate";
    // The key in the configuration is not the name of the part it shows: "bamper1" makes the child
    // "bumper1" visible, and "spikes" makes "bumper_thorn" visible. The spelling is data and has
    // to be kept.
    armoured.bumper = "bamper1";
    const CPPlayerCar& plated = Build(armoured);
    EXPECT_FLOAT_EQ(plated.Armour(), 250.0f);
    EXPECT_TRUE(plated.FindChild("bumper1")->IsVisible());
    EXPECT_FALSE(plated.FindChild("bumper_thorn")->IsVisible());
    armoured.bumper = "spikes";
    EXPECT_TRUE(Build(armoured).FindChild("bumper_thorn")->IsVisible());
}

TEST_F(PlayerCarTest, AFiringWeaponPaysEachShotFromItsGaugeUntilItCannotPayAnother)
{
    // Cost 1 / 4 = 0.25 a shot, ten shots a second, refilling 2 / 4 a second once exhausted.
    struct Case {
        // From 1.0 four shots bring the gauge to 0, and the frame after adds 0.5 * 0.2 = 0.1. From
        // 0.375 one shot leaves 0.125, less than another costs, so the weapon is empty at once.
        // From 0.2 nothing can be paid: the first frame only marks it empty, and refilling starts
        // with the second.
        float gauge;
        std::vector<float> gauges;  // after each frame with fire held
        std::vector<bool> empty;
        int shots;
    } cases[] = {
        {1.0f, {0.75f, 0.5f, 0.25f, 0.0f, 0.1f}, {false, false, false, true, true}, 4},
        {0.375f, {0.125f, 0.225f}, {true, true}, 1},
        {0.2f, {0.2f, 0.3f}, {true, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge);
        CPPlayerCar& built = Build(Weapons("lgun"));
        built.SetAmmo(0, c.gauge);
        built.SetShot(true);
        ASSERT_TRUE(built.Firing());
        for (std::size_t i = 0; i < c.gauges.size(); ++i) {
            // A frame of 0.2 s is longer than the 0.1 s between shots, yet it fires a single shot,
            // so the gauge falls by one cost a frame.
            Frame(0.2f);
            EXPECT_NEAR(built.Ammo(0), c.gauges[i], 1e-5f) << i;
            EXPECT_EQ(built.WeaponEmpty(), c.empty[i]) << i;
            EXPECT_EQ(HeardCount("gamemenu:update_game_interface") >= 1, true) << "every attempt refreshes";
        }
        EXPECT_EQ(launches.size(), static_cast<std::size_t>(c.shots));
        // The last case fires nothing, so there is no first launch to look at.
        if (!launches.empty()) {
            const SPLaunch& first = launches.front();
            EXPECT_EQ(first.key, "trasser11");
            EXPECT_FLOAT_EQ(first.value, 7.0f) << "the record's strength";
            EXPECT_EQ(first.owner, built.Turret().Get());
            EXPECT_TRUE(Near(first.position, {0, -1, 1})) << "from flare 0";
            EXPECT_TRUE(Near(first.direction, {0, -1, 0})) << "level toward the aim";
        }
        launches.clear();
        built.SetShot(true);
        EXPECT_FALSE(built.Firing()) << "an exhausted weapon does not take the fire button";
    }
}

TEST_F(PlayerCarTest, AnExhaustedWeaponRefillsToFullAndFiresFromTheUpdateAfter)
{
    PutTables(Tables().Weapons("lgun;n;1;1;0;0;7;2;10;10;0;d;1\r\n"));  // refills 2 / 10 a second
    CPPlayerCar& built = Build(Weapons("lgun"));
    built.SetAmmo(0, 0.0f);
    built.SetShot(true);
    // This short frame finds that the gauge cannot pay and marks the weapon empty. It adds nothing
    // to the gauge, so the refill measured below starts from exactly 0.
    Frame(0.01f);
    ASSERT_TRUE(built.WeaponEmpty());
    // 25 frames of 0.1 s at 0.2 a second add 0.5. The fire button stays held all the while, and
    // the gauge could pay for a shot after half a second, but an exhausted weapon waits until it
    // is full.
    for (int i = 0; i < 25; ++i)
        Frame(0.1f);
    EXPECT_NEAR(built.Ammo(0), 0.5f, 1e-4f);
    EXPECT_TRUE(launches.empty()) << "no shot while refilling";
    while (built.Ammo(0) < 1.0f)
        Frame(0.1f);
    EXPECT_TRUE(built.WeaponEmpty()) << "cleared only by the update after the one that filled it";
    // This update clears the empty mark and fires in one go. SetShot is not called again, so the
    // shot comes from the button held since the start of the test.
    Frame(0.1f);
    EXPECT_EQ(LaunchedKeys(), std::vector<std::string>{"trasser11"});
}

TEST_F(PlayerCarTest, MinesDropBehindTheCarUntilTheStockLocksAndRefills)
{
    // Cost 1 / 4 = 0.25, two a second, refilling 2 / 4 a second once locked.
    PutTables(Tables().Mines("mine1;n;1;1;0;2;4;2;3;0;d;1\r\n"));
    SPCarConfig config = Weapons("lgun");
    config.mine = "mine1";
    CPPlayerCar& built = Build(config);
    ASSERT_TRUE(built.MineFitted());
    built.SetMineShot(true);
    const float stocks[] = {0.75f, 0.5f, 0.25f};
    for (float stock : stocks) {
        // Two mines a second means 0.5 s between them, so each frame of 0.6 s drops exactly one.
        // One request keeps dropping mines until the stock locks.
        Frame(0.6f);
        EXPECT_FLOAT_EQ(built.MineCharge(), stock);
    }
    EXPECT_EQ(LaunchedKeys(), (std::vector<std::string>{"mine1", "mine1", "mine1"}));
    EXPECT_TRUE(built.MineLocked()) << "0.25 left is below twice the cost";
    built.SetMineShot(true);
    EXPECT_FALSE(built.MineRequested()) << "no request while locked";
    // 1.6 s at 0.5 a second would bring 0.25 to 1.05, and the stock is capped at 1. Unlike a
    // weapon, the mines unlock in the same update that fills them.
    for (int i = 0; i < 4; ++i)
        Frame(0.4f);
    EXPECT_FALSE(built.MineLocked());
    EXPECT_FLOAT_EQ(built.MineCharge(), 1.0f);

    built.SetMineShot(true);
    Frame(0.6f);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(Near(launches[0].position, {0, 1.8f, 1.5f}));
    EXPECT_TRUE(Near(launches[0].direction, {0, 1, 1}));
    EXPECT_FLOAT_EQ(launches[0].value, -1.0f);
    launches.clear();

    // The request made above still stands, so this frame does try to drop a mine. 0.2 cannot pay
    // the 0.25, and the attempt locks the stock without launching anything.
    built.SetMineCharge(0.2f);
    Frame(0.6f);
    EXPECT_TRUE(built.MineLocked()) << "a stock below the cost locks at once";
    EXPECT_TRUE(launches.empty());
}

TEST_F(PlayerCarTest, AHotEngineDeliversLessPowerAndTellsTheInterfaceOnce)
{
    PutTables(Tables().Engines("v8;n;1;1;2;3;0.1;0.2;d;1\r\n"));
    SPCarConfig config = Weapons("lgun");
    config.engine = "v8";
    CPPlayerCar& built = Build(config);
    // The frame of 0.1 s in which the line was heard, within `frames`; -1 when heard twice.
    const auto heardAt = [&](const std::string& line, int frames) {
        int at = 0;
        for (int frame = 1; frame <= frames; ++frame) {
            Frame(0.1f);
            if (HeardCount(line))
                at = at ? -1 : frame;
        }
        return at;
    };
    built.SetCarParams(1.0f, 0.25f);
    // 110 frames run three seconds past the expected moment, long enough to catch a line that is
    // sent again while the engine stays hot. The margin of one frame covers the rounding of the
    // summed 0.1 s steps.
    EXPECT_NEAR(heardAt("gamemenu:engine_temp 1", 110), 80, 1) << "once, after about 8 s";
    const CPCar* physicsCar = CarOf(built);
    ASSERT_NE(physicsCar, nullptr);
    // The heat reduces only what reaches the physics: full throttle was asked for and 0.4 is
    // delivered, while the steering passes through unchanged.
    EXPECT_FLOAT_EQ(physicsCar->Throttle(), 0.4f);
    EXPECT_FLOAT_EQ(physicsCar->Steering(), 0.25f);
    built.SetCarParams(0.0f, 0.0f);
    EXPECT_NEAR(heardAt("gamemenu:engine_temp 0", 60), 10, 1) << "once, after about 1 s";
    EXPECT_FLOAT_EQ(built.EngineTemperature(), 0.0f);
}

TEST_F(PlayerCarTest, DamageWarnsAtTwentyAndReportsDeathOncePerLevel)
{
    // The rows run on one car, and the fatal one has to come last. 25 - 5 = 20 reaches the
    // threshold and warns, while 20 - 1 = 19 starts from it and stays silent. Armour of exactly 0
    // is still alive; only a blow beyond it kills, and the rest is cut off at 0. A NaN blow
    // changes nothing.
    struct Case {
        float armour, blow;
        bool alive;
        float left;
        int critical, dead;
    } cases[] = {
        {50, NAN, true, 50, 0, 0},
        {25, 5, true, 20, 1, 0},
        {20, 1, true, 19, 0, 0},
        {10, 10, true, 0, 0, 0},
        {10, 10.5f, false, 0, 0, 1},
    };
    CPPlayerCar& built = Build(Weapons("lgun"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blow);
        built.SetArmour(c.armour);
        EXPECT_EQ(built.Damage(c.blow), c.alive);
        EXPECT_FLOAT_EQ(built.Armour(), c.left);
        // Both counts are made from one copy, because taking the heard lines empties the record.
        const std::vector<std::string> heard = Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "main:say_critical"), c.critical);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "main:player_dead"), c.dead);
    }
    EXPECT_FALSE(built.Damage(5)) << "a dead car's armour stays gone";
    EXPECT_EQ(HeardCount("main:player_dead"), 0) << "told once per level";
    // Giving the car armour again makes it answer as alive, so death is judged from the armour and
    // not from the report already sent.
    built.SetArmour(30);
    EXPECT_TRUE(built.Damage(1));
    EXPECT_EQ(HeardCount("gamemenu:update_game_interface"), 1);
}

// A car that leaves the ground's edge falls out of the world: once below it, the car is told dead
// as one whose armour is gone, once a level, and is held where it fell instead of falling on; a
// car on the ground is left alone. A car whose armour went before it fell is not told twice.
TEST_F(PlayerCarTest, ACarFallenOutOfTheWorldIsToldDeadOnceAndHeldThere)
{
    struct Case {
        const char* name;
        SPVector3 start;
        bool armourGoneFirst;
        bool leaves;
    } cases[] = {
        {"on the ground", {0, 0, 1}, false, false},
        {"beyond the edge", {104, 0, 1}, false, true},
        {"beyond the edge, already told", {104, 0, 1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPPlayerCar& built = Build(Weapons("lgun"));
        // The start is set on the rigid body and not on the car, because it is the body that the
        // simulation moves and the car follows.
        PhysicDataOf(built)->RigidBody()->SetPos(c.start);
        if (c.armourGoneFirst) {
            EXPECT_FALSE(built.Damage(built.Armour() + 1));
        }
        // Throws away what was heard so far, above all the death reported by the blow just dealt,
        // so that the runs below count only reports caused by the fall.
        Heard();
        auto run = [&](float seconds) {
            int told = 0;
            // The car updates first and the physics steps after it, 60 times a second: run(3) is
            // 180 frames and run(2) another 120. The reports are summed over the frames, so a
            // second one anywhere in the run would show.
            for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
                Frame(1.0f / 60);
                physics->Update();
                told += HeardCount("main:player_dead");
            }
            return told;
        };
        EXPECT_EQ(run(3), c.leaves && !c.armourGoneFirst ? 1 : 0);
        EXPECT_EQ(built.HasLeftWorld(), c.leaves);
        // The height is taken after the first run and compared for exact equality after the
        // second. Two more seconds of gravity would change it if the body were merely slowed and
        // not held.
        const float height = built.GetPosition().z;
        EXPECT_EQ(run(2), 0) << "told once";
        if (!c.leaves) {
            EXPECT_GT(height, 0.5f);
            continue;
        }
        EXPECT_FLOAT_EQ(built.Armour(), 0.0f);
        EXPECT_LT(height, CPPlayerCar::kFallenOutHeight);
        EXPECT_GT(height, CPPlayerCar::kFallenOutHeight - 2) << "caught as it passed";
        EXPECT_EQ(built.GetPosition().z, height) << "held where it fell out";
        EXPECT_FALSE(built.IsDead()) << "the scripts decide on the wreck";
    }
}

TEST_F(PlayerCarTest, TheMotorSoundsFollowTheThrottleBetweenZeroAndNot)
{
    CPPlayerCar& built = Build(Weapons("lgun"));
    CNSound& low = Sound("motor_low");
    EXPECT_TRUE(low.IsPlaying());
    built.SetCarParams(1.0f, 0.0f);
    EXPECT_TRUE(built.EngineStarting());
    EXPECT_FALSE(low.IsPlaying());
    EXPECT_TRUE(Sound("motor_med").IsPlaying());
    // Only a change between zero and non-zero throttle switches the sounds. Going from 1 to -1
    // keeps the engine in the start it is already in.
    built.SetCarParams(-1.0f, 0.0f);
    EXPECT_TRUE(built.EngineStarting()) << "a change of sign changes nothing";
    // Stopping the sound by hand stands for its reaching its end. The next update notices the
    // silence, ends the start and moves on to the high sound.
    Sound("motor_med").Stop();
    Frame(0.01f);
    EXPECT_FALSE(built.EngineStarting());
    EXPECT_TRUE(Sound("motor_high").IsPlaying());
    built.SetCarParams(NAN, INFINITY);
    EXPECT_FLOAT_EQ(built.Throttle(), -1.0f) << "non-finite inputs are refused";
    EXPECT_FLOAT_EQ(built.Steering(), 0.0f);
    built.SetCarParams(0.0f, 0.5f);
    EXPECT_TRUE(low.IsPlaying());
    EXPECT_FALSE(Sound("motor_high").IsPlaying());
    EXPECT_FLOAT_EQ(built.Steering(), 0.5f);
}

TEST_F(PlayerCarTest, TheTurretTurnsItsFrontToTheAimAboutTheVertical)
{
    PutTables(Tables().Weapons("lgun;n;1;1;0;0;7;2;4;10;0;d;1\r\nrlauncher;n;1;1;0;0;7;2;4;10;0;d;1\r\n"));
    // The front is the turret's local -y axis. It is given in the world, so the rows with a turned
    // car check that the car's own angle is taken out again: at kPi / 2 an aim along -y still
    // gives (0, -1, 0). Height is ignored, as the aim at z = 5 shows.
    struct Case {
        float carAngle;  // about z
        SPVector3 aim;
        SPVector3 front;  // of the turret, in the world
    } cases[] = {
        {0, {0, -20, 0}, {0, -1, 0}},
        {0, {20, 0, 5}, {1, 0, 0}},
        {0, {-20, 0, 0}, {-1, 0, 0}},
        {0, {0, 20, 0}, {0, 1, 0}},
        {kPi / 2, {0, -20, 0}, {0, -1, 0}},
        {kPi / 2, {20, 20, 0}, {0.7071f, 0.7071f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim.x + 100 * c.carAngle);
        CPPlayerCar& built = Build(Weapons("lgun"));
        built.SetRotation(QuaternionRotationAxis({0, 0, 1}, c.carAngle));
        // The new rotation has to be in the world matrix before aiming, since the turret's angle
        // is worked out against it.
        built.UpdateTransform();
        built.AimAndFire(c.aim, {});
        EXPECT_TRUE(Near(Vec3TransformNormal({0, -1, 0}, built.Turret()->WorldMatrix()), c.front, 1e-3f));
    }
    CPPlayerCar& built = Build(Weapons("lgun"));
    built.AimAndFire({20, 0, 0}, {});
    const SPQuaternion turned = built.Turret()->GetRotation();
    built.SetShot(true);
    // A point straight above has no horizontal part and so no heading, and the turret keeps its
    // last one. That point is finite, though, and is stored as the aim, while the two after it are
    // refused and leave it there.
    for (SPVector3 aim : {SPVector3{0, 0, 30}, SPVector3{NAN, 0, 0}, SPVector3{INFINITY, 1, 1}}) {
        built.AimAndFire(aim, {});
        EXPECT_EQ(built.Turret()->GetRotation().z, turned.z) << "no heading straight above, none from a non-finite aim";
        EXPECT_TRUE(std::isfinite(built.Turret()->GetRotation().w));
    }
    EXPECT_TRUE(Near(built.AimPoint(), {0, 0, 30})) << "the non-finite aims were refused";
    // 3e38 is finite and gets past a check for that, but its square does not fit a float.
    // Normalising such an aim carelessly would give infinite or NaN directions, which the loop
    // below looks for.
    for (int i = 0; i < 3; ++i)
        Frame(0.2f, {3e38f, -3e38f, 0});
    for (const SPLaunch& launch : launches)
        EXPECT_TRUE(std::isfinite(launch.direction.x) && std::isfinite(launch.direction.z)) << "nothing non-finite fired";
    launches.clear();

    // The rocket's direction carries its steep elevation: near π/2 close by, π/4 from 289 / 9.8 on.
    const std::pair<float, float> rockets[] = {{1.0f, 1.5538f}, {29.5f, kPi / 4}, {60.0f, kPi / 4}};
    // The steep angle solves sin(2a) = 9.8 * d / 289. For d = 1 the right side is 0.0339, so a =
    // π/2 - 0.017 = 1.5538. At 29.5 it is just above 1 and has no solution, so the angle stays at
    // π/4, as it does for 60. The z of the direction is this angle in radians, not a component of
    // a unit vector.
    for (auto [distance, elevation] : rockets) {
        CPPlayerCar& launcher = Build(Weapons("rlauncher"));
        launcher.SetShot(true);
        Frame(0.1f, {0, -distance, 1});
        ASSERT_EQ(launches.size(), 1u) << distance;
        EXPECT_NEAR(launches[0].direction.z, elevation, 1e-3f) << distance;
        launches.clear();
    }
}

TEST_F(PlayerCarTest, TheLaserSightRunsThirtyUnitsFromTheLastFlareAcrossTheCameraView)
{
    // The level has to exist before the car aims, because the beam's corners depend on the eye. No
    // wall is set, so nothing shortens the beam.
    FakeLevel level;  // the eye at (0, 30, 30)
    SPCarConfig config = Weapons("lgun");
    config.equipment2 = "laser";
    CPPlayerCar& built = Build(config);
    built.AimAndFire({0, -20, 0}, {});
    // From flare 3 at (0, -1, 1) along (0, -1, 0), 0.1 wide across the line of sight.
    const SPVector3 corners[4] = {{-0.05f, -1, 1}, {-0.05f, -31, 1}, {0.05f, -31, 1}, {0.05f, -1, 1}};
    const std::vector<SPVertex>& vertices = built.LaserBody()->Vertices();
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(vertices[i].position, corners[i])) << i;
    EXPECT_EQ(built.LaserBody()->Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FALSE(built.Laser()->TransformChanged()) << "the corners are placed already";
    // What the batch draws: the same corners, the indices after the vertices before them.
    SPVertex drawn[4];
    std::uint16_t indices[6];
    ASSERT_TRUE(built.LaserBody()->Fill(drawn, indices, 10)) << "the beam goes into the batch";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(drawn[i].position, corners[i])) << i;
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 6), (std::vector<std::uint16_t>{10, 11, 12, 10, 12, 13}));
}

TEST_F(PlayerCarTest, EachKindSpawnsItsShotsAndAnUnknownKeyNone)
{
    PutTables(Tables().Weapons("hmgun;n;1;1;0;0;7;2;4;10;0;d;1\r\nshotgun;n;1;3;0;0;7;2;12;10;0;d;1\r\n"
                          "plasma;n;1;1;0;0;7;2;4;10;0;d;1\r\nodd;n;1;1;0;0;7;2;4;10;0;d;1\r\n"));
    // A shot is paid for once however many tracers it spawns: hmgun pays 1 / 4 for two, and
    // shotgun 3 / 12 for three. "odd" has a record but no known kind, and firethrower has a kind
    // but no record here; neither spawns or pays.
    struct Case {
        const char* weapon;
        std::vector<std::string> keys;
        float gaugeAfter;
    } cases[] = {
        {"hmgun", {"trasser12", "trasser12"}, 0.75f},
        {"shotgun", {"trasser13", "trasser13", "trasser13"}, 0.75f},
        {"plasma", {"plazma"}, 0.75f},
        {"odd", {}, 1.0f},
        {"firethrower", {}, 1.0f},  // no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        CPPlayerCar& built = Build(Weapons(c.weapon));
        built.SetShot(true);
        Frame(0.1f);
        // Copied first, because LaunchedKeys empties the list and the loop below still needs
        // positions and directions.
        const std::vector<SPLaunch> shots = launches;
        EXPECT_EQ(LaunchedKeys(), c.keys);
        EXPECT_FLOAT_EQ(built.Ammo(0), c.gaugeAfter);
        EXPECT_EQ(built.FlareIndex(), 0) << "the flares take turns even when nothing is spawned";
        for (const SPLaunch& shot : shots) {
            EXPECT_NEAR(Vec3Length(shot.direction), 1.0f, 1e-4f);
            if (shot.key == "plazma") {
                EXPECT_EQ(shot.owner, built.Flare(0).Get());
                // Plasma is launched with the flare as its owner and a position of zero, since the
                // charge takes its place from the owner as it rides along. Tracers are owned by
                // the turret instead.
                EXPECT_TRUE(Near(shot.position, {0, 0, 0}));
            } else {
                // The angle between the shot and the aim along -y. The limits are spreads of 0.1
                // and 0.4 radians, with 0.001 added for rounding.
                const float tilt = std::acos(-shot.direction.y / Vec3Length(shot.direction));
                EXPECT_LT(tilt, shot.key == "trasser12" ? 0.101f : 0.401f) << "within the spread of its kind";
            }
        }
    }
    CPPlayerCar& heavy = Build(Weapons("hmgun"));
    heavy.SetShot(true);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(heavy.BarrelAngle(), 1.05f);
}

TEST_F(PlayerCarTest, TheFlameDamagesWhatItsParticlesTouchedOncePerTick)
{
    PutTables(Tables().Weapons("firethrower;n;1;1;0;0;3;2;400;10;0;d;1\r\n"));
    FakeLevel level;
    CPPtr<CPGameObject> enemy = MakeManaged<CPGameObject>("enemy");
    BlowCounter blows;
    enemy->SetController(&blows);
    CPPlayerCar& built = Build(Weapons("firethrower"));
    level.touching = {enemy, car};
    built.SetShot(true);
    EXPECT_FLOAT_EQ(built.FlameTimer(), 0.0f);

    // The particle's path runs two units from flare 0 along -y. Its birth position and present
    // position are the ends of the path tested for a wall.
    SPParticle particle;
    particle.birthPosition = {0, -1, 1};
    particle.position = {0, -3, 1};
    particle.size = 0.5f;
    particle.life = 1.0f;
    // The callback only collects what was touched; the damage is dealt by the car's next update.
    // Each frame therefore has to be preceded by a touch, because a tick empties the collected
    // targets.
    const auto touchAndFrame = [&](float dt) {
        CPPlayerCar::OnFlameParticle(car.Get(), &particle);
        Frame(dt);
    };
    touchAndFrame(0.05f);
    EXPECT_EQ(blows.amounts, std::vector<float>{3.0f}) << "a tick at once; the car never burns itself";
    EXPECT_EQ(built.FlameTargetCount(), 0u);
    touchAndFrame(0.05f);
    EXPECT_EQ(blows.amounts.size(), 1u) << "not before the next tick";
    touchAndFrame(0.45f);
    EXPECT_EQ(blows.amounts.size(), 3u) << "a long frame deals every tick it spans";

    // With nothing left in the sphere, the single target counted below can only come from the ray
    // that meets the wall.
    level.touching.clear();
    level.wall = MakeManaged<CPGameObject>("wall");
    CPPlayerCar::OnFlameParticle(car.Get(), &particle);
    EXPECT_EQ(built.FlameTargetCount(), 1u);
    EXPECT_GE(particle.age, 1000.0f) << "a particle that ran into something ends";
    // The wall is still set, so any ray would hit it and age the particle. Making the path zero
    // long and the age 0 shows that no ray is cast at all.
    particle.position = particle.birthPosition;
    particle.age = 0;
    built.AimAndFire({0, -20, 0}, {});
    CPPlayerCar::OnFlameParticle(car.Get(), &particle);
    EXPECT_EQ(particle.age, 0.0f) << "a particle that has not moved tests no path";
    // The recorder lives on the stack and is destroyed before the enemy declared above it, so it
    // is detached while both still exist.
    enemy->SetController(nullptr);
}

TEST_F(PlayerCarTest, SwitchingOrDyingWhileFiringIsClean)
{
    PutTables(Tables().Weapons("lgun;n;1;1;0;0;7;2;4;10;0;d;1\r\nhmgun;n;1;1;0;0;7;2;4;10;0;d;1\r\n"));
    CPPlayerCar& built = Build(Weapons("lgun", "hmgun"));
    built.SetShot(true);
    // One lgun shot is fired here and one hmgun shot, a pair of tracers, after the switch. The
    // button is pressed only once, so firing carries over to the newly selected weapon.
    Frame(0.2f);
    built.SelectNextWeapon();
    Frame(0.2f);
    built.SelectPrevWeapon();
    EXPECT_FLOAT_EQ(built.Ammo(0), 0.75f) << "each slot keeps its gauge";
    EXPECT_FLOAT_EQ(built.Ammo(1), 0.75f);
    EXPECT_EQ(LaunchedKeys(), (std::vector<std::string>{"trasser11", "trasser12", "trasser12"}));

    // Moving the car away from the origin shows that the explosion is placed from the car: 1.5
    // above its z of 1 gives 2.5.
    built.SetPosition({5, 6, 1});
    built.UpdateTransform();
    built.Kill();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].key, "player_death");
    EXPECT_TRUE(Near(launches[0].position, {5, 6, 2.5f}));
    EXPECT_TRUE(Near(launches[0].direction, {0, 0, 10}));
    EXPECT_EQ(HeardCount("level:death"), 1);
    EXPECT_FALSE(built.IsVisible());
    EXPECT_FALSE(built.HasCollision());
    EXPECT_FALSE(Sound("motor_low").IsPlaying());
    launches.clear();
    // The fire button was never released, so these frames would fire if a dead car still updated
    // its weapon. The gauge checked below neither pays nor refills in that time.
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    built.SelectNextWeapon();
    built.Kill();
    EXPECT_TRUE(launches.empty()) << "a dead car fires nothing and is not blown up twice";
    EXPECT_FLOAT_EQ(built.Ammo(0), 0.75f);
    EXPECT_EQ(HeardCount("level:death"), 0);
}

}  // namespace
