// Counts heap allocations while a scope is open, to check that per-frame
// paths reuse their storage. One source file of each test program defines
// ALLOCATION_COUNTER_OPERATORS before including this header (and nothing
// else): it replaces the global operator new of that program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_count {
inline std::atomic<bool> counting{false};
inline std::atomic<long> count{0};

// Allocations made while alive.
class Scope {
public:
    Scope() {
        count = 0;
        counting = true;
    }
    ~Scope() { counting = false; }
    long allocations() const { return count.load(); }
};
}  // namespace alloc_count

#ifdef ALLOCATION_COUNTER_OPERATORS
void* operator new(std::size_t n) {
    if (alloc_count::counting) ++alloc_count::count;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
