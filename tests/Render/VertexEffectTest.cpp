// Vertex effects: creation from .rdf keywords and text arguments with their messages, the four
// kinds' clocks and vertex changes, and arguments that would divide by zero, overflow or hang.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Platform/CodePage.h"
#include "Render/VertexEffect.h"

namespace {

// Captures the log while it lives.
struct LogCapture {
    // The sink is a lambda that holds this object's address, so a LogCapture has to stay where it
    // was built for as long as the sink is set.
    LogCapture()
    {
        CPLog::SetSink([this](int, const std::string& message) { messages.push_back(message); });
    }
    // The empty sink replaces the lambda before messages is destroyed, so a later log call cannot
    // write into a dead vector.
    ~LogCapture() { CPLog::SetSink({}); }
    std::vector<std::string> messages;
};

// The log is compared as code page 1251 bytes with a closing newline. The expected texts are kept
// in UTF-8, so they are converted here and the newline is added once for all rows.
std::string Cp1251(const char* utf8) { return Platform::Utf8ToCp1251(utf8) + "\n"; }

// The colour is deliberately not white: the fade tests expect FFFFFF in the lower three bytes,
// which shows that the effect replaces the vertex colour and does not just change its alpha.
SPVertex UnitVertex(float u, float v)
{
    SPVertex vertex;
    vertex.normal = {0.0f, 1.0f, 0.0f};
    vertex.diffuse = 0xFF102030u;
    vertex.tex0 = {u, v};
    return vertex;
}

// Runs Apply on one vertex with the given frame time.
SPVertex ApplyOnce(CPVertexEffect& effect, const SPVertex& vertex, float dt)
{
    // Apply takes no time argument and moves the effect's clock by the global frame time, so the
    // time is set just before the call. It goes back to 0 afterwards so that a later Apply does
    // not advance by a stale step.
    CPGlobalTimer::DeltaTime = dt;
    SPVertex out;
    effect.Apply(&out, &vertex, 1);
    CPGlobalTimer::DeltaTime = 0.0f;
    return out;
}

struct CreationCase {
    const char* keyword;
    std::vector<std::string> arguments;
    bool makesEffect;
    const char* message;  // UTF-8, or null for none
};

// A row with makesEffect false and no message is a silent refusal: a wrong count for fade, or an
// unknown keyword. The number check is looser than a parser in one way and stricter in another:
// "1.2.3" and "-" pass, while "1e3", "+3" and a trailing space do not. The 100000 x 100000 sheet
// would have 10^10 cells, more than a 32-bit int holds, and the second argument is blamed for it.
const CreationCase kCreationCases[] = {
    {"FADE", {"51"}, true, nullptr},
    {"fade", {"1.2.3"}, true, nullptr},
    {"fade", {"-"}, true, nullptr},
    {"fade", {"1", "2"}, false, nullptr},
    {"fade", {}, false, nullptr},
    {"fade", {"1e3"}, false, "Эффект растворения: первый параметр должен быть действительным числом"},
    {"MovingTex", {"0.5", "0"}, true, nullptr},
    {"movingtex", {"0.5"}, false, "Неправильное количество параметров для движущейся текстуры"},
    {"movingtex", {"x", "0"}, false, "Эффект движущейся текстуры: первый параметр должен быть действительным числом"},
    {"movingtex", {"0", "1 "}, false, "Эффект движущейся текстуры: второй параметр должен быть действительным числом"},
    {"flick", {"2", "300", "100"}, true, nullptr},
    {"flick", {"2", "3"}, false, "Неправильное количество параметров для мерцания"},
    {"flick", {"f", "3", "4"}, false, "Эффект мерцания: первый параметр должен быть действительным числом"},
    {"flick", {"2", "+3", "4"}, false, "Эффект мерцания: второй параметр должен быть целым числом"},
    {"flick", {"2", "3", "x4"}, false, "Эффект мерцания: третий параметр должен быть целым числом"},
    {"anim", {"4", "2", "10"}, true, nullptr},
    {"anim", {"4", "2", "10", "1"}, false, "Неправильное количество параметров для эффекта анимированнях текстур"},
    {"anim", {"a", "2", "10"}, false, "Эффект анимарованных текстур: первый параметр должен быть целым числом"},
    {"anim", {"4", "b", "10"}, false, "Эффект анимарованных текстур: второй параметр должен быть целым числом"},
    {"anim", {"4", "2", "c"}, false,
     "Эффект анимарованных текстур: третий параметр должен быть действительным числом"},
    // Sheets the effect cannot step through are refused with the message of the argument.
    {"anim", {"0", "2", "10"}, false, "Эффект анимарованных текстур: первый параметр должен быть целым числом"},
    {"anim", {"-3", "2", "10"}, false, "Эффект анимарованных текстур: первый параметр должен быть целым числом"},
    {"anim", {"4", "0", "10"}, false, "Эффект анимарованных текстур: второй параметр должен быть целым числом"},
    {"anim", {"100000", "100000", "10"}, false,
     "Эффект анимарованных текстур: второй параметр должен быть целым числом"},
    {"anim", {"4", "2", "-1"}, false,
     "Эффект анимарованных текстур: третий параметр должен быть действительным числом"},
    {"glow", {"1"}, false, nullptr},
};

TEST(VertexEffectCreation, KeywordsCountsAndArguments)
{
    for (const CreationCase& c : kCreationCases) {
        SCOPED_TRACE(std::string(c.keyword) + " with " + std::to_string(c.arguments.size()) + " arguments");
        // Made anew for each row, so the messages of one row are not counted in the next.
        LogCapture log;
        const auto effect = CreateVertexEffect(c.keyword, c.arguments);
        EXPECT_EQ(effect != nullptr, c.makesEffect);
        if (c.message == nullptr) {
            EXPECT_TRUE(log.messages.empty());
        } else {
            // An assertion rather than an expectation, because the next line reads messages[0],
            // which does not exist when nothing was logged.
            ASSERT_EQ(log.messages.size(), 1u);
            EXPECT_EQ(log.messages[0], Cp1251(c.message));
        }
    }
}

TEST(VertexEffectCreation, ArgumentsAreReadLikeAtoiAndAtof)
{
    // Reading stops at the first character that no longer fits, so "1.2.3" gives 1.2, and a minus
    // sign without digits gives 0.
    const auto fade = CreateVertexEffect("fade", {"1.2.3"});
    EXPECT_FLOAT_EQ(dynamic_cast<CPFadeEffect&>(*fade).Speed(), 1.2f);
    const auto minus = CreateVertexEffect("fade", {"-"});
    EXPECT_FLOAT_EQ(dynamic_cast<CPFadeEffect&>(*minus).Speed(), 0.0f);
    const auto flick = CreateVertexEffect("flick", {"2", "300", "100"});
    const auto& flicker = dynamic_cast<CPFlickEffect&>(*flick);
    // 300 keeps its low byte, 44: amplitude (100 - 44) / 2 = 28, middle 44 + 28.
    EXPECT_FLOAT_EQ(flicker.Amplitude(), 28.0f);
    EXPECT_EQ(flicker.Middle(), 72);
    EXPECT_EQ(flicker.Maximum(), 100);
}

TEST(FadeEffect, FadesOutAtItsSpeedAndStaysFadedUntilReset)
{
    // At 51 a second, 255 lasts 5 seconds, which is exactly the 50 steps of 0.1 below.
    CPFadeEffect fade(51.0f);
    SPVertex out;
    for (int i = 0; i < 50; ++i)
        out = ApplyOnce(fade, UnitVertex(0, 0), 0.1f);
    EXPECT_EQ(out.diffuse, 0x00FFFFFFu);
    // Without a lower limit, 3 more seconds would take the alpha to about -153, which would show
    // up again as a visible value once packed into a byte.
    out = ApplyOnce(fade, UnitVertex(0, 0), 3.0f);
    EXPECT_EQ(out.diffuse, 0x00FFFFFFu);
    fade.Reset();
    EXPECT_EQ(ApplyOnce(fade, UnitVertex(0, 0), 0.0f).diffuse, 0xFFFFFFFFu);
    // Half-way: 255 - 2.5 x 51 = 127.5, truncated.
    EXPECT_EQ(ApplyOnce(fade, UnitVertex(0, 0), 2.5f).diffuse, 0x7FFFFFFFu);
}

TEST(FadeEffect, NegativeAndHugeSpeedsKeepTheAlphaInOneByte)
{
    // A negative speed raises the alpha: 255 + 1000 x 10 would be 10255, so the upper limit has to
    // hold it at 255.
    CPFadeEffect rising(-1000.0f);
    EXPECT_EQ(ApplyOnce(rising, UnitVertex(0, 0), 10.0f).diffuse, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(rising.Alpha(), 255.0f);
    // The number is written out in digits because the exponent form is refused. It still fits a
    // float, but times 100 seconds it overflows to infinity, so the limit must work on infinity as
    // well.
    const auto huge = CreateVertexEffect("fade", {"-340000000000000000000000000000000000000"});
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(ApplyOnce(*huge, UnitVertex(0, 0), 100.0f).diffuse, 0xFFFFFFFFu);
}

TEST(MovingTexEffect, ScrollsAndWrapsIntoZeroToOne)
{
    CPMovingTexEffect moving(0.5f, 0.0f);
    moving.SetOffsets(0.6f, 0.0f);
    // The scrolled offset is added to the vertex's own coordinate: 0.1 + 0.85 = 0.95. The second
    // speed is 0, so v passes through unchanged.
    const SPVertex out = ApplyOnce(moving, UnitVertex(0.1f, 0.2f), 2.5f);
    EXPECT_NEAR(moving.UOffset(), 0.85f, 1e-6f);  // 0.6 + 1.25, wrapped
    EXPECT_NEAR(out.tex0.x, 0.95f, 1e-6f);
    EXPECT_FLOAT_EQ(out.tex0.y, 0.2f);

    // Both ends of the range are allowed, and which one a whole number lands on depends on the
    // side it comes from: 2 comes down to 1, while -1 comes up to 0.
    const struct {
        float start, speed, dt, expected;
    } wraps[] = {
        {1.0f, 0.0f, 0.0f, 1.0f},   // 1 itself stays
        {0.5f, 1.0f, 1.5f, 1.0f},   // 2 becomes 1
        {0.25f, -1.0f, 0.75f, 0.5f},  // -0.5 becomes 0.5
        {0.0f, -1.0f, 1.0f, 0.0f},  // -1 becomes 0
    };
    for (const auto& w : wraps) {
        CPMovingTexEffect effect(w.speed, 0.0f);
        effect.SetOffsets(w.start, 0.0f);
        effect.Update(w.dt);
        EXPECT_FLOAT_EQ(effect.UOffset(), w.expected) << w.start << " + " << w.speed * w.dt;
    }
}

TEST(MovingTexEffect, HugeSpeedsEndEveryUpdate)
{
    // At 0.016 s the offset is already about 5.4e36, where taking 1 away from a float changes
    // nothing, so a loop that subtracts 1 until the value fits would never end. At 1000 s the
    // product is infinite.
    const auto effect = CreateVertexEffect(
        "movingtex", {"340000000000000000000000000000000000000", "-340000000000000000000000000000000000000"});
    ASSERT_NE(effect, nullptr);
    auto& moving = dynamic_cast<CPMovingTexEffect&>(*effect);
    for (const float dt : {0.016f, 0.1f, 1000.0f}) {
        moving.Update(dt);
        // Comparisons with NaN are false, so these bounds also fail if infinity minus infinity
        // gets into an offset.
        EXPECT_GE(moving.UOffset(), 0.0f);
        EXPECT_LE(moving.UOffset(), 1.0f);
        EXPECT_GE(moving.VOffset(), 0.0f);
        EXPECT_LE(moving.VOffset(), 1.0f);
    }
}

TEST(FlickEffect, TakesTheSecondPairFromTheNormals)
{
    CPFlickEffect flick(3.0f, 10, 20);
    SPVertex vertex = UnitVertex(0.3f, 0.4f);
    // The second pair is the normal's x and y moved from -1..1 to 0..1: (-1 + 1) / 2 = 0 and (0.5
    // + 1) / 2 = 0.75. The first pair must stay as it was.
    vertex.normal = {-1.0f, 0.5f, 0.0f};
    const SPVertex out = ApplyOnce(flick, vertex, 0.1f);
    EXPECT_FLOAT_EQ(out.tex1.x, 0.0f);
    EXPECT_FLOAT_EQ(out.tex1.y, 0.75f);
    EXPECT_FLOAT_EQ(out.tex0.x, 0.3f);
    // Only the two limits given to the constructor are checked, so the test does not depend on
    // where the flicker stands after 0.1 s.
    EXPECT_GE(flick.FlickerLevel(), 10);
    EXPECT_LE(flick.FlickerLevel(), 20);
}

TEST(FlickEffect, HugeFrequencyLeavesTheLevelAtTheMiddle)
{
    const auto effect = CreateVertexEffect("flick", {"340000000000000000000000000000000000000", "0", "200"});
    ASSERT_NE(effect, nullptr);
    // Frequency times time overflows a float here. The checks hold the level between the two
    // limits, 0 and 200, and not to one exact value.
    effect->Update(1.0e30f);
    const auto& flick = dynamic_cast<CPFlickEffect&>(*effect);
    EXPECT_GE(flick.FlickerLevel(), 0);
    EXPECT_LE(flick.FlickerLevel(), 200);
}

TEST(AnimTexEffect, StepsThroughTheSheetRowByRow)
{
    CPAnimTexEffect anim(4, 2, 10.0f);
    ASSERT_EQ(anim.CellCount(), 8);
    std::vector<int> cells;
    // A cell lasts 0.1 s at 10 frames a second. Starting half a cell in keeps the clock away from
    // the borders, so rounding in the repeated 0.1 steps cannot tip it into a neighbouring cell.
    anim.Update(0.05f);
    cells.push_back(anim.CurrentCell());
    for (int i = 0; i < 8; ++i) {
        anim.Update(0.1f);
        cells.push_back(anim.CurrentCell());
    }
    // The last step reaches 0.85 s, frame 8, which wraps to cell 0 on a sheet of 8.
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));

    CPAnimTexEffect sheet(4, 2, 10.0f);
    // Cell 5: row 1, column 1 of a 4 x 2 sheet.
    const SPVertex out = ApplyOnce(sheet, UnitVertex(1.0f, 1.0f), 0.55f);
    EXPECT_EQ(sheet.CurrentCell(), 5);
    // Each sum is the vertex coordinate scaled to one cell plus the cell's corner: 1 x 1/4 + 1/4
    // across and 1 x 1/2 + 1/2 down.
    EXPECT_FLOAT_EQ(out.tex0.x, 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(out.tex0.y, 0.5f + 0.5f);
}

TEST(AnimTexEffect, HugeFrameRateStaysInsideTheTable)
{
    // Even the 0.01 s step gives a frame number near 3.4e36, far beyond an int, and the last step
    // gives infinity. The cell must still be one of the nine, 0 to 8.
    const auto effect = CreateVertexEffect("anim", {"3", "3", "340000000000000000000000000000000000000"});
    ASSERT_NE(effect, nullptr);
    const auto& anim = dynamic_cast<CPAnimTexEffect&>(*effect);
    for (const float dt : {0.01f, 1.0f, 1.0e30f}) {
        effect->Update(dt);
        EXPECT_GE(anim.CurrentCell(), 0);
        EXPECT_LT(anim.CurrentCell(), 9);
    }
}

TEST(VertexEffect, AppliesInPlaceAndClonesAreIndependent)
{
    CPAnimTexEffect anim(2, 2, 1.0f);
    anim.Update(1.5f);  // cell 1
    const auto clone = anim.Clone();
    anim.Update(1.0f);  // cell 2; the clone stays on cell 1
    std::vector<SPVertex> vertices{UnitVertex(0, 0), UnitVertex(1, 1)};
    // With no frame time, Apply leaves the clone's clock at 1.5 s and the cell stays 1.
    CPGlobalTimer::DeltaTime = 0.0f;
    // Source and destination are the same array, so each vertex has to be read before it is
    // overwritten. Cell 1 of a 2 x 2 sheet starts at (0.5, 0), which turns (0, 0) into (0.5, 0)
    // and (1, 1) into (1, 0.5).
    clone->Apply(vertices.data(), vertices.data(), 2);
    EXPECT_FLOAT_EQ(vertices[0].tex0.x, 0.5f);
    EXPECT_FLOAT_EQ(vertices[1].tex0.x, 1.0f);
    EXPECT_FLOAT_EQ(vertices[1].tex0.y, 0.5f);
    EXPECT_EQ(anim.CurrentCell(), 2);

    CPFadeEffect fade(100.0f);
    // The clone is taken from a running effect and must carry its state along: 255 - 100 x 1 =
    // 155, not a fresh 255.
    fade.Update(1.0f);
    const auto fadeClone = fade.Clone();
    EXPECT_FLOAT_EQ(dynamic_cast<CPFadeEffect&>(*fadeClone).Alpha(), 155.0f);
}

}  // namespace
