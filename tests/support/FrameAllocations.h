// Counts heap allocations while a scope is open, to check that per-frame
// paths reuse their storage. Exactly one source file of a program defines
// FRAME_ALLOCATIONS_OPERATORS before including this header: it replaces the
// program's global operator new and delete (every form, so each release
// matches its allocation; GL drivers' C++ code allocates through them too).
// Address-sanitizer builds keep their own allocator: kCounting is false there
// and counting tests skip.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace frame_alloc {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCounting = false;
#else
inline constexpr bool kCounting = true;
#endif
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

#if defined(FRAME_ALLOCATIONS_OPERATORS) && !defined(__SANITIZE_ADDRESS__)
// GCC pairs the free() below with the replaced operator new once it inlines
// both and warns, although malloc is what that operator calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (frame_alloc::counting.load(std::memory_order_relaxed)) frame_alloc::count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (frame_alloc::counting.load(std::memory_order_relaxed)) frame_alloc::count.fetch_add(1, std::memory_order_relaxed);
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
