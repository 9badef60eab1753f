#include "game/scenes/TyreSounds.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Math.h"

namespace td {

namespace {
constexpr int kRate = eng::ClipSynth::kRate;
constexpr float kTwoPi = 2 * eng::kPi;
}  // namespace

eng::ClipRef TyreSounds::squealLoop(float pitchHz) {
    const int frames = kRate;  // one second: every whole-hertz partial ends where it began
    std::vector<float> pcm(static_cast<size_t>(frames));
    const float f0 = std::round(pitchHz);
    // A rubbery chord that wavers a little, over a hiss.
    const float partials[][2] = {{f0, 0.5f}, {std::round(f0 * 1.07f), 0.3f}, {std::round(f0 * 1.5f), 0.18f},
                                 {std::round(f0 * 2.02f), 0.1f}};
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
        const float t = static_cast<float>(i) / kRate;
        const float waver = 1 + 0.25f * std::sin(kTwoPi * 7 * t) + 0.1f * std::sin(kTwoPi * 13 * t);
        float v = 0;
        for (const auto& p : partials) v += p[1] * std::sin(kTwoPi * p[0] * t);
        const size_t s = static_cast<size_t>(i);
        pcm[s] = 0.45f * (v * waver * 0.6f + hiss[s] * 0.5f);
    }
    return eng::AudioClip::fromFloat("tyre squeal", 1, kRate, std::move(pcm));
}

eng::ClipRef TyreSounds::impact() { return eng::ClipSynth::thump(70, 0.18f, 0.8f); }

}  // namespace td
