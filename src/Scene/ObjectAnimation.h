// CPObjectAnimation: a task that animates the parts of one game object (the renderer's keyframed
// part animations derive from it). The object starts it when activated, stops it when
// deactivated and copies it for its clones.
#pragma once

#include "Core/Task.h"

class CPGameObject;

class CPObjectAnimation : public CPTask {
public:
    // A copy of this animation bound to `owner`.
    virtual CPPtr<CPObjectAnimation> CopyFor(CPGameObject& owner) const = 0;
    bool IsLooping() const { return m_looping; }
    void SetLooping(bool looping) { m_looping = looping; }

private:
    bool m_looping = false;
};
