// A perspective camera for tests and benchmarks: from an eye towards a point with an up vector,
// a field of view of 1 radian and clip distances 1 and `farClip`, its matrices built.
#pragma once

#include "Core/ManagedObject.h"
#include "Render/Camera.h"

inline CPPtr<CPPerspectiveCamera> LookingCamera(const SPVector3& eye, const SPVector3& lookAt, const SPVector3& up,
                                                float farClip)
{
    CPPtr<CPPerspectiveCamera> camera = MakeManaged<CPPerspectiveCamera>();
    camera->SetEye(eye);
    camera->SetLookAt(lookAt);
    camera->SetUp(up);
    camera->SetFieldOfView(1.0f);
    camera->SetClipDistances(1, farClip);
    camera->Update();
    return camera;
}
