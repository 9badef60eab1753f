// Uniform random numbers. Unseeded (from the clock) unless seeded, so a --seed
// run is reproducible.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    Random();  // seeded from std::random_device
    explicit Random(uint64_t seed) { seed_(seed); }
    void seed(uint64_t s) { seed_(s); }

    // Uniform integer in [min, max) -- the upper bound is excluded. When
    // max <= min the result is min.
    int range(int min, int max);
    // Uniform float in [min, max].
    float range(float min, float max);

private:
    void seed_(uint64_t s) { engine_.seed(s); }
    std::mt19937_64 engine_;
};

}  // namespace eng
