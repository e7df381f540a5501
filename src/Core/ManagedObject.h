// Managed objects: the reference-counted base of every engine object, and CPPtr, the pointer that
// holds a reference. An object whose count drops to zero is not deleted at once: it waits in the
// pending list until CollectGarbage runs after the main-loop iteration, and a new reference
// before then revives it. Managed objects live on the heap only and are never deleted directly.
#pragma once

#include <list>
#include <string>
#include <type_traits>
#include <utility>

class CPManagedObject {
public:
    CPManagedObject();
    CPManagedObject(const CPManagedObject&) = delete;
    CPManagedObject& operator=(const CPManagedObject&) = delete;

    // Adds a reference; revives a pending object.
    virtual void AddRef();
    // Drops a reference; at zero the object moves to the pending list. Never deletes.
    virtual void Release();
    // The size of the concrete object in bytes, for the leak report.
    virtual int ObjectSize() const = 0;
    // The class name, for the leak report; a few classes append an instance name.
    virtual std::string ClassName() const = 0;

    int RefCount() const { return m_count; }
    bool IsPending() const { return m_pending; }
    bool WasReleased() const { return m_released; }

    // Deletes every pending object, including those released by the destructors it runs.
    static void CollectGarbage();
    // Writes the report of pending objects and of the live objects per class to the log.
    static void DumpObjects();

    // Read-only views for the leak report and the tests.
    static const std::list<CPManagedObject*>& LiveList();
    static const std::list<CPManagedObject*>& PendingList();
    // Whether the pointer names an object that is alive (live or pending, not being deleted).
    static bool IsManaged(const CPManagedObject* object);

protected:
    // Only CollectGarbage deletes.
    virtual ~CPManagedObject();

private:
    std::list<CPManagedObject*>::iterator m_livePosition;
    bool m_pending = false;
    int m_count = 0;
    bool m_released = false;
    bool m_dying = false;
};

// Declares the two report slots of a managed class.
#define MANAGED_CLASS(ClassType, NameText)                                        \
    int ObjectSize() const override { return static_cast<int>(sizeof(ClassType)); } \
    std::string ClassName() const override { return NameText; }

// A reference-holding pointer to a managed object, possibly null.
template <class T>
class CPPtr {
public:
    CPPtr() = default;
    CPPtr(std::nullptr_t) {}
    CPPtr(T* object) : m_object(object) { Acquire(); }
    CPPtr(const CPPtr& other) : m_object(other.m_object) { Acquire(); }
    CPPtr(CPPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CPPtr(const CPPtr<U>& other) : m_object(other.Get()) { Acquire(); }
    ~CPPtr() { if (m_object) m_object->Release(); }

    CPPtr& operator=(const CPPtr& other) { AssignRaw(other.m_object); return *this; }
    CPPtr& operator=(CPPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    CPPtr& operator=(T* object) { AssignRaw(object); return *this; }
    CPPtr& operator=(std::nullptr_t) { AssignRaw(nullptr); return *this; }

    // Releases the old object first, then references the new one: safe for the same object even
    // when this pointer held its only reference, since the release only makes it pending.
    void AssignRaw(T* object)
    {
        if (m_object)
            m_object->Release();
        m_object = object;
        Acquire();
    }
    void Assign(const CPPtr& other) { AssignRaw(other.m_object); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    template <class U>
    bool operator==(const CPPtr<U>& other) const { return m_object == other.Get(); }
    bool operator==(const T* object) const { return m_object == object; }

private:
    void Acquire() { if (m_object) m_object->AddRef(); }
    T* m_object = nullptr;
};

// A CPPtr to a new managed object of type T.
template <class T, class... Args>
CPPtr<T> MakeManaged(Args&&... args)
{
    return CPPtr<T>(new T(std::forward<Args>(args)...));
}

// The object behind a pointer as another managed type, or an empty pointer.
template <class T, class U>
CPPtr<T> DynamicCast(const CPPtr<U>& pointer)
{
    return CPPtr<T>(dynamic_cast<T*>(pointer.Get()));
}
