#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Core/Aabb.h"
#include "Core/Obb.h"

namespace {
CPObb UnitBox(const SPMatrix& world = MatrixIdentity())
{
    CPObb box({0, 0, 0, 0}, {1, 1, 1, 0});
    box.worldMatrix = world;
    box.Rebuild();
    return box;
}

bool Finite(const SPVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

TEST(ObbTest, RebuildRaisesThinExtentsAndOrdersCornersAndPlanes)
{
    CPObb thin({0, 0, 0, 0}, {0, 2, 0, 0});
    thin.Rebuild();
    EXPECT_FLOAT_EQ(thin.halfExtents.x, 0.001f);
    EXPECT_FLOAT_EQ(thin.halfExtents.y, 2.0f);
    EXPECT_FLOAT_EQ(thin.halfExtents.z, 0.001f);

    CPObb box({1, 2, 3, 0}, {0.5f, 1, 2, 0});
    box.Rebuild();
    EXPECT_FLOAT_EQ(box.corners[6].x, 1.5f);
    EXPECT_FLOAT_EQ(box.corners[6].y, 3.0f);
    EXPECT_FLOAT_EQ(box.corners[6].z, 5.0f);
    EXPECT_FLOAT_EQ(box.corners[6].w, 1.0f);
    EXPECT_GT(box.planes[5].c, 0.0f);  // +z face
    EXPECT_EQ(box.planes[5].a, 0.0f);
    EXPECT_LT(box.planes[0].c, 0.0f);  // -z face
    EXPECT_FLOAT_EQ(box.worldMin.z, 1.0f);
    EXPECT_FLOAT_EQ(box.worldMax.x, 1.5f);
}

TEST(ObbTest, SegmentReportsTheNearerFaceAndNotOneExactlyAtItsEnd)
{
    const CPObb box = UnitBox();
    SPPlane plane;
    float distance = 10.0f;
    // Along -x from x = 5: faces +x at distance 4 and -x at 6; only +x faces the segment.
    ASSERT_TRUE(box.IntersectSegment({5, 0, 0}, {-1, 0, 0}, distance, plane));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_GT(plane.a, 0.0f);

    distance = 4.0f;  // the segment ends exactly on the face
    EXPECT_FALSE(box.IntersectSegment({5, 0, 0}, {-1, 0, 0}, distance, plane));
    EXPECT_EQ(distance, 4.0f);
}

TEST(ObbTest, RotatedBoxesAreHitAtEveryAngle)
{
    // A segment straight down onto the box centre, and through a corner column; a projection
    // onto vertex-aligned coordinates must not lose the hit.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const float angle = static_cast<float>(degrees) * kPi / 180.0f;
        for (const SPMatrix& world : {MatrixRotationZ(angle), MatrixRotationX(angle), MatrixRotationY(angle),
                                      MatrixRotationAxis({1, 1, 1}, angle)}) {
            const CPObb box = UnitBox(world);
            for (const SPVector3& start : {SPVector3{0, 0, 10}, SPVector3{0.3f, 0.2f, 10}}) {
                SPPlane plane;
                float distance = 100.0f;
                EXPECT_TRUE(box.IntersectSegment(start, {0, 0, -1}, distance, plane)) << degrees;
                // The top lies between the inscribed and the circumscribed sphere of the cube.
                EXPECT_GT(distance, 10.0f - 1.7321f) << degrees;
                EXPECT_LT(distance, 9.5f) << degrees;
            }
        }
    }
}

TEST(AabbTest, EmptyFromObbsIsInvertedUntilMerged)
{
    SPAabb box;
    box.centre = box.halfExtents = {7, 7, 7};
    box.FromObbs({});
    EXPECT_GT(box.minimum.x, box.maximum.x);
    EXPECT_EQ(box.centre, (SPVector3{7, 7, 7}));

    SPAabb real;
    real.FromObbs({UnitBox(MatrixTranslation(3, 0, 0))});
    SPAabb merged = box;
    merged.Merge(real);
    EXPECT_EQ(merged.minimum, (SPVector3{2, -1, -1}));
    EXPECT_EQ(merged.centre, (SPVector3{3, 0, 0}));
    SPAabb grown = box;
    grown.Grow(real);
    EXPECT_EQ(grown.maximum, (SPVector3{4, 1, 1}));
    EXPECT_EQ(grown.centre, (SPVector3{7, 7, 7}));
}

TEST(AabbTest, SegmentAndSphereTests)
{
    SPAabb box;
    box.FromObbs({UnitBox()});
    EXPECT_TRUE(box.IntersectSegment({-0.5f, 0, 0}, {1, 0, 0}, 0.5f));  // wholly inside
    EXPECT_TRUE(box.IntersectSegment({-5, 0.5f, 0}, {1, 0, 0}, 10));
    EXPECT_FALSE(box.IntersectSegment({-5, 2, 0}, {1, 0, 0}, 10));
    EXPECT_FALSE(box.IntersectSegment({-5, 0, 0}, {1, 0, 0}, 3));  // stops short
    EXPECT_TRUE(box.IntersectSegment({-5, -4, 0}, {1, 1, 0}, 10));
    EXPECT_TRUE(box.IntersectSphere({0.2f, 0, 0}, 0));
    EXPECT_TRUE(box.IntersectSphere({3, 0, 0}, 2));
    EXPECT_FALSE(box.IntersectSphere({3, 3, 0}, 2));
}

// The level's lists take the early-out form; it must never part from the full test, grazing
// boxes and a NaN among the figures included.
TEST(AabbTest, MostlyMissedTestAgreesWithTheFullOne)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-4.0f, 4.0f), size(0.0f, 2.0f);
    for (int i = 0; i < 20000; ++i) {
        const SPVector3 direction = Vec3Normalize({place(random), place(random), place(random)});
        const SPSegmentTest segment({place(random), place(random), place(random)}, direction, size(random) * 3);
        SPVector3 centre{place(random), place(random), place(random)};
        const SPVector3 half{size(random), size(random), size(random)};
        if (i % 5 == 0)  // flush with the segment's reach along x
            centre.x = segment.mid.x + segment.reach.x + half.x;
        if (i % 997 == 0)
            centre.y = std::nanf("");
        ASSERT_EQ(segment.TouchesMostlyMissed(centre, half), segment.Touches(centre, half)) << i;
    }
}

TEST(AabbTest, ShadowTransformStaysFiniteWithoutALevelAndCoversTheShadowWithOne)
{
    SPAabb box;
    box.FromObbs({UnitBox(MatrixTranslation(0, 0, 2))});
    g_LevelShadowMatrix = SPMatrix();  // all zeros before any level
    box.Transform();
    box.UpdateCentre();
    EXPECT_TRUE(Finite(box.minimum) && Finite(box.maximum) && Finite(box.centre));
    EXPECT_EQ(box.minimum, (SPVector3{-1, -1, 1}));

    // A light along (1, 0, -1): shadows fall towards +x on the ground z = 0.
    g_LevelShadowMatrix = MatrixShadow({-1, 0, 1, 0}, {0, 0, -1, 0});
    box.Transform();
    EXPECT_FLOAT_EQ(box.minimum.z, 0.0f);
    EXPECT_FLOAT_EQ(box.maximum.x, 4.0f);
    g_LevelShadowMatrix = SPMatrix();
}
