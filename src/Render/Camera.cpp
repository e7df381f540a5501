/*
 * Eases a follow camera along and turns the result into matrices and frustum planes.
 * CPCamera::Update works out the eye and up vector from heading, distance and zoom, passes them
 * through the setters and then updates the camera it owns. That camera rebuilds only the matrices
 * whose flags were raised, and the planes follow from the inverse of their product. Visibility
 * answers are therefore as old as the last Update.
 */
#include "Render/Camera.h"

#include <cmath>

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Render/PRender.h"

CPPerspectiveCamera* g_CurrentCamera = nullptr;

namespace {

constexpr float kTwoPi = 2 * kPi;
constexpr float kFollowPitch = -0.6981317f;  // -40 degrees about y: behind and above the target
// Caps the step after a slow frame. At 0.1 s the zoom closes half its gap; above 0.2 s it would
// overshoot.
constexpr float kMaxFollowStep = 0.1f;
// Beyond this the angle is first reduced with fmod, so that the wrap loops stay short.
constexpr float kLargeAngle = 64 * kPi;

// The screen's aspect; a screen without height counts as square rather than dividing by zero.
float ScreenAspect()
{
    const float height = CPConfig::screenHeight > 0 ? static_cast<float>(CPConfig::screenHeight) : 1.0f;
    return static_cast<float>(CPConfig::screenWidth) / height;
}

SPVector3 Unproject(float x, float y, float z, const SPMatrix& inverseViewProjection)
{
    const SPVector4 p = Vec4Transform({x, y, z, 1}, inverseViewProjection);
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPPerspectiveCamera
// ---------------------------------------------------------------------------------------------
CPPerspectiveCamera::~CPPerspectiveCamera()
{
    // An older camera may be destroyed after a newer one took the pointer, which must then stay.
    if (g_CurrentCamera == this)
        g_CurrentCamera = nullptr;
}

void CPPerspectiveCamera::Update()
{
    // Noted now because the blocks below clear the flags before the product is decided on.
    const bool viewWasDirty = m_viewDirty;
    const bool projectionWasDirty = m_projectionDirty;
    if (m_viewDirty) {
        m_view = MatrixLookAtLH(m_eye, m_lookAt, m_up);
        m_viewDirty = false;
        MatrixInverse(m_view, m_inverseView);
    }
    if (m_projectionDirty) {
        m_projection = MatrixPerspectiveFovLH(m_fieldOfView, ScreenAspect(), m_near, m_far);
        m_projectionDirty = false;
    }
    if (!viewWasDirty && !projectionWasDirty)
        return;
    m_viewProjection = MatrixMultiply(m_view, m_projection);
    MatrixInverse(m_viewProjection, m_inverseViewProjection);
    RebuildPlanes();
}

void CPPerspectiveCamera::RebuildPlanes()
{
    const SPMatrix& inv = m_inverseViewProjection;
    // Corner numbers are bits: 1 is right, 2 is top, 4 is far, so p6 is the far top left.
    const SPVector3 p0 = Unproject(-1, -1, 0, inv), p1 = Unproject(1, -1, 0, inv);
    const SPVector3 p2 = Unproject(-1, 1, 0, inv), p3 = Unproject(1, 1, 0, inv);
    const SPVector3 p4 = Unproject(-1, -1, 1, inv), p5 = Unproject(1, -1, 1, inv);
    const SPVector3 p6 = Unproject(-1, 1, 1, inv), p7 = Unproject(1, 1, 1, inv);
    // With these point orders every normal points into the frustum.
    m_planes[Near] = MakePlane(p0, p1, p2);
    m_planes[Far] = MakePlane(p6, p7, p5);
    m_planes[Left] = MakePlane(p2, p6, p4);
    m_planes[Right] = MakePlane(p7, p3, p5);
    m_planes[Top] = MakePlane(p2, p3, p6);
    m_planes[Bottom] = MakePlane(p1, p0, p4);
}

SPPlane CPPerspectiveCamera::MakePlane(const SPVector3& a, const SPVector3& b, const SPVector3& c)
{
    const SPVector3 n = Vec3Cross(b - a, c - a);
    // The last term makes point a score 0. Points (0,0,5), (1,0,5) and (0,1,5) give the plane
    // (0,0,1,-5), where a point at z 7 scores 2.
    return {n.x, n.y, n.z, -Vec3Dot(n, a)};
}

bool CPPerspectiveCamera::IsBoxVisible(const SPVector3& corner1, const SPVector3& corner2) const
{
    const float xs[2] = {corner1.x, corner2.x};
    const float ys[2] = {corner1.y, corner2.y};
    const float zs[2] = {corner1.z, corner2.z};
    for (const SPPlane& plane : m_planes) {
        bool passed = false;
        for (int corner = 0; corner < 8 && !passed; ++corner) {
            // The index bits choose the coordinates, so the two corners may come in either order:
            // 5 takes the second x, first y and second z.
            const SPVector3 p(xs[corner & 1], ys[(corner >> 1) & 1], zs[corner >> 2]);
            passed = PlaneDotCoord(plane, p) > 0;
        }
        if (!passed)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CPCamera
// ---------------------------------------------------------------------------------------------
CPCamera::CPCamera() : m_camera(MakeManaged<CPPerspectiveCamera>())
{
    m_camera->SetFieldOfView(1.0471976f);
    m_camera->SetClipDistances(1.0f, 500.0f);
    m_camera->SetUp({0, 1, 0});
    g_CurrentCamera = m_camera.Get();
}

void CPCamera::Update()
{
    if (!m_changed && m_angle == m_targetAngle)
        return;
    const float dt = std::fmin(CPGlobalTimer::DeltaTime, kMaxFollowStep);
    AdvanceAngle(dt);
    m_turnSpeed *= 1 - 5.7f * dt;
    m_zoom += (m_zoomTarget - m_zoom) * dt * 5;

    m_camera->SetLookAt(m_lookAt);
    // Pitch first, then heading. At heading 0 a reach of 10 puts the eye at (-6.4, 0, 7.7) from
    // the look-at point.
    const SPMatrix m = MatrixMultiply(MatrixRotationY(kFollowPitch), MatrixRotationZ(m_angle));
    const float reach = m_distance - 30 * m_zoom;
    m_camera->SetEye(Vec3TransformCoord({0, 0, reach}, m) + m_lookAt);
    m_camera->SetUp(Vec3TransformNormal({1, 0, 0}, m));
    m_camera->Update();
}

// Turns by the turn speed and wraps into [0, 2 pi]; 2 pi itself stays.
void CPCamera::AdvanceAngle(float dt)
{
    m_angle += dt * m_turnSpeed;
    // Must precede the loops: infinity minus 2 pi is still infinity.
    if (!std::isfinite(m_angle))
        m_angle = 0;
    // At 1e9 a float is too coarse for subtracting 2 pi to change it, and the loop would never
    // end. fmod keeps the sign, so the last loop is still needed.
    if (std::fabs(m_angle) > kLargeAngle)
        m_angle = std::fmod(m_angle, kTwoPi);
    while (m_angle > kTwoPi)
        m_angle -= kTwoPi;
    while (m_angle < 0)
        m_angle += kTwoPi;
}

void CPCamera::AttachToLayer(int order)
{
    // Hands over the very object that Update moves, not a copy.
    if (CPRender::Instance)
        CPRender::Instance->SetLayerCamera(order, CPPtr<CPBaseCamera>(m_camera));
}
