// The enemy's attacks at the marked frames: the shots of each weapon word from the mount turned
// to the heading, their spread around the aim, melee blows that reach the car along the level ray
// (push, damage, the car's script told) or miss it, the self-destruction of "explosion" kinds, an
// attack that comes whether the enemy is drawn or not, and the demo's walker that keeps hurting the
// parked car it stands beside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AiFixture.h"
#include "Core/GlobalTimer.h"
#include "Support/RecordingShot.h"
#include "Support/ScriptCommands.h"

namespace {
constexpr const char* kShotKeys[] = {"trasser21", "trasser22",    "trasser222", "trasser23",
                                     "srocket2",  "srocket3",     "plazma_shot2", "rocket_exp2"};

float AngleBetween(const SPVector3& a, const SPVector3& b)
{
    return std::acos(std::clamp(Vec3Dot(Vec3Normalize(a), Vec3Normalize(b)), -1.0f, 1.0f));
}
}  // namespace

class EnemyAttacksTest : public AiFixture {
protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        for (const char* key : kShotKeys)
            weapons->AddPrototype(key, MakeManaged<RecordingShot>(key, &launches));
    }
    void TearDown() override
    {
        ai->ClearEntities();
        AiFixture::TearDown();
    }
    // An enemy of the line's kind at (-25, -33) with the heading, its model's forward axis being
    // -y, and the car standing at `carAt`.
    AI_Entity& Enemy(const std::string& kindLine, const std::string& description, const SPVector3& carAt,
                     const SPVector3& heading = {0, 1, 0})
    {
        PutKind(kindLine, "attacker.txt", description);
        CPLevel& level = DemoLevel();
        car = level.Car().Get();
        Place(*car, carAt);
        const std::string kind = kindLine.substr(0, kindLine.find(' '));
        AI_Entity& enemy = Spawn(kind.c_str(), -25, -33);
        Place(enemy, {-25, -33, 0.5f});
        enemy.vehicle->SetForward(heading.x, heading.y, heading.z);
        return enemy;
    }
    static std::string Line(const char* kind, const char* word)
    {
        return std::string(kind) + " 20 0.5 4 20 8 5 1 1 " + word + " 1 50 0 -1 0 attacker.txt oil1 none 100";
    }
    // Whether the car's script was told of a blow since it was last asked.
    bool CarHurt()
    {
        const std::vector<std::string> heard = TakeCommands(car->GetScript());
        return std::any_of(heard.begin(), heard.end(), [](const std::string& c) { return c.rfind("damage ", 0) == 0; });
    }
    // One frame of the level's tasks in the kernel's order, the game's clock moving on with it, as
    // the enemies' animations need.
    void PlayFrame(CPLevel& level)
    {
        CPGlobalTimer::TotalTime += CPGlobalTimer::DeltaTime;
        level.SubmitLight();
        ai->Update();
        physics->Update();
        level.UpdateRules();
    }
    std::size_t Fired(const char* key) const
    {
        return static_cast<std::size_t>(
            std::count_if(launches.begin(), launches.end(), [&](const SPLaunch& l) { return l.key == key; }));
    }

    std::vector<SPLaunch> launches;
    CPGameObject* car = nullptr;
};

TEST_F(EnemyAttacksTest, EachWeaponWordFiresItsShotsFromTheTurnedMountAtTheCar)
{
    const struct {
        const char* word;
        const char* key;  // or none
        std::size_t shots;
        float spread;
    } cases[] = {
        {"hmgun", "trasser22", 1, 0.1f}, {"hmgun2", "trasser222", 1, 0.1f}, {"rocket", "srocket2", 1, 0},
        {"rocket2", "srocket3", 1, 0},   {"plasma", "plazma_shot2", 1, 0},  {"mgun", "trasser21", 1, 0},
        {"lgun", "trasser21", 1, 0},     {"shotgun", "trasser23", 8, 0.4f}, {"Mgun", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    const SPVector3 carAt{-10, -33, 0.7f};
    // Heading north-east the model, whose front is -y, is turned by 135 degrees counterclockwise.
    const SPVector3 heading = Vec3Normalize({1, 1, 0});
    for (const auto& c : cases) {
        ai = MakeManaged<AI_Task>();
        launches.clear();
        // Report frame 1 from the nose (0, -0.9, 0.2), second frame 2 from the tail (0, 0.9, 0.2).
        AI_Entity& enemy = Enemy(Line("scout", c.word), "fire 1 0 -0.9 0.2 0 0 0 0 0 2 0 0.9 0.2\n", carAt,
                                  heading);
        enemy.PlayAnimation("fire", true, true, 1, 2);
        for (int burst = 0; burst < 20; ++burst)
            enemy.OnAnimationReport(0);
        enemy.OnAnimationSecondFrame(0);
        ASSERT_EQ(launches.size(), 21 * c.shots) << c.word;
        if (!c.key)
            continue;
        EXPECT_EQ(Fired(c.key), launches.size()) << c.word;
        // The nose mount stands 0.9 ahead along the heading, the tail mount 0.9 behind.
        const SPVector3 nose = SPVector3{-25, -33, 0.7f} + heading * 0.9f;
        const SPVector3 tail = SPVector3{-25, -33, 0.7f} - heading * 0.9f;
        for (std::size_t i = 0; i < launches.size(); ++i) {
            const SPLaunch& shot = launches[i];
            const SPVector3& muzzle = i < 20 * c.shots ? nose : tail;
            EXPECT_LT((shot.position - muzzle).Length(), 1e-4f) << c.word;
            const SPVector3 aim = carAt + SPVector3{0, 0, 0.3f} - muzzle;
            EXPECT_NEAR(shot.direction.Length(), 1.0f, 1e-4f) << c.word;
            EXPECT_LE(AngleBetween(shot.direction, aim), c.spread + 1e-3f) << c.word;
            EXPECT_EQ(shot.value, -1.0f);
            EXPECT_EQ(shot.owner, nullptr);
        }
        if (c.spread > 0) {
            float widest = 0;
            for (const SPLaunch& shot : launches)
                widest = std::max(widest, AngleBetween(shot.direction, carAt + SPVector3{0, 0, 0.3f} - shot.position));
            EXPECT_GT(widest, c.spread * 0.5f) << c.word << ": the shots spread";
        }
        ai->ClearEntities();
    }
}

TEST_F(EnemyAttacksTest, AnAimStraightAlongTheYAxisStillFiresAlongIt)
{
    for (float side : {1.0f, -1.0f}) {
        ai = MakeManaged<AI_Task>();
        launches.clear();
        const SPVector3 carAt{-25, -33 + side * 10, 0.2f};
        AI_Entity& enemy = Enemy(Line("scout", "hmgun"), "fire 1 0 0 0 0 0 0 0 0\n", carAt);
        enemy.PlayAnimation("fire", true, true, 1, -1);
        enemy.OnAnimationReport(0);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_LE(AngleBetween(launches[0].direction, {0, side, 0}), 0.1f + 1e-3f) << side;
        ai->ClearEntities();
    }
}

// Nothing draws here, as nothing draws an enemy off the screen: the enemy list alone runs the
// animation up to its marked frame.
TEST_F(EnemyAttacksTest, AnEnemyThatIsNotDrawnReachesTheMarkedFrameOfItsAttackAndFires)
{
    const double savedTime = CPGlobalTimer::TotalTime;
    AI_Entity& enemy = Enemy(Line("scout", "mgun"), "fire 1 0 -0.9 0.2 0 0 0 0 0\n", {-10, -33, 0.7f});
    enemy.EnterState(AI_Entity::kFire);
    // The scout's firing frames last 0.2 s: its step asks for "fire", whose frame 1 is due twelve
    // frames of the game later.
    for (int frame = 0; frame < 20; ++frame) {
        CPGlobalTimer::TotalTime += CPGlobalTimer::DeltaTime;
        ai->Update();
    }
    EXPECT_EQ(Fired("trasser21"), 1u);
    CPGlobalTimer::TotalTime = savedTime;
}

TEST_F(EnemyAttacksTest, AMeleeBlowAlongTheRayPushesAndDamagesTheCarAndOneBeyondItMisses)
{
    const struct {
        const char* what;
        const char* mount;  // the blow's mount: its length is the ray's
        bool hits;
    } cases[] = {{"the car within the mount's length", "0 -6 0", true},
                 {"the car beyond it", "0 -1 0", false}};
    for (const auto& c : cases) {
        ai = MakeManaged<AI_Task>();
        AI_Entity& enemy = Enemy("walker 20 0.2 4 20 8 5 0 1 melee 1 50 0 -1 0 attacker.txt blood1 none 100",
                                 std::string("melee 3 ") + c.mount + " -1 0 0 300 7\n", {-21, -33, 1.5f});
        CPPhysicData* carPhysics = PhysicDataOf(*car);
        ASSERT_TRUE(carPhysics && carPhysics->RigidBody());
        carPhysics->RigidBody()->SetVelocity({0, 0, 0});
        TakeCommands(car->GetScript());
        enemy.PlayAnimation("melee1", true, true, 3, -1);
        enemy.OnAnimationReport(0);
        const std::vector<std::string> heard = TakeCommands(car->GetScript());
        const SPVector3 pushed = carPhysics->RigidBody()->GetVelocity();
        if (c.hits) {
            EXPECT_EQ(heard, std::vector<std::string>{"damage 7.000000"}) << c.what;
            // Heading +y the model is turned round: the blow's direction (-1, 0, 0) pushes along +x.
            EXPECT_GT(pushed.x, 0.1f) << c.what;
            EXPECT_NEAR(pushed.y, 0.0f, pushed.x * 0.2f) << c.what;
        } else {
            EXPECT_TRUE(heard.empty()) << c.what;
            EXPECT_EQ(pushed, SPVector3(0, 0, 0)) << c.what;
        }
        ai->ClearEntities();
    }
}

TEST_F(EnemyAttacksTest, AnExplosionKindsFirstMountBlowsItUpOnceAndItsSecondStrikesAsUsual)
{
    AI_Entity& enemy =
        Enemy("walker 20 0.2 4 20 8 5 0 1 explosion 2 50 0 -1 0 attacker.txt blood1 none 100",
              "melee 3 0 -6 0 1 0 0 300 7\nmelee 3 0 -6 0 1 0 0 300 4\n", {-21, -33, 1.5f});
    Heard("gamemenu");
    TakeCommands(car->GetScript());
    enemy.PlayAnimation("melee2", true, true, 3, -1);
    enemy.OnAnimationReport(0);
    EXPECT_EQ(TakeCommands(car->GetScript()), std::vector<std::string>{"damage 4.000000"});
    EXPECT_EQ(Fired("rocket_exp2"), 0u);

    ai->AddEnemy("walker", -40, -40);  // a second of its kind, which lives on
    const float life = enemy.life;
    for (int blow = 0; blow < 2; ++blow) {
        enemy.PlayAnimation("melee1", true, true, 3, -1);
        enemy.OnAnimationReport(0);
    }
    EXPECT_EQ(Fired("rocket_exp2"), 2u);
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kDeath);
    EXPECT_EQ(enemy.life, life) << "the blast, not the blow, ends its life";
    EXPECT_TRUE(enemy.died);
    // The blast hurts only machines, so the self-destruction itself counts the enemy gone, once.
    EXPECT_EQ(ai->KindCount("walker"), 1);
    for (const std::string& command : TakeCommands(car->GetScript()))
        EXPECT_EQ(command.find("damage"), std::string::npos) << "no blow is struck";
    std::size_t reports = 0;
    for (const SPScriptCommand& command : listeners[0]->Commands())
        if (command.command == "enemy_death") {
            ++reports;
            EXPECT_EQ(command.parameters.at(0), "walker");
        }
    EXPECT_EQ(reports, 1u);
}

// The demo's walker set down beside the parked car, off each of its sides and corners, walks up and
// strikes: the car is hurt within a few seconds, and again within a few seconds of every blow,
// however far the blows shove it. A walker that counts the car in reach where its blow falls short
// stands beside it swinging at the air.
TEST_F(EnemyAttacksTest, TheDemoWalkerBesideTheParkedCarHurtsItWithinAFewSecondsOfEachBlow)
{
    const double savedTime = CPGlobalTimer::TotalTime;
    constexpr int kFrames = 16 * 60;
    constexpr int kMostUnhurt = 6 * 60;
    for (int side = 0; side < 8; ++side) {
        CPLevel& level = DemoLevel();
        level.Start();
        CPGlobalTimer::DeltaTime = 1.0f / 60;  // the start stops the clock
        car = level.Car().Get();
        const SPVector3 middle = car->GetPosition();
        const float angle = std::numbers::pi_v<float> / 4 * static_cast<float>(side);
        ai->AddEnemy("walker", middle.x + 3.5f * std::cos(angle), middle.y + 3.5f * std::sin(angle));
        CarHurt();
        int unhurt = 0, longest = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            PlayFrame(level);
            unhurt = CarHurt() ? 0 : unhurt + 1;
            longest = std::max(longest, unhurt);
        }
        EXPECT_LT(longest, kMostUnhurt) << "frames unhurt with the walker set down toward " << side * 45 << " degrees";
        ai->ClearEntities();
        DeleteLevel();
    }
    CPGlobalTimer::TotalTime = savedTime;
}
