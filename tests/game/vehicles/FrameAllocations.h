// Counts heap allocations while a scope is open, to check that the game's
// per-frame paths reuse their storage. Exactly one source file of a test
// program defines FRAME_ALLOCATIONS_OPERATORS before including this header:
// it replaces the program's global operator new and delete (all four forms,
// so every allocation is seen and every release matches its allocation).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace frame_alloc {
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
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    long allocations() const { return count.load(); }
};
}  // namespace frame_alloc

#ifdef FRAME_ALLOCATIONS_OPERATORS
// GCC pairs the free() below with the replaced operator new once it inlines
// both and warns, although malloc is what that operator calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (frame_alloc::counting) ++frame_alloc::count;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
