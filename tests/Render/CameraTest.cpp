/*
 * Checks the perspective camera's planes, box test and dirty flags, then the follow camera that
 * drives one. The frustum, box and dirty-flag tests build a known camera through LookAlongY, whose
 * 90 degrees and square screen make the half-width at depth y equal to y, so expected results can
 * be worked out by hand. The follow tests set distance, angle or zoom target, call Update and read
 * the result from the perspective camera inside. Screen size and frame time are globals, so the
 * fixture saves and restores them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Render/Camera.h"

namespace {

constexpr float kTwoPi = 2 * kPi;

// A camera at the origin looking along +y with z up, 90 degrees, square screen, clip 1..100.
CPPtr<CPPerspectiveCamera> LookAlongY()
{
    // The screen size has to be set before Update, because the projection takes its aspect from
    // these globals at the moment it is rebuilt.
    CPConfig::screenWidth = 100;
    CPConfig::screenHeight = 100;
    CPPtr<CPPerspectiveCamera> camera = MakeManaged<CPPerspectiveCamera>();
    camera->SetEye({0, 0, 0});
    camera->SetLookAt({0, 1, 0});
    camera->SetUp({0, 0, 1});
    camera->SetFieldOfView(kPi / 2);
    camera->SetClipDistances(1, 100);
    camera->Update();
    return camera;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_width = CPConfig::screenWidth;
        m_height = CPConfig::screenHeight;
        m_delta = CPGlobalTimer::DeltaTime;
    }
    void TearDown() override
    {
        CPConfig::screenWidth = m_width;
        CPConfig::screenHeight = m_height;
        CPGlobalTimer::DeltaTime = m_delta;
        // The test body's smart pointers are gone by now, so the cameras it released can be
        // collected here and do not linger into the next test.
        CPManagedObject::CollectGarbage();
    }

private:
    int m_width = 0, m_height = 0;
    float m_delta = 0;
};

TEST_F(CameraTest, FrustumPlanesPointInward)
{
    CPPtr<CPPerspectiveCamera> camera = LookAlongY();
    const SPVector3 inside(0, 50, 0);
    // One point well inside has to be on the positive side of each plane; this fixes the sign that
    // the negative checks below rely on.
    for (int p = 0; p < CPPerspectiveCamera::PlaneCount; ++p) {
        const SPPlane& plane = camera->FrustumPlane(static_cast<CPPerspectiveCamera::Plane>(p));
        EXPECT_GT(PlaneDotCoord(plane, inside), 0) << "plane " << p;
    }
    // The near plane lies at y = 1 and the far plane at y = 100.
    EXPECT_LT(PlaneDotCoord(camera->FrustumPlane(CPPerspectiveCamera::Near), {0, 0.5f, 0}), 0);
    EXPECT_LT(PlaneDotCoord(camera->FrustumPlane(CPPerspectiveCamera::Far), {0, 101, 0}), 0);
    // Looking along +y with z up in a left-handed world, the screen's left is toward +x.
    EXPECT_LT(PlaneDotCoord(camera->FrustumPlane(CPPerspectiveCamera::Left), {60, 50, 0}), 0);
    // At y = 50 the frustum reaches 50 to each side, so a point 60 out is 10 beyond the side plane
    // while still well between the near and far planes.
    EXPECT_LT(PlaneDotCoord(camera->FrustumPlane(CPPerspectiveCamera::Right), {-60, 50, 0}), 0);
    EXPECT_LT(PlaneDotCoord(camera->FrustumPlane(CPPerspectiveCamera::Top), {0, 50, 60}), 0);
}

TEST_F(CameraTest, BoxVisibility)
{
    CPPtr<CPPerspectiveCamera> camera = LookAlongY();
    struct Case {
        const char* what;
        SPVector3 a, b;
        bool visible;
    };
    // At depth 10 the frustum reaches x = -10: a box from -40 to -30 is wholly outside, one from
    // -20 to 0 crosses the side plane. Rejection takes a single plane with the whole box on its
    // outer side. In the last case x = -101 at y = 150 is inside the side plane and y = 50 is
    // inside the far plane, so neither rejects the box although no point of it is in the frustum.
    const Case cases[] = {
        {"inside", {-1, 10, -1}, {1, 12, 1}, true},
        {"behind the eye", {-1, -12, -1}, {1, -10, 1}, false},
        {"beyond the far plane", {-1, 200, -1}, {1, 210, 1}, false},
        {"straddling the near plane", {-1, -5, -1}, {1, 5, 1}, true},
        {"beside the frustum", {-40, 10, -1}, {-30, 12, 1}, false},
        {"straddling a side plane", {-20, 10, -1}, {0, 12, 1}, true},
        // Outside, beside the corner of a side plane and the far plane: each plane alone has
        // a corner on its inner side, so the box passes.
        {"beside a corner", {-150, 50, -1}, {-101, 150, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera->IsBoxVisible(c.a, c.b), c.visible) << c.what;
}

TEST_F(CameraTest, MakePlaneUsesTheUnnormalisedCross)
{
    // The edges (3, 0, 0) and (0, 3, 0) give the cross (0, 0, 9), which is kept at length 9; d is
    // then -(9 x 2) = -18.
    const SPPlane p = CPPerspectiveCamera::MakePlane({0, 0, 2}, {3, 0, 2}, {0, 3, 2});
    EXPECT_FLOAT_EQ(p.a, 0);
    EXPECT_FLOAT_EQ(p.b, 0);
    EXPECT_FLOAT_EQ(p.c, 9);
    EXPECT_FLOAT_EQ(p.d, -18);
}

TEST_F(CameraTest, UpdateWithoutDirtyFlagsKeepsEverything)
{
    CPPtr<CPPerspectiveCamera> camera = LookAlongY();
    const SPMatrix projection = camera->Projection();
    const SPPlane left = camera->FrustumPlane(CPPerspectiveCamera::Left);
    CPConfig::screenWidth = 400;  // the aspect is read only when the projection is rebuilt
    camera->Update();
    EXPECT_EQ(camera->Projection(), projection);
    EXPECT_FLOAT_EQ(camera->FrustumPlane(CPPerspectiveCamera::Left).a, left.a);

    // Setting the same angle again still marks the projection dirty, so this Update picks up the
    // new width: the aspect goes from 1 to 400 / 100 = 4.
    camera->SetFieldOfView(kPi / 2);
    camera->Update();
    EXPECT_FALSE(camera->Projection() == projection);
    EXPECT_FALSE(camera->IsProjectionDirty());
}

TEST_F(CameraTest, ScreenWithoutHeightGivesFiniteMatrices)
{
    CPConfig::screenWidth = 640;
    // A plain width over height would divide 640 by 0 here and spread infinities or NaNs through
    // the projection.
    CPConfig::screenHeight = 0;
    CPPtr<CPPerspectiveCamera> camera = MakeManaged<CPPerspectiveCamera>();
    camera->SetEye({0, 0, 0});
    camera->SetLookAt({0, 1, 0});
    camera->SetUp({0, 0, 1});
    camera->SetFieldOfView(1);
    camera->SetClipDistances(1, 10);
    camera->Update();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(camera->Projection()[r][c]));
}

TEST_F(CameraTest, FollowCameraSitsBehindAndAboveItsTarget)
{
    CPConfig::screenWidth = 640;
    CPConfig::screenHeight = 480;
    CPGlobalTimer::DeltaTime = 0;
    CPPtr<CPCamera> follow = MakeManaged<CPCamera>();
    follow->SetDistance(30);
    follow->SetAngle(0.5f);
    follow->SetLookAt({10, 20, 0.1f});
    follow->Update();

    CPPtr<CPPerspectiveCamera> camera = follow->GetCamera();
    const SPVector3 offset = camera->Eye() - SPVector3(10, 20, 0.1f);
    EXPECT_NEAR(Vec3Length(offset), 30, 1e-4f);
    // 0.6981317 is 40 degrees in radians, the tilt from the vertical. The eye is 30 x 0.643 = 19.3
    // back along the angle and 30 x 0.766 = 23.0 up, which together give the distance of 30.
    const float s40 = std::sin(0.6981317f), c40 = std::cos(0.6981317f);
    EXPECT_NEAR(offset.x, -30 * s40 * std::cos(0.5f), 1e-4f);
    EXPECT_NEAR(offset.y, -30 * s40 * std::sin(0.5f), 1e-4f);
    EXPECT_NEAR(offset.z, 30 * c40, 1e-4f);
    // Up is at right angles to the offset: along the angle and z the products are -s40 x c40 and
    // c40 x s40, which cancel.
    EXPECT_NEAR(camera->Up().x, c40 * std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(camera->Up().z, s40, 1e-5f);
    EXPECT_EQ(camera->LookAt(), SPVector3(10, 20, 0.1f));
    // The target is in front of the camera.
    EXPECT_TRUE(camera->IsBoxVisible({9, 19, 0}, {11, 21, 0.2f}));
    EXPECT_TRUE(follow->IsChanged());
}

TEST_F(CameraTest, FollowStepIsLimitedAndAnglesWrap)
{
    CPConfig::screenWidth = 640;
    CPConfig::screenHeight = 480;
    CPPtr<CPCamera> follow = MakeManaged<CPCamera>();
    follow->SetDistance(30);
    follow->SetZoomTarget(1);
    CPGlobalTimer::DeltaTime = 0.5f;
    follow->Update();
    EXPECT_NEAR(follow->Zoom(), 0.5f, 1e-6f);  // as after 0.1 s: 1 x 0.1 x 5

    struct Case {
        float angle, expected;
    };
    // A full turn stays as it is, and angles beyond it or below 0 are brought back: 13 loses two
    // turns and leaves about 0.434. For 1e30 a remainder is needed, since taking one turn off a
    // float of that size does not change it. Infinity and NaN become 0, which keeps the eye
    // finite.
    const Case cases[] = {
        {kTwoPi, kTwoPi},
        {-0.1f, kTwoPi - 0.1f},
        {13.0f, 13.0f - 2 * kTwoPi},
        {1.0e30f, std::fmod(1.0e30f, kTwoPi)},
        {INFINITY, 0},
        {NAN, 0},
    };
    for (const Case& c : cases) {
        follow->SetAngle(c.angle);
        follow->Update();
        EXPECT_NEAR(follow->Angle(), c.expected, 1e-4f) << c.angle;
        EXPECT_TRUE(std::isfinite(follow->GetCamera()->Eye().x)) << c.angle;
    }
}

TEST_F(CameraTest, CurrentCameraFollowsTheLatestAndNeverDangles)
{
    CPPtr<CPCamera> first = MakeManaged<CPCamera>();
    EXPECT_EQ(g_CurrentCamera, first->GetCamera().Get());
    CPPtr<CPCamera> second = MakeManaged<CPCamera>();
    CPPerspectiveCamera* latest = second->GetCamera().Get();
    EXPECT_EQ(g_CurrentCamera, latest);

    // Someone else still holds the perspective camera: it stays current after its owner dies.
    CPPtr<CPPerspectiveCamera> held = second->GetCamera();
    second = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_CurrentCamera, latest);

    held = nullptr;
    CPManagedObject::CollectGarbage();
    // The first camera is still alive, but the current camera becomes null and does not fall back
    // to it.
    EXPECT_EQ(g_CurrentCamera, nullptr);

    // The older camera's death leaves an empty current camera alone.
    first = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(g_CurrentCamera, nullptr);
}

}  // namespace
