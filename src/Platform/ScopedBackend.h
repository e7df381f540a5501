// ScopedBackend: a platform backend installed for the life of one object.
//
// Every platform piece (graphics, sound output, input, clock, shell) chooses its backend the same
// way: its interface class has static Current() and Install(ptr); Install puts a backend in,
// nullptr puts the real one back, and it returns the backend it replaced. The caller keeps an
// installed backend alive. A scope puts back whatever it replaced, so scopes nest.
//
//   Platform::ScriptedInput devices;
//   Platform::ScopedBackend<Platform::InputBackend> useDevices(&devices);
#pragma once

namespace Platform {

template <class Backend>
class ScopedBackend {
public:
    using Pointer = decltype(Backend::Install(nullptr));

    // Installs the backend (nullptr: the real one) until the scope ends.
    explicit ScopedBackend(Pointer backend) : m_replaced(Backend::Install(backend)) {}
    ~ScopedBackend() { Backend::Install(m_replaced); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    Pointer m_replaced;
};

}  // namespace Platform
