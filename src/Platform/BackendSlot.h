// Platform-internal: where a platform piece keeps its backend choice, for the static Current()
// and Install() of its interface (see ScopedBackend.h). The real backend lives in the slot and is
// in use until another is installed; the slot is constant-initialised, so it is ready before any
// static constructor asks for it.
#pragma once

#include <utility>

namespace Platform {

template <class Backend, class Real>
class BackendSlot {
public:
    constexpr BackendSlot() = default;

    Backend& Current() { return m_installed ? *m_installed : m_real; }
    // Installs a backend (nullptr: the real one); returns the one it replaced (nullptr: the real one).
    Backend* Install(Backend* backend) { return std::exchange(m_installed, backend); }

private:
    Real m_real;
    Backend* m_installed = nullptr;
};

}  // namespace Platform
