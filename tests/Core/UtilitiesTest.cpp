/*
 * Pins the edge cases of the core helpers for text, numbers, geometry, inverse trigonometry and
 * opening files through the shell. Most tests compare return values directly, often from a table.
 * The two shell tests put a recorder in place of the shell backend and then read back the requests
 * that ShellOpen made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Core/Utilities.h"
#include "Platform/ScopedBackend.h"
#include "Platform/Shell/Recording/ShellRecorder.h"

// Vertical tab and form feed stay, although the standard isspace counts them as blanks.
TEST(UtilitiesTest, TrimRemovesOnlyTheFourBlankCharacters)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {" \t\r\n", ""},
        {"  key = 1 \r\n", "key = 1"},
        {"\vform\f", "\vform\f"},
        {"", ""},
    };
    for (Case& c : cases)
        EXPECT_EQ(Trim(c.in), c.out);
}

// A true result does not promise a number that parses: the empty string and "1-2" pass both tests,
// and "1..2" passes IsNumber.
TEST(UtilitiesTest, NumberTestsCheckCharactersNotOrder)
{
    struct Case {
        const char* text;
        bool number, integer;
    } cases[] = {
        {"", true, true}, {"12", true, true}, {"1-2", true, true}, {"1..2", true, false},
        {"-0.5", true, false}, {"1e5", false, false}, {" 1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
        EXPECT_EQ(IsInteger(c.text), c.integer) << c.text;
    }
}

TEST(UtilitiesTest, ToLowerChangesOnlyLatinCapitals)
{
    std::string text = "Data\\ENEMIES.dat \xC0\xDF";
    EXPECT_EQ(ToLower(text), "data\\enemies.dat \xC0\xDF");
}

TEST(UtilitiesTest, RayPlaneDistanceOnlyForPlanesFacingTheRay)
{
    const SPPlane ground{0, 0, 1, 0};  // z = 0, normal up
    // The direction is not normalised: 10 units of height at 2 per step give 5, so the result
    // counts lengths of the direction vector.
    EXPECT_FLOAT_EQ(RayPlaneDistance({0, 0, 10}, {0, 0, -2}, ground), 5.0f);
    EXPECT_EQ(RayPlaneDistance({0, 0, 10}, {1, 0, 0}, ground), -1.0f);   // parallel
    EXPECT_EQ(RayPlaneDistance({0, 0, -10}, {0, 0, 1}, ground), -1.0f);  // along the normal
    // This ray does face the plane, so it is not turned away with the fixed -1 by that rule; only
    // the sign is checked.
    EXPECT_LT(RayPlaneDistance({0, 0, -1}, {0, 0, -1}, ground), 0.0f);   // behind the plane
}

TEST(UtilitiesTest, PointInTriangleFollowsTheNormalAndCountsSharedVerticesOnce)
{
    // The same triangle in the planes z = 0 and x = 0.
    const SPVector3 a{0, 0, 0}, b{2, 0, 0}, c{1, 2, 0};
    // Each point (x, y, 0) becomes (0, x, y), which turns the normal from z to x. Seen along z
    // this triangle collapses to a line, so a test that ignored the normal would fail here.
    const SPVector3 ax{0, 0, 0}, bx{0, 2, 0}, cx{0, 1, 2};
    // At x = 1 a line along the second axis meets the top vertex, where two edges join; counting
    // it twice would put the points below it outside.
    struct Case {
        SPVector3 point;
        bool inside;
    } cases[] = {
        {{1, 0.5f, 0}, true},
        {{1, 1.0f, 0}, true},     // straight under the top vertex
        {{1, 1.9f, 0}, true},
        {{1, 2.5f, 0}, false},    // straight above it
        {{3, 0.5f, 0}, false},
        {{0.2f, 1.5f, 0}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(PointInTriangle(k.point, a, b, c), k.inside) << k.point.x << "," << k.point.y;
        const SPVector3 turned{0, k.point.x, k.point.y};
        EXPECT_EQ(PointInTriangle(turned, ax, bx, cx), k.inside) << k.point.x << "," << k.point.y;
    }
    // A triangle with an edge parallel to the second axis has no division by zero.
    EXPECT_TRUE(PointInTriangle({0.5f, 0.5f, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}));
    EXPECT_FALSE(PointInTriangle({-0.5f, 0.5f, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}));
}

TEST(UtilitiesTest, SafeInverseTrigonometryClampsItsArgument)
{
    EXPECT_FLOAT_EQ(SafeAcos(1.5f), 0.0f);
    // NaN ends at the lower bound: acos(-1) is pi.
    EXPECT_FLOAT_EQ(SafeAcos(std::numeric_limits<float>::quiet_NaN()), kPi);
    EXPECT_FLOAT_EQ(SafeAsin(-2.0f), -kPi / 2);
    EXPECT_FLOAT_EQ(SafeAsin(0.5f), std::asin(0.5f));
    EXPECT_EQ(Fabs(-3.0f), 3.0f);
}

TEST(UtilitiesTest, ShellOpenPassesTheTargetWithoutAShell)
{
    Platform::ShellRecorder shell;
    // Declared after the recorder, so it is destroyed first, while the recorder still exists.
    Platform::ScopedBackend<Platform::Shell> useRecorder(&shell);
    EXPECT_TRUE(ShellOpen("", "https://example.org/stats?a=1;rm -rf", nullptr));
    EXPECT_FALSE(ShellOpen("", nullptr, nullptr));
    // The null target returned false and left no request, hence 1. The assertion also guards the
    // indexing below.
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].file, "https://example.org/stats?a=1;rm -rf");
    EXPECT_TRUE(shell.Requests()[0].arguments.empty());
    EXPECT_EQ(shell.Requests()[0].folder, "");
}

// As the Windows call takes them: the parameters become the program's arguments and the
// directory its working folder; the file is not joined to the directory.
TEST(UtilitiesTest, ShellOpenGivesTheParametersAsArgumentsAndTheDirectoryAsWorkingFolder)
{
    Platform::ShellRecorder shell;
    Platform::ScopedBackend<Platform::Shell> useRecorder(&shell);
    EXPECT_TRUE(ShellOpen("Tools", "tool.sh", "-x \"two words\"  last"));
    EXPECT_TRUE(ShellOpen(nullptr, "notes.txt", ""));
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].file, "tool.sh");
    // Quotes group words and are dropped, and the double blank before "last" makes no empty
    // argument.
    EXPECT_EQ(shell.Requests()[0].arguments, (std::vector<std::string>{"-x", "two words", "last"}));
    EXPECT_EQ(shell.Requests()[0].folder, "Tools");
    EXPECT_EQ(shell.Requests()[1].file, "notes.txt");
    EXPECT_TRUE(shell.Requests()[1].arguments.empty());
    EXPECT_EQ(shell.Requests()[1].folder, "");
}
