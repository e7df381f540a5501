// The super weapon: the flash's grey by phase and frame time, the one blow on every enemy at full
// white, "say_super" at launch, and the flash drawn over the whole screen on the real device.
#include <gtest/gtest.h>

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Render/DescriptionFixture.h"
#include "Support/ScriptCommands.h"
#include "Vehicles/EnemyHost.h"
#include "Vehicles/SuperShot.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
class CountingEnemies : public CPEnemyHost {
public:
    CountingEnemies() { Install(this); }
    ~CountingEnemies() { Uninstall(this); }
    void DamageAllEnemies(float amount) override { amounts.push_back(amount); }
    std::vector<float> amounts;
};

// Returns the first corner's whole colour, so callers mask the low byte for the grey and shift by
// 24 for the alpha.
std::uint32_t Grey(const CPSuperShot& shot)
{
    return shot.FlashQuad()->WorldVertices().at(0).diffuse;
}
}  // namespace

class SuperShotTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        CopyDemoData();
        main = MakeManaged<CPLuaScript>("main", std::vector<std::string>{"main"});
        main->Start();
        m_scripts->AddScript(main);
        weapons = MakeManaged<CPWeaponsSystem>();
        weapons->ReadLine("super super none;none");
    }
    void TearDown() override
    {
        weapons->ClearShots();
        weapons = nullptr;
        main = nullptr;
        CPGlobalTimer::DeltaTime = 0;
        DescriptionFixture::TearDown();
    }
    // The reference points into the weapons system's list, so it must not be used after
    // ClearShots.
    CPSuperShot& Launch()
    {
        weapons->CreateShot("super", {3, 4, 0}, {0, 0, 1}, -1, {}, 0);
        return static_cast<CPSuperShot&>(*weapons->Shots().back());
    }

    CPPtr<CPLuaScript> main;
    CPPtr<CPWeaponsSystem> weapons;
    // Installs itself when the fixture is constructed, before SetUp, and stays until after
    // TearDown.
    CountingEnemies enemies;
};

TEST_F(SuperShotTest, TheFlashBrightensHoldsAndFadesAndEveryEnemyIsHitOnceAtFullWhite)
{
    const struct {
        // With 0.1 the fade starts after 1 second and ends at 2: the eleventh update, at 1.1,
        // gives 0.9 x 255 = 229.
        float frame;
        std::vector<std::uint32_t> greys;  // after each update; the last update ends the flash
        std::size_t blowAfter;             // the update after which the enemies were hit
    } cases[] = {
        {0.1f, {100, 255, 255, 255, 255, 255, 255, 255, 255, 255, 229, 204, 178, 153, 127, 102, 76, 51, 25, 0}, 1},
        {0.5f, {255, 255, 127, 0}, 0},
    };
    for (const auto& c : cases) {
        // Both cases share one recorder, so the first case's blow would spoil the second's count.
        enemies.amounts.clear();
        CPGlobalTimer::DeltaTime = c.frame;
        CPSuperShot& shot = Launch();
        EXPECT_EQ(TakeCommands(main), std::vector<std::string>{"say_super"});
        EXPECT_EQ(Grey(shot), 0xFF000000u) << "black at launch";
        for (std::size_t i = 0; i < c.greys.size(); ++i) {
            const bool running = shot.Update();
            EXPECT_EQ(running, i + 1 < c.greys.size()) << c.frame << " update " << i;
            const std::uint32_t level = c.greys[i];
            EXPECT_NEAR(static_cast<double>(Grey(shot) & 0xFF), level, 1.0) << c.frame << " update " << i;
            EXPECT_EQ(Grey(shot) >> 24, 0xFFu);
            EXPECT_EQ(enemies.amounts.size(), i >= c.blowAfter ? 1u : 0u) << c.frame << " update " << i;
        }
        EXPECT_EQ(enemies.amounts, std::vector<float>{100.0f});
        weapons->ClearShots();
    }
}

TEST_F(SuperShotTest, TheQuadCoversTheScreenOfItsSetUpWhereverTheShotGoesOff)
{
    CPSuperShot& shot = Launch();
    const std::vector<SPVertex>& corners = shot.FlashQuad()->WorldVertices();
    ASSERT_EQ(corners.size(), 4u);
    const float w = static_cast<float>(CPConfig::screenWidth), h = static_cast<float>(CPConfig::screenHeight);
    EXPECT_EQ(corners[0].position, SPVector3(0, 0, 0));
    EXPECT_EQ(corners[2].position, SPVector3(w, h, 0));
    EXPECT_EQ(shot.FlashQuad()->Indices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(shot.FlashQuad()->GetMaterial());
    EXPECT_EQ(shot.FlashQuad()->GetMaterial()->Order(), CPSuperShot::kRenderOrder);
}

class SuperShotPixelTest : public SuperShotTest {
protected:
    bool UsesOpenGL() const override { return true; }
};

TEST_F(SuperShotPixelTest, TheFlashWhitensTheWholeScreen)
{
    CPGlobalTimer::DeltaTime = 0.5f;
    Launch();
    // Two updates of 0.5 reach 1 second, still full white; a third would already have faded to
    // 127.
    for (int frame = 0; frame < 2; ++frame) {
        weapons->Update();
        Frame();
    }
    const int w = CPConfig::screenWidth, h = CPConfig::screenHeight;
    for (const auto& [x, y] : {std::pair{1, 1}, {w / 2, h / 2}, {w - 2, h - 2}, {w - 2, 1}})
        EXPECT_TRUE(Near(Pixel(x, y), 0xFFFFFFFFu)) << x << "," << y;
}
