// Replaces the global allocation functions of a benchmark program with ones that count every
// allocation, so a warm frame can be shown to allocate nothing. Include it in exactly one source
// file of the program.
#pragma once

#include <cstdlib>
#include <new>

namespace counting_allocator {
inline long g_allocations = 0;

inline void* Allocate(std::size_t size)
{
    ++g_allocations;
    return std::malloc(size != 0 ? size : 1);
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++g_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded != 0 ? rounded : align);
}
}  // namespace counting_allocator

// Allocations made so far by the program.
inline long CountedAllocations() { return counting_allocator::g_allocations; }

// GCC cannot see that every replaced operator new below gets its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (void* memory = counting_allocator::Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counting_allocator::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counting_allocator::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = counting_allocator::AllocateAligned(size, alignment))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
