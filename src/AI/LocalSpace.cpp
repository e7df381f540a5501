/*
 * Keeps a position with side, forward and up axes, and converts points and directions between that
 * frame and the world. The conversions rely on unit axes at right angles, which the rebuild
 * methods restore from a new forward direction and the current up.
 */
#include "AI/LocalSpace.h"

#include <cmath>

#include "Core/Utilities.h"

void CPLocalSpace::Reset()
{
    SetForward(0, 1, 0);
    const SPVector3 quarterTurn = LocalRotateForwardToSide(Forward());
    SetSide(quarterTurn.x, quarterTurn.y, quarterTurn.z);
    SetUp(0, 0, 1);
    SetPosition(0, 0, 0);
}

SPVector3 CPLocalSpace::ToLocalDirection(const SPVector3& direction) const
{
    // Local x runs along the side, y along forward and z along up, so a point 3 ahead becomes (0,
    // 3, 0).
    return {direction.Dot(Side()), direction.Dot(Forward()), direction.Dot(Up())};
}

SPVector3 CPLocalSpace::ToLocalPosition(const SPVector3& point) const { return ToLocalDirection(point - Position()); }

SPVector3 CPLocalSpace::ToWorldPosition(const SPVector3& local) const { return ToWorldDirection(local) + Position(); }

SPVector3 CPLocalSpace::ToWorldDirection(const SPVector3& local) const
{
    return Side() * local.x + Forward() * local.y + Up() * local.z;
}

void CPLocalSpace::ComputeSide()
{
    SPVector3 s = IsRightHanded() ? Vec3Cross(Forward(), Up()) : Vec3Cross(Up(), Forward());
    const float length = s.Length();
    // With forward parallel to up the cross product is zero; it is kept as it is, avoiding a
    // division by zero.
    if (length > 0.0f)
        s = s / length;
    SetSide(s.x, s.y, s.z);
}

void CPLocalSpace::RebuildBasisUnit(const SPVector3& newForward)
{
    // The new forward must already be of unit length. It is kept exactly, while the old up only
    // serves to find the side and is then replaced by one perpendicular to both.
    SetForward(newForward.x, newForward.y, newForward.z);
    ComputeSide();
    const SPVector3 u = IsRightHanded() ? Vec3Cross(Side(), Forward()) : Vec3Cross(Forward(), Side());
    SetUp(u.x, u.y, u.z);
}

void CPLocalSpace::RebuildBasisWithUp(const SPVector3& newForward, const SPVector3& newUp)
{
    // Up goes first, because the rebuild reads it.
    SetUp(newUp.x, newUp.y, newUp.z);
    RebuildBasis(newForward);
}

void CPLocalSpace::RebuildBasis(const SPVector3& newForward)
{
    const float length = newForward.Length();
    RebuildBasisUnit(length > 0.0f ? newForward / length : newForward);
}

SPVector3 CPLocalSpace::LocalRotateForwardToSide(const SPVector3& local) const
{
    return IsRightHanded() ? SPVector3{-local.y, local.x, local.z} : SPVector3{local.y, local.x, local.z};
}

SPVector3 CPLocalSpace::GlobalRotateForwardToSide(const SPVector3& world) const
{
    return ToWorldDirection(LocalRotateForwardToSide(ToLocalDirection(world)));
}

float SignedFlatAngle(const SPVector3& from, const SPVector3& to)
{
    // Both vectors must be flat and of unit length. From (1, 0, 0) to (0.6, 0.8, 0) the result is
    // about 0.93 radians, and the reverse gives -0.93.
    const float c = Vec3Dot(from, to);
    const float angle = std::abs(c) < 0.0001f ? 0.0f : SafeAcos(c);
    return Vec3Cross(from, to).z < 0.0f ? -angle : angle;
}
