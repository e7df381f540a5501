/*
 * Keeps a doubly linked list threaded through the listeners themselves: constructors append at the
 * tail, the destructor unlinks without a search, and both notifiers walk from head to tail calling
 * a virtual hook.
 */
#include "Render/DeviceListener.h"

// Constant initialization sets both ends before dynamic static constructors run, so a static
// listener can link itself at once.
constinit CPDeviceListener* CPDeviceListener::s_first = nullptr;
constinit CPDeviceListener* CPDeviceListener::s_last = nullptr;

CPDeviceListener::CPDeviceListener() { Link(); }

CPDeviceListener::CPDeviceListener(const CPDeviceListener&) { Link(); }

CPDeviceListener::~CPDeviceListener()
{
    (m_previous ? m_previous->m_next : s_first) = m_next;
    (m_next ? m_next->m_previous : s_last) = m_previous;
}

void CPDeviceListener::Link()
{
    m_previous = s_last;
    (s_last ? s_last->m_next : s_first) = this;
    s_last = this;
}

void CPDeviceListener::NotifyLost()
{
    // The successor is read before the call, so a listener may destroy itself in its hook.
    for (CPDeviceListener* listener = s_first; listener != nullptr;) {
        CPDeviceListener* next = listener->m_next;
        listener->OnLostDevice();
        listener = next;
    }
}

void CPDeviceListener::NotifyReset()
{
    for (CPDeviceListener* listener = s_first; listener != nullptr;) {
        CPDeviceListener* next = listener->m_next;
        listener->OnResetDevice();
        listener = next;
    }
}
