/*
 * Checks the vector, matrix and quaternion functions in two ways: against points worked out by
 * hand, and against each other where two routes must give the same turn. Matrices are mostly
 * compared by what they do to a point, so a test does not depend on how the turn is stored. In a
 * product the left factor acts first, and the tests write their transformations in that order. The
 * tests share no state, only a comparison helper with an absolute tolerance.
 */
#include <gtest/gtest.h>

#include "Platform/Math.h"

namespace {
// The tolerance applies to each component separately, not to the distance. Failures are reported
// at these lines and do not stop the test.
void ExpectNear(const SPVector3& a, const SPVector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
}  // namespace

TEST(MathTest, RowVectorsTranslationInTheFourthRow)
{
    const SPMatrix m = MatrixRotationZ(kPi / 2) * MatrixTranslation(10, 0, 0);
    // Rotate first, then translate: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    ExpectNear(Vec3TransformCoord({1, 0, 0}, m), {10, 1, 0});
    // A normal ignores the translation, so it is turned but not moved by 10.
    ExpectNear(Vec3TransformNormal({1, 0, 0}, m), {0, 1, 0});
    // Also fixes the order of the product: translating first would turn the offset as well and
    // leave (0, 10, 0) in this row.
    EXPECT_EQ(m[3][0], 10.0f);
}

TEST(MathTest, LeftHandedViewAndProjectionGiveDepthZeroToOne)
{
    const SPMatrix view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    const SPMatrix projection = MatrixPerspectiveFovLH(kPi / 3, 4.0f / 3.0f, 1.0f, 100.0f);
    const SPMatrix both = view * projection;
    // The eye is at z = -10, so z = -9 is 1 in front of it and z = 90 is 100, the two plane
    // distances given above.
    EXPECT_NEAR(Vec3TransformCoord({0, 0, -9}, both).z, 0.0f, 1e-5f);   // near plane
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 90}, both).z, 1.0f, 1e-5f);   // far plane
    EXPECT_GT(Vec3TransformCoord({1, 0, 0}, both).x, 0.0f);             // +x is to the right
    EXPECT_GT(Vec3TransformCoord({0, 1, 0}, both).y, 0.0f);
}

TEST(MathTest, InverseAndQuaternionsAgreeWithMatrices)
{
    const SPQuaternion q = QuaternionRotationAxis({0, 0, 1}, 0.7f);
    const SPMatrix fromQuaternion = MatrixRotationQuaternion(q);
    const SPMatrix fromAxis = MatrixRotationZ(0.7f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(fromQuaternion[r][c], fromAxis[r][c], 1e-6f);
    const SPQuaternion back = QuaternionRotationMatrix(fromAxis);
    // x and y are zero for a turn about z. A quaternion and its negative mean the same turn, but
    // at 0.7 both routes give a positive w, so the parts can be compared directly.
    EXPECT_NEAR(back.z, q.z, 1e-6f);
    EXPECT_NEAR(back.w, q.w, 1e-6f);

    const SPMatrix m = MatrixScaling(2, 3, 4) * MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * MatrixTranslation(1, 2, 3);
    SPMatrix inverse;
    ASSERT_TRUE(MatrixInverse(m, inverse));
    ExpectNear(Vec3TransformCoord(Vec3TransformCoord({5, -6, 7}, m), inverse), {5, -6, 7}, 1e-4f);
    SPMatrix none;
    // A matrix without an inverse is reported by the return value.
    EXPECT_FALSE(MatrixInverse(SPMatrix(), none));

    // Rotating by a then by b equals the matrix product in the same order.
    const SPQuaternion a = QuaternionRotationAxis({1, 0, 0}, 0.5f);
    const SPQuaternion b = QuaternionRotationAxis({0, 1, 0}, 0.9f);
    const SPVector3 v{0.3f, 0.4f, 0.5f};
    ExpectNear(Vec3TransformCoord(v, MatrixRotationQuaternion(QuaternionMultiply(a, b))),
               Vec3TransformCoord(v, MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b)));
}

// An axis of any length is normalised; a zero axis scales by the cosine, so a half turn about
// it reverses every vector, as D3DX does.
TEST(MathTest, AxisRotationAgreesWithQuaternionsAndScalesAboutAZeroAxis)
{
    const SPVector3 v{0.3f, -0.4f, 0.5f};
    // Both axes point the same way with different lengths, neither of them 1, so both functions
    // have to normalise.
    ExpectNear(Vec3TransformCoord(v, MatrixRotationAxis({0, 2, 2}, 0.8f)),
               Vec3TransformCoord(v, MatrixRotationQuaternion(QuaternionRotationAxis({0, 1, 1}, 0.8f))));
    ExpectNear(Vec3TransformCoord(v, MatrixRotationAxis({0, 0, 0}, kPi)), -v);
    ExpectNear(Vec3TransformCoord(v, MatrixRotationAxis({0, 0, 0}, 0)), v);
}

TEST(MathTest, YawPitchRollQuaternionTurnsAsTheMatrixDoes)
{
    const SPVector3 v{0.3f, -0.4f, 0.5f};
    // Yaw, pitch and roll in that order, including quarter turns of yaw in both directions.
    for (const SPVector3 angles : {SPVector3{0.3f, 0.2f, 0.1f}, SPVector3{-kPi / 2, -0.4f, 2.5f}, SPVector3{kPi / 2, 0, -1}})
        ExpectNear(Vec3TransformCoord(v, MatrixRotationQuaternion(QuaternionRotationYawPitchRoll(angles.x, angles.y, angles.z))),
                   Vec3TransformCoord(v, MatrixRotationYawPitchRoll(angles.x, angles.y, angles.z)));
}

TEST(MathTest, ShadowMatrixFlattensOntoTheGroundAlongTheLight)
{
    const SPMatrix shadow = MatrixShadow({0, -1, 1, 0}, {0, 0, -1, 0});
    // From (2, 3, 4) along (0, -1, 1) the plane z = 0 is met after -4 steps: y = 3 + 4 = 7, and x
    // stays 2.
    ExpectNear(Vec3TransformCoord({2, 3, 4}, shadow), {2, 7, 0});
}
