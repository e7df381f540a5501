// CPObjUpdater: a task that calls a member function of another object every frame. It holds no
// reference to that object; the owner stops the task before it goes away.
#pragma once

#include <functional>

#include "Core/Task.h"

class CPObjUpdater : public CPTask {
public:
    // Calls `member` on `target` at every update; Kind answers `kind`.
    template <class Target>
    CPObjUpdater(Target* target, void (Target::*member)(), int kind = 0)
        : m_kind(kind), m_update([target, member] { (target->*member)(); })
    {
    }

    MANAGED_CLASS(CPObjUpdater, "CPObjUpdater")
    void Update() override { m_update(); }
    int Kind() const override { return m_kind; }

private:
    int m_kind = 0;
    std::function<void()> m_update;
};
