// CPDeviceListener: the base of every holder of device resources. Each listener is linked into
// one program-wide list, in construction order, for exactly its lifetime; the renderer tells the
// whole list that the device is lost before it resets the device, and that it was reset after a
// successful Reset. The list is intrusive (each listener is its own node), so it needs no storage
// of its own and is safe to use from listeners that are themselves static objects.
#pragma once

class CPDeviceListener {
public:
    // Releases the default-pool resources; may be called again without a reset in between.
    virtual void OnLostDevice() = 0;
    // Makes them again.
    virtual void OnResetDevice() = 0;
    // Leaves the list.
    virtual ~CPDeviceListener();

    // Joins the end of the list.
    CPDeviceListener();
    // A copy is a listener of its own, at the end of the list.
    CPDeviceListener(const CPDeviceListener&);
    // Assignment keeps each listener's own place in the list.
    CPDeviceListener& operator=(const CPDeviceListener&) { return *this; }

    // OnLostDevice of every listener, first registered first.
    static void NotifyLost();
    // OnResetDevice of every listener, in the same order.
    static void NotifyReset();

private:
    void Link();

    CPDeviceListener* m_previous = nullptr;
    CPDeviceListener* m_next = nullptr;

    static CPDeviceListener* s_first;
    static CPDeviceListener* s_last;
};
