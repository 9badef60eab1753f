#include "engine/core/Random.h"

namespace eng {

Random::Random() {
    std::random_device rd;
    seed_((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Plain modulo reduction over 64 bits: bias is far below anything a game notices,
    // and unlike std::uniform_int_distribution the sequence is the same on every libc.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(engine_() % span));
}

float Random::range(float min, float max) {
    double u = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(min + (max - min) * u);
}

}  // namespace eng
