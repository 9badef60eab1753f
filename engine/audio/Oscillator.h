// Band-limited oscillator pieces shared by the sound synthesisers: the
// polyBLEP correction that takes the aliasing out of a waveform's jumps, and
// a table sine and a seeded noise source for voices that need many sines per sample.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace eng {

// A small deterministic noise source (xorshift), -1..1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// The correction at a jump of a waveform at phase 0 (phase and step in cycles).
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1);
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return static_cast<float>(t * t + t + t + 1);
    }
    return 0;
}

// sin(2 pi phase) for phase in [0, 1), from a 4096-entry table with linear
// interpolation (error below 3e-7).
inline float tableSine(double phase) {
    static constexpr int kSize = 4096;
    static const std::array<float, kSize + 1> table = [] {
        std::array<float, kSize + 1> t{};
        for (int i = 0; i <= kSize; ++i) t[static_cast<size_t>(i)] = static_cast<float>(std::sin(6.283185307179586 * i / kSize));
        return t;
    }();
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    const size_t k = static_cast<size_t>(i & (kSize - 1));
    return table[k] + (table[k + 1] - table[k]) * f;
}

}  // namespace eng
