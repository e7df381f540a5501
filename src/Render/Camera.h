// Cameras: the view and projection matrices that render layers draw with.
//
// CPBaseCamera is a bare pair of matrices (the renderer's 2D screen camera is one).
// CPPerspectiveCamera builds them from an eye, a look-at point, an up vector, a vertical field of
// view and clip distances, and keeps its six frustum planes for visibility tests. CPCamera is the
// level's follow camera: it owns a perspective camera and places its eye behind and above the
// look-at point from a heading and a distance. The world is z-up; matrices are in the D3DX layout.
#pragma once

#include <array>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

// ---------------------------------------------------------------------------------------------
// CPBaseCamera
// ---------------------------------------------------------------------------------------------
class CPBaseCamera : public CPManagedObject {
public:
    MANAGED_CLASS(CPBaseCamera, "CPBaseCamera")

    // Copies the matrix into the view matrix.
    void SetView(const SPMatrix& view) { m_view = view; }

    const SPMatrix& View() const { return m_view; }
    const SPMatrix& Projection() const { return m_projection; }

protected:
    SPMatrix m_view = MatrixIdentity();
    SPMatrix m_projection = MatrixIdentity();
};

// ---------------------------------------------------------------------------------------------
// CPPerspectiveCamera
// ---------------------------------------------------------------------------------------------
class CPPerspectiveCamera : public CPBaseCamera {
public:
    MANAGED_CLASS(CPPerspectiveCamera, "CPPerspectiveCamera")

    enum Plane { Near, Far, Left, Right, Top, Bottom, PlaneCount };

    // A camera of zero vectors and distances; the owner sets them before the first Update.
    CPPerspectiveCamera() = default;

    // Each setter raises the dirty flag of the matrix it changes.
    void SetEye(const SPVector3& eye) { m_eye = eye; m_viewDirty = true; }
    void SetLookAt(const SPVector3& lookAt) { m_lookAt = lookAt; m_viewDirty = true; }
    void SetUp(const SPVector3& up) { m_up = up; m_viewDirty = true; }
    void SetFieldOfView(float radians) { m_fieldOfView = radians; m_projectionDirty = true; }
    void SetClipDistances(float nearClip, float farClip)
    {
        m_near = nearClip;
        m_far = farClip;
        m_projectionDirty = true;
    }

    // Rebuilds what is dirty, then the products, inverses and planes. With nothing dirty nothing
    // changes, not even when the screen size did: the aspect is read only with the projection.
    void Update();

    // True unless the axis-aligned box between the two corners lies wholly on the outer side of
    // one frustum plane. Conservative: a box beside a corner of the frustum may pass.
    bool IsBoxVisible(const SPVector3& corner1, const SPVector3& corner2) const;

    // The plane through three points, its normal (b - a) x (c - a), not normalised.
    static SPPlane MakePlane(const SPVector3& a, const SPVector3& b, const SPVector3& c);

    const SPVector3& Eye() const { return m_eye; }
    const SPVector3& LookAt() const { return m_lookAt; }
    const SPVector3& Up() const { return m_up; }
    float FieldOfView() const { return m_fieldOfView; }
    bool IsProjectionDirty() const { return m_projectionDirty; }
    const SPPlane& FrustumPlane(Plane plane) const { return m_planes[plane]; }
    const SPMatrix& ViewProjection() const { return m_viewProjection; }
    const SPMatrix& InverseView() const { return m_inverseView; }
    const SPMatrix& InverseViewProjection() const { return m_inverseViewProjection; }

protected:
    // Lets g_CurrentCamera go when it names this camera.
    ~CPPerspectiveCamera() override;

private:
    void RebuildPlanes();

    std::array<SPPlane, PlaneCount> m_planes{};
    SPVector3 m_lookAt;
    SPVector3 m_eye;
    SPVector3 m_up;
    float m_fieldOfView = 0;
    float m_near = 0;
    float m_far = 0;
    bool m_projectionDirty = false;
    bool m_viewDirty = false;
    SPMatrix m_viewProjection = MatrixIdentity();
    SPMatrix m_inverseView = MatrixIdentity();
    SPMatrix m_inverseViewProjection = MatrixIdentity();
};

// The perspective camera of the latest follow camera, which sprites and particles face. It holds
// no reference and is cleared when that camera is destroyed: read it only when it is not null.
extern CPPerspectiveCamera* g_CurrentCamera;

// ---------------------------------------------------------------------------------------------
// CPCamera
// ---------------------------------------------------------------------------------------------
class CPCamera : public CPManagedObject {
public:
    MANAGED_CLASS(CPCamera, "CPCamera")

    // A camera with a 60 degree field of view, clip distances 1 and 500 and up (0, 1, 0); it
    // becomes g_CurrentCamera.
    CPCamera();

    // The follow step: turns, eases the zoom and places the eye from the heading and distance.
    // Nothing happens while nothing changed and the heading equals the target heading.
    void Update();

    // Hands the perspective camera to a render layer.
    void AttachToLayer(int order);

    // The owned perspective camera, with a reference.
    CPPtr<CPPerspectiveCamera> GetCamera() const { return m_camera; }

    // Every setter raises the changed flag.
    void SetDistance(float distance) { m_distance = distance; m_changed = true; }
    void SetAngle(float angle) { m_angle = angle; m_changed = true; }
    void SetZoomTarget(float zoom) { m_zoomTarget = zoom; m_changed = true; }
    void SetLookAt(const SPVector3& point) { m_lookAt = point; m_changed = true; }

    float Angle() const { return m_angle; }
    float Zoom() const { return m_zoom; }
    bool IsChanged() const { return m_changed; }
    const SPVector3& LookAt() const { return m_lookAt; }

private:
    void AdvanceAngle(float dt);

    float m_distance = 0;
    float m_angle = -kPi / 2;
    float m_targetAngle = 0;
    float m_turnSpeed = 0;
    float m_zoomTarget = 0;
    float m_zoom = 0;
    bool m_changed = true;
    SPVector3 m_lookAt;
    CPPtr<CPPerspectiveCamera> m_camera;
};
