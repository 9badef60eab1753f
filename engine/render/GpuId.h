// A process-wide unique number for a GPU-backed resource (mesh, texture).
// The renderer caches its GPU copies by this number, so a freed resource whose
// address gets reused is never mistaken for the old one. Copies get a fresh id.
#pragma once

#include <atomic>
#include <cstdint>

namespace eng {

class GpuId {
public:
    GpuId() : value_(next()) {}
    GpuId(const GpuId&) : value_(next()) {}
    GpuId& operator=(const GpuId&) {
        value_ = next();
        return *this;
    }
    uint64_t value() const { return value_; }

private:
    static uint64_t next() {
        static std::atomic<uint64_t> counter{1};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t value_;
};

}  // namespace eng
