// CPLocalSpace: a local frame of the z-up world, side, forward and up axes and an origin, on
// which the enemies' steering vehicles are built. Local x runs along the side axis, local y along
// the forward axis and local z along the up axis. The axes are used as they are: only the
// rebuild operations normalise, and only where they say so.
//
// The frame is right-handed. The reset frame's side (-1, 0, 0) is the quarter turn of its
// forward, the opposite of what ComputeSide gives for the same axes (forward x up = (1, 0, 0));
// a frame keeps the reset side until its axes are first rebuilt.
#pragma once

#include "Platform/Math.h"

class CPLocalSpace {
public:
    CPLocalSpace() { Reset(); }
    virtual ~CPLocalSpace() = default;

    virtual SPVector3 Side() const { return side; }
    virtual SPVector3 SetSide(float x, float y, float z) { return side.Set(x, y, z); }
    virtual SPVector3 Up() const { return up; }
    virtual SPVector3 SetUp(float x, float y, float z) { return up.Set(x, y, z); }
    virtual SPVector3 Forward() const { return forward; }
    virtual SPVector3 SetForward(float x, float y, float z) { return forward.Set(x, y, z); }
    virtual SPVector3 Position() const { return origin; }
    virtual SPVector3 SetPosition(float x, float y, float z) { return origin.Set(x, y, z); }
    virtual bool IsRightHanded() const { return true; }
    // Forward (0, 1, 0), side its quarter turn (-1, 0, 0), up (0, 0, 1), origin zero.
    virtual void Reset();

    // (d.side, d.forward, d.up).
    virtual SPVector3 ToLocalDirection(const SPVector3& direction) const;
    virtual SPVector3 ToLocalPosition(const SPVector3& point) const;
    virtual SPVector3 ToWorldPosition(const SPVector3& local) const;
    // l.x side + l.y forward + l.z up.
    virtual SPVector3 ToWorldDirection(const SPVector3& local) const;

    // Side = forward x up (up x forward when left-handed), made unit length; a zero side stays zero.
    virtual void ComputeSide();
    // Forward as given, then the side, then up = side x forward (not normalised).
    virtual void RebuildBasisUnit(const SPVector3& newForward);
    // Up as given, then RebuildBasis.
    virtual void RebuildBasisWithUp(const SPVector3& newForward, const SPVector3& newUp);
    // The forward made unit length (a zero one as it is), then RebuildBasisUnit.
    virtual void RebuildBasis(const SPVector3& newForward);
    // (-y, x, z) in a right-handed frame, (y, x, z) otherwise.
    virtual SPVector3 LocalRotateForwardToSide(const SPVector3& local) const;
    virtual SPVector3 GlobalRotateForwardToSide(const SPVector3& world) const;

    SPVector3 side;
    SPVector3 up;
    SPVector3 forward;
    SPVector3 origin;
};

// The angle about z that turns `from` onto `to` (both flat and of unit length): 0 for nearly
// perpendicular vectors, as the enemies' heading rule has it, negative clockwise seen from above.
float SignedFlatAngle(const SPVector3& from, const SPVector3& to);
