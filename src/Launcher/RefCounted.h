// CPRefCounted: an object that lives as long as someone holds it. The creator holds the first
// reference (the count starts at 1); the last Release deletes the object.
#pragma once

class CPRefCounted {
public:
    CPRefCounted() = default;
    CPRefCounted(const CPRefCounted&) = delete;
    CPRefCounted& operator=(const CPRefCounted&) = delete;

    // Adds a reference; returns the count before it.
    int AddRef() { return m_count++; }
    // Gives a reference back, deleting the object with the last one; returns the count left.
    int Release();

protected:
    virtual ~CPRefCounted() = default;

private:
    int m_count = 1;
};
