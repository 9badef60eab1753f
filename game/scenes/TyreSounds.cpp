#include "game/scenes/TyreSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/ClipSynth.h"

namespace td {

namespace {
constexpr int kRate = eng::ClipSynth::kRate;
}  // namespace

eng::ClipRef TyreSounds::squealLoop(float pitchHz) {
    const int frames = kRate;  // one second: every whole-hertz partial ends where it began
    std::vector<float> pcm(static_cast<size_t>(frames));
    const float f0 = std::round(std::isfinite(pitchHz) ? std::clamp(pitchHz, 20.0f, 5000.0f) : 1000.0f);
    // A rubbery chord that wavers a little, over a hiss.
    const float partials[][2] = {{f0, 0.5f}, {std::round(f0 * 1.07f), 0.3f}, {std::round(f0 * 1.5f), 0.18f},
                                 {std::round(f0 * 2.02f), 0.1f}};
    // Every frequency here is a whole number of hertz and the loop one second
    // long, so each sine is one table of a second read at its own stride.
    std::vector<float> sine(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        sine[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * 3.141592653589793 * i / frames));
    // Read positions, stepped by each sine's frequency: the two waver rates, then the partials.
    const int strides[6] = {7, 13, static_cast<int>(partials[0][0]), static_cast<int>(partials[1][0]),
                            static_cast<int>(partials[2][0]), static_cast<int>(partials[3][0])};
    int at[6] = {};
    auto step = [&](int k) {
        const float v = sine[static_cast<size_t>(at[k])];
        at[k] += strides[k];
        if (at[k] >= frames) at[k] -= frames;
        return v;
    };
    // Low-passed noise, one fade longer than the loop; the extra stretch is
    // blended into the start so the hiss runs on through the loop point.
    const int fade = kRate / 20;
    std::vector<float> hiss(static_cast<size_t>(frames + fade));
    uint32_t seed = 0x1234567u;
    float lp = 0;
    for (float& h : hiss) {
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        lp += 0.35f * (white - lp);
        h = lp;
    }
    for (int i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / fade;
        float& head = hiss[static_cast<size_t>(i)];
        head = head * k + hiss[static_cast<size_t>(frames + i)] * (1 - k);
    }
    for (int i = 0; i < frames; ++i) {
        const float waver = 1 + 0.25f * step(0) + 0.1f * step(1);
        float v = 0;
        for (int k = 0; k < 4; ++k) v += partials[k][1] * step(k + 2);
        const size_t s = static_cast<size_t>(i);
        pcm[s] = 0.45f * (v * waver * 0.6f + hiss[s] * 0.5f);
    }
    return eng::AudioClip::fromFloat("tyre squeal", 1, kRate, std::move(pcm));
}

eng::ClipRef TyreSounds::impact() { return eng::ClipSynth::thump(70, 0.18f, 0.8f); }

}  // namespace td
