// Vectors and local frames of the z-up world against exact values: the operations, the cross
// product's handedness (forward x up is the side to the right), the reset frame and the rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AI/LocalSpace.h"

namespace {
// One row of the table. The operation is kept as a function and runs only inside the test, so a
// wrong result is reported under the row's name next to the exact vector it had to give.
struct SPVectorCase {
    const char* name;
    std::function<SPVector3()> compute;
    SPVector3 expected;
};

CPLocalSpace Turned()
{
    // A frame facing +x at (10, 20, 0): side x forward x up built by the rebuild.
    CPLocalSpace frame;
    // The rebuild has to bring the length 3 down to 1: the frame then has forward (1, 0, 0), side
    // (0, -1, 0) and up (0, 0, 1). The position rows rely on unit axes, since each local
    // coordinate is the offset's dot product with one axis.
    frame.RebuildBasis({3, 0, 0});
    frame.SetPosition(10, 20, 0);
    return frame;
}

const std::vector<SPVectorCase> kVectorCases = {
    {"sum", [] { return SPVector3(1, 2, 3) + SPVector3(4, -5, 6); }, {5, -3, 9}},
    {"difference", [] { return SPVector3(1, 2, 3) - SPVector3(4, -5, 6); }, {-3, 7, -3}},
    {"scaled", [] { return SPVector3(1, -2, 3) * 2.0f; }, {2, -4, 6}},
    {"divided", [] { return SPVector3(2, -4, 6) / 2.0f; }, {1, -2, 3}},
    {"negated", [] { return SPVector3(1, -2, 3).Negate(); }, {-1, 2, -3}},
    {"set returns the new value", [] { SPVector3 v; return v.Set(7, 8, 9); }, {7, 8, 9}},
    {"assign returns the new value", [] { SPVector3 v; return v.Assign({1, 1, 2}); }, {1, 1, 2}},
    {"interpolated a quarter", [] { return SPVector3::Interpolate(0.25f, {0, 0, 0}, {4, -8, 12}); }, {1, -2, 3}},
    {"x cross y is up", [] { return Vec3Cross({1, 0, 0}, {0, 1, 0}); }, SPVector3::UnitUp},
    {"forward cross up is the right", [] { return Vec3Cross({0, 1, 0}, SPVector3::UnitUp); }, {1, 0, 0}},
    {"reset side is the left", [] { return CPLocalSpace().Side(); }, {-1, 0, 0}},
    {"reset local x to the world", [] { return CPLocalSpace().ToWorldDirection({1, 0, 0}); }, {-1, 0, 0}},
    {"reset local y to the world", [] { return CPLocalSpace().ToWorldDirection({0, 1, 0}); }, {0, 1, 0}},
    {"reset local z is up", [] { return CPLocalSpace().ToWorldDirection({0, 0, 1}); }, SPVector3::UnitUp},
    {"computed side of the reset frame", [] { CPLocalSpace f; f.ComputeSide(); return f.Side(); }, {1, 0, 0}},
    {"side of a parallel forward and up", [] { CPLocalSpace f; f.SetForward(0, 0, 3); f.ComputeSide(); return f.Side(); }, {0, 0, 0}},
    {"unit rebuild keeps the forward", [] { CPLocalSpace f; f.RebuildBasisUnit({0, 2, 0}); return f.Forward(); }, {0, 2, 0}},
    {"unit rebuild's side", [] { CPLocalSpace f; f.RebuildBasisUnit({0, 2, 0}); return f.Side(); }, {1, 0, 0}},
    {"unit rebuild's up is not normalised", [] { CPLocalSpace f; f.RebuildBasisUnit({0, 2, 0}); return f.Up(); }, {0, 0, 2}},
    {"rebuild normalises the forward", [] { return Turned().Forward(); }, {1, 0, 0}},
    {"facing +x the side is -y", [] { return Turned().Side(); }, {0, -1, 0}},
    {"rebuild with up", [] { CPLocalSpace f; f.RebuildBasisWithUp({0, 0, 5}, {0, -1, 0}); return f.Side(); }, {1, 0, 0}},
    {"to local position", [] { return Turned().ToLocalPosition({12, 21, 3}); }, {-1, 2, 3}},
    {"to world position", [] { return Turned().ToWorldPosition({-1, 2, 3}); }, {12, 21, 3}},
    {"to local direction", [] { return Turned().ToLocalDirection({0, 0, -1}); }, {0, 0, -1}},
    {"local quarter turn", [] { return CPLocalSpace().LocalRotateForwardToSide({1, 2, 3}); }, {-2, 1, 3}},
    {"global quarter turn", [] { return Turned().GlobalRotateForwardToSide({1, 0, 0}); }, {0, 1, 0}},
    {"deviation of a zero source", [] { return SPVector3::LimitDeviation(true, {0, 0, 0}, 0.5f, {0, 1, 0}); }, {0, 0, 0}},
    {"inside a zero cone: onto the basis", [] { return SPVector3::LimitDeviation(true, {3, 0, 0}, 1.0f, {0, 1, 0}); }, {0, 3, 0}},
    {"already within the cone", [] { return SPVector3::LimitDeviation(true, {1, 2, 0}, 0.5f, {0, 1, 0}); }, {1, 2, 0}},
    {"onto the cone's surface on its side",
     [] { return SPVector3::LimitDeviation(true, {-2, 0, 0}, 0.6f, {0, 1, 0}); }, {-1.6f, 1.2f, 0}},
    {"kept outside the cone", [] { return SPVector3::LimitDeviation(false, {0, 2, 0}, 0.0f, {0, 1, 0}); }, {0, 0, 0}},
    {"a cosine beyond one keeps no side part", [] { return SPVector3::LimitDeviation(true, {2, 0, 0}, 1.5f, {0, 1, 0}); }, {0, 3, 0}},
};
}  // namespace

TEST(LocalSpaceTest, VectorAndFrameOperationsGiveTheirExactValues)
{
    for (const SPVectorCase& c : kVectorCases) {
        const SPVector3 got = c.compute();
        // The axes are compared one by one, so a failure shows which one is off. The tolerance
        // leaves room for rounding in rows that take a square root or use 0.6.
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(got.z, c.expected.z, 1e-6f) << c.name;
    }
    // 4 - 10 + 18 is 12, and the root of 4 + 9 + 36 is 7. Small whole numbers are exact in a
    // float, so no tolerance is needed.
    EXPECT_EQ(SPVector3(1, 2, 3).Dot({4, -5, 6}), 12.0f);
    EXPECT_EQ(SPVector3(2, 3, 6).Length(), 7.0f);
    EXPECT_TRUE(CPLocalSpace().IsRightHanded());
}

TEST(LocalSpaceTest, AnOrthonormalFrameTurnsDirectionsThereAndBack)
{
    CPLocalSpace frame;
    // Going back with the same three axes undoes the first turn only while they are unit length
    // and perpendicular. For (1, 0, 0) the local form is about (0.707, 0.707, 0), and adding up
    // the axes by those amounts gives (1, 0, 0) again.
    frame.RebuildBasisWithUp({1, 1, 0}, SPVector3::UnitUp);
    for (const SPVector3& d : {SPVector3{1, 0, 0}, SPVector3{0.3f, -2, 5}, SPVector3{-4, 4, -1}}) {
        const SPVector3 back = frame.ToWorldDirection(frame.ToLocalDirection(d));
        EXPECT_NEAR(back.x, d.x, 1e-5f);
        EXPECT_NEAR(back.y, d.y, 1e-5f);
        EXPECT_NEAR(back.z, d.z, 1e-5f);
    }
}

TEST(LocalSpaceTest, DivisionByZeroFollowsTheFloatingPointRules)
{
    const SPVector3 v = SPVector3(1, -1, 0) / 0.0f;
    // std::isinf is true for both signs, so the sign is tested apart: 1 / 0 is plus infinity and
    // -1 / 0 minus infinity, while 0 / 0 is not a number.
    EXPECT_TRUE(std::isinf(v.x) && v.x > 0);
    EXPECT_TRUE(std::isinf(v.y) && v.y < 0);
    EXPECT_TRUE(std::isnan(v.z));
}
