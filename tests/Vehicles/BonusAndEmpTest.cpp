// Bonuses and the EMP: a bonus taken within reach of the car on the ground (height ignored) or
// gone with its expire effect, the money, armour and super-weapon charges it gives, the slow
// motion's curve and its end even when the level stops during it; the EMP's damage by distance
// from its centre, its light and its lifetime.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Render/DescriptionFixture.h"
#include "Render/PRender.h"
#include "Sound/Sound.h"
#include "Support/RecordingShot.h"
#include "Support/ScriptCommands.h"
#include "ShotBed.h"
#include "Vehicles/Bonus.h"
#include "Vehicles/EmpShot.h"
#include "Vehicles/PlayerCar.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

class BonusAndEmpTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        CopyDemoData();
        gameData = std::make_unique<CPGameData>();
        gamemenu = MakeManaged<CPLuaScript>("gamemenu", std::vector<std::string>{"main"});
        gamemenu->Start();
        m_scripts->AddScript(gamemenu);
        weapons = MakeManaged<CPWeaponsSystem>();
        // Copies of these prototypes note their launches under the same key, so counting a key in
        // the list tells which effect a bonus spawned.
        for (const char* key : {"appear", "expire", "pickup"})
            weapons->AddPrototype(key, MakeManaged<RecordingShot>(key, &launches));
        car = MakeManaged<CPPlayerCar>();
        car->ApplyEquipment();
        level.car = car;
        CPGlobalTimer::DeltaTime = 1.0f / 60;
    }
    void TearDown() override
    {
        // Shots and references go first, so that the collection below can release them while the
        // base fixture still stands.
        weapons->ClearShots();
        weapons = nullptr;
        level.car = nullptr;
        car = nullptr;
        gamemenu = nullptr;
        gameData.reset();
        CPManagedObject::CollectGarbage();
        CPGlobalTimer::DeltaTime = 0;
        CPGlobalTimer::TimeScale = 1;
        CNSound::SetFrequencyFactor(1);
        DescriptionFixture::TearDown();
    }
    // A bonus of the kind launched at (0, 0, 0), its line read afresh.
    CPBonus& Bonus(const std::string& kind, float lifetime = 15)
    {
        // With the defaults and kind money the line reads "b_money bonus
        // gib;appear;expire;pickup;15.000000;money;none".
        weapons->ReadLine("b_" + kind + " bonus gib;appear;expire;pickup;" + std::to_string(lifetime) + ";" + kind +
                          ";none");
        weapons->CreateShot("b_" + kind, {0, 0, 0}, {0, 0, 1}, -1, {}, 0);
        // The newest shot is the last in the list. The weapons system owns it, so the reference
        // must not be used once the shots are cleared and collected.
        return static_cast<CPBonus&>(*weapons->Shots().back());
    }
    void PutCar(const SPVector3& at)
    {
        car->SetPosition(at);
        car->UpdateTransform();
    }
    std::size_t Launched(const char* key) const
    {
        std::size_t count = 0;
        // A match adds 1 and a mismatch 0.
        for (const SPLaunch& launch : launches)
            count += launch.key == key;
        return count;
    }

    ShotTestLevel level;
    std::unique_ptr<CPGameData> gameData;
    CPPtr<CPLuaScript> gamemenu;
    CPPtr<CPWeaponsSystem> weapons;
    CPPtr<CPPlayerCar> car;
    // The prototypes keep this vector's address, so it may be cleared between cases but not
    // replaced by another object.
    std::vector<SPLaunch> launches;
};

TEST_F(BonusAndEmpTest, ABonusIsTakenWithinReachOnTheGroundWhateverTheHeightAndExpiresUntaken)
{
    // The reach lies between 2.8 and 2.9 on the ground. The last case has both coordinates below
    // 2.8, yet sqrt(4 + 4.41) is 2.9, so it tells a round reach from a square one.
    const struct {
        SPVector3 car;
        bool taken;
    } cases[] = {{{2.8f, 0, 10}, true}, {{0, -2.8f, -4}, true}, {{2.9f, 0, 0}, false}, {{2.0f, 2.1f, 0}, false}};
    for (const auto& c : cases) {
        launches.clear();
        PutCar(c.car);
        CPBonus& bonus = Bonus("money");
        EXPECT_EQ(Launched("appear"), 1u);
        EXPECT_TRUE(bonus.Update());
        EXPECT_EQ(Launched("pickup"), c.taken ? 1u : 0u) << c.car.x << "," << c.car.y;
        EXPECT_EQ(bonus.IsVisible(), !c.taken);
        EXPECT_EQ(bonus.IsWaiting(), !c.taken);
        weapons->ClearShots();
    }
    // The last case was not taken, so no pickup launch follows its appear launch in the list.
    EXPECT_EQ(launches.back().direction, SPVector3(0, 0, 1)) << "the appear effect points up";

    // Far out of reach, so only the lifetime can end the next bonus.
    PutCar({50, 0, 0});
    launches.clear();
    CPBonus& shortLived = Bonus("armor", 0);
    EXPECT_FALSE(shortLived.Update()) << "a lifetime of 0 expires at the first update";
    EXPECT_EQ(Launched("expire"), 1u);
}

TEST_F(BonusAndEmpTest, EachKindGivesOnceAfterThePickUp)
{
    gameData->SetMoney(1000);
    car->SetArmour(95);
    ASSERT_EQ(car->MaxArmour(), 100.0f);
    PutCar({1, 1, 0});
    // Drops what the setup above queued, so the first case sees only its own commands.
    TakeCommands(gamemenu);
    // Money and armour are totals that carry over from row to row: 1000 becomes 1100 once and
    // stays there. Armour goes from 95 to its maximum of 100, and charges stop at 3. The unknown
    // kind gold is picked up and ends like the others but gives and tells nothing.
    const struct {
        const char* kind;
        int chargesBefore;
        float money, armour;
        int charges;
        std::vector<std::string> told;
    } cases[] = {
        {"money", 0, 1100, 95, 0, {"change_money 1100.000000"}},
        {"armor", 0, 1100, 100, 0, {"update_game_interface"}},
        {"super", 1, 1100, 100, 2, {"update_game_interface"}},
        {"super", 3, 1100, 100, 3, {"update_game_interface"}},
        {"gold", 0, 1100, 100, 0, {}},
    };
    for (const auto& c : cases) {
        // Charges, unlike money and armour, are set anew for each row.
        gameData->SetActiveSuperWeaponCount(c.chargesBefore);
        CPBonus& bonus = Bonus(c.kind);
        ASSERT_TRUE(bonus.Update()) << "taken";
        // The first update only takes the bonus; the second applies the effect and ends it.
        EXPECT_FALSE(bonus.Update()) << c.kind << ": over after its effect";
        EXPECT_EQ(gameData->Money(), c.money) << c.kind;
        EXPECT_EQ(car->Armour(), c.armour) << c.kind;
        EXPECT_EQ(gameData->ActiveConfig().superWeaponCount, c.charges) << c.kind;
        EXPECT_EQ(TakeCommands(gamemenu), c.told) << c.kind;
        weapons->ClearShots();
    }
}

TEST_F(BonusAndEmpTest, SlowMotionEasesToHalfSpeedHoldsAndComesBackByTwentyRealSeconds)
{
    PutCar({0, 0, 0});
    CPBonus& bonus = Bonus("time");
    ASSERT_TRUE(bonus.Update());
    const float realFrame = 0.05f;
    struct SPSample {
        float at;
        float scale;
    };
    std::vector<SPSample> samples;
    float real = 0;
    bool running = true;
    // The 25 second bound keeps a bonus that never ends from hanging the test.
    while (running && real < 25) {
        // Steps shrink with the time scale, as game time does: at half speed 0.05 becomes 0.025.
        // Ending at 20 real seconds therefore requires the bonus to count unscaled time.
        CPGlobalTimer::DeltaTime = realFrame * CPGlobalTimer::TimeScale;
        running = bonus.Update();
        real += realFrame;
        samples.push_back({real, CPGlobalTimer::TimeScale});
        EXPECT_EQ(CNSound::FrequencyFactor(), CPGlobalTimer::TimeScale);
    }
    EXPECT_NEAR(real, 20.0f, 0.11f) << "over by 20 real seconds";
    for (const SPSample& sample : samples) {
        // The slowing and the return each get about two seconds; between them the scale must be
        // exactly one half.
        if (sample.at >= 2.05f && sample.at <= 17.9f) {
            EXPECT_EQ(sample.scale, 0.5f) << sample.at;
        }
        EXPECT_GE(sample.scale, 0.5f - 1e-4f);
        EXPECT_LE(sample.scale, 1.0f);
    }
    EXPECT_LT(samples[0].scale, 1.0f) << "slowing from the first frame";
    EXPECT_EQ(CPGlobalTimer::TimeScale, 1.0f);
    EXPECT_EQ(CNSound::FrequencyFactor(), 1.0f);

    // A level that stops during the slow motion releases the bonus, and full speed comes back.
    CPBonus& second = Bonus("time");
    ASSERT_TRUE(second.Update());
    for (int frame = 0; frame < 30; ++frame)
        second.Update();
    ASSERT_LT(CPGlobalTimer::TimeScale, 1.0f);
    // Clearing drops the list's hold on the bonus and the collection releases it, which restores
    // the speed without another update. The reference to it is dead from here on.
    weapons->ClearShots();
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(CPGlobalTimer::TimeScale, 1.0f);
    EXPECT_EQ(CNSound::FrequencyFactor(), 1.0f);
}

TEST_F(BonusAndEmpTest, TheEmpDamagesByDistanceFromItsCentreOnceAndLightsItsLifetime)
{
    weapons->ReadLine("e emp gib;3;0.3,0.5,1;10;0.105;none");
    // Damage falls linearly from 30 at the centre to 0 at radius 10: distance 4 gives 30 * 0.6 =
    // 18. The fourth target is sqrt(36 + 64) = 10 away. Directions ignore height, and an amount of
    // -1 marks a target that must get no blow.
    const struct {
        SPVector3 at;
        float amount;
        SPVector3 direction;
    } cases[] = {
        {{0, 0, 0}, 30, {0, 0, 0}},      // the centre: full damage, no direction
        {{0, 0, 4}, 18, {0, 0, 0}},      // straight above
        {{5, 0, 0}, 15, {-1, 0, 0}},     // halfway, hit toward the centre
        {{0, -6, 8}, 0, {0, 1, 0}},      // at the radius: told of 0
        {{12, 0, 0}, -1, {0, 0, 0}},     // beyond: not found, no blow
    };
    std::vector<CPPtr<CPGameObject>> objects;
    // Sized once up front, because the objects are given pointers to its elements.
    std::vector<BlowRecorder> recorders(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        objects.push_back(MakeManaged<CPGameObject>("target"));
        objects.back()->SetPosition(cases[i].at);
        objects.back()->UpdateTransform();
        objects.back()->SetController(&recorders[i]);
        level.scenery.push_back(objects.back());
    }
    // The blows fall during the launch itself, so the targets had to be in the scenery before it.
    weapons->CreateShot("e", {0, 0, 0}, {0, 0, 1}, -1, {}, 0);
    ASSERT_EQ(weapons->Shots().size(), 1u);
    auto& emp = static_cast<CPEmpShot&>(*weapons->Shots()[0]);
    EXPECT_FALSE(emp.CastsShadow());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].amount < 0) {
            EXPECT_TRUE(recorders[i].blows.empty()) << i;
            continue;
        }
        ASSERT_EQ(recorders[i].blows.size(), 1u) << i;
        EXPECT_NEAR(recorders[i].blows[0].amount, cases[i].amount, 1e-4f) << i;
        EXPECT_LT((recorders[i].blows[0].direction - cases[i].direction).Length(), 1e-5f) << i;
    }
    EXPECT_EQ(emp.Light().range, 300.0f);
    EXPECT_EQ(emp.Light().position, SPVector3(0, 0, 0.5f));
    EXPECT_NEAR(emp.Light().diffuse.b, 20.0f, 1e-4f);

    const int lightsBefore = CPRender::Instance->LightCount();
    int frames = 0;
    // Each update adds one light, the ending one included. Six frames make 0.1 s, short of 0.105,
    // and the seventh passes it.
    while (weapons->Shots().size() == 1u && frames < 100) {
        weapons->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "0.105 s of 1/60 s frames, the last one ending it";
    EXPECT_EQ(CPRender::Instance->LightCount(), lightsBefore + frames);
    // The last target is left out, as it lies beyond the radius and got no blow.
    for (std::size_t i = 0; i + 1 < recorders.size(); ++i)
        EXPECT_EQ(recorders[i].blows.size(), 1u) << "the damage is dealt once";
    // The level still holds the objects after the recorders are gone, so the pointers to them are
    // taken back.
    for (const CPPtr<CPGameObject>& object : objects)
        object->SetController(nullptr);
}
