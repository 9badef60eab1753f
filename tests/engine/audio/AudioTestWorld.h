// Test helpers: a World whose AudioSystem runs on a NullAudioDevice, and a
// few signal measurements.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/scene/World.h"

namespace audiotest {

struct AudioWorld {
    eng::World world;
    eng::NullAudioDevice* device = nullptr;
    eng::AudioSystem& audio = makeSystem();

    eng::AudioSystem& makeSystem() {
        auto dev = std::make_unique<eng::NullAudioDevice>();
        device = dev.get();
        return world.emplaceSystem<eng::AudioSystem>(std::move(dev));
    }
    // Runs frames of `dt` seconds until `seconds` have passed.
    void run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) world.step(dt);
    }
};

// Mean frequency from upward zero crossings (good for clean tones).
inline float zeroCrossingHz(const std::vector<float>& s, int rate, size_t from = 0, size_t to = 0) {
    if (to == 0 || to > s.size()) to = s.size();
    int first = -1, last = -1, count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    if (count < 2) return 0;
    return static_cast<float>(count - 1) * rate / static_cast<float>(last - first);
}

// Normalised autocorrelation of s[from, from+window) at `lag`.
inline double autocorrelation(const std::vector<float>& s, size_t from, size_t window, size_t lag) {
    double num = 0, a = 0, b = 0;
    for (size_t i = from; i < from + window && i + lag < s.size(); ++i) {
        num += double(s[i]) * s[i + lag];
        a += double(s[i]) * s[i];
        b += double(s[i + lag]) * s[i + lag];
    }
    return a > 0 && b > 0 ? num / std::sqrt(a * b) : 0;
}

// The lag in minLag..maxLag with the highest autocorrelation: the period in samples.
inline size_t bestPeriod(const std::vector<float>& s, size_t from, size_t window, size_t minLag,
                         size_t maxLag) {
    size_t best = minLag;
    double bestR = -2;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double r = autocorrelation(s, from, window, lag);
        if (r > bestR) {
            bestR = r;
            best = lag;
        }
    }
    return best;
}

inline float rms(const std::vector<float>& s, size_t from = 0, size_t to = 0) {
    if (to == 0 || to > s.size()) to = s.size();
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / double(to - from)));
}

}  // namespace audiotest
