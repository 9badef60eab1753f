// Sounds made from numbers, so the game has real sounds without recorded
// assets: tones, clicks, noise bursts, a bell-like ting, jingles and
// seamless combustion-engine loops. Every clip is mono float PCM; noise is
// seeded, so the same call always gives the same clip.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace eng {

enum class Waveform { Sine, Square, Saw };

// Linear attack from silence and linear decay to silence at the end.
struct Envelope {
    float attack = 0.005f;  // s, default 0.005
    float decay = 0.05f;    // s at the end, default 0.05
};

// The colour of an engine loop.
struct EngineTimbre {
    int harmonics = 12;       // overtones of the firing frequency, 1..32, default 12
    float brightness = 0.5f;  // 0 (dull, 1/h² roll-off) .. 1 (bright, 1/h), default 0.5
    float noise = 0.08f;      // 0..1 share of combustion noise, default 0.08
    float rumble = 0.3f;      // 0..1 how sharply each firing stands out, default 0.3
    // Quarter turns added to every harmonic's phase, default 0. Loops that
    // differ by one turn are uncorrelated, so an equal-power crossfade
    // between them keeps the loudness even.
    int phaseTurn = 0;
};

class ClipSynth {
   public:
    static constexpr int kRate = 44100;             // Hz, rate of every synthesised clip
    static constexpr float kEngineLoopRms = 0.25f;  // RMS level of every engine loop

    // A tone of `freq` Hz (band-limited square and saw) at `amplitude` 0..1.
    static ClipRef tone(float freq, float seconds, Waveform wave = Waveform::Sine, Envelope env = {},
                        float amplitude = 0.7f, std::string name = "tone");
    // A short bright tick (button press).
    static ClipRef click(float seconds = 0.015f, float amplitude = 0.8f);
    // Noise through a one-pole low-pass at `cutoffHz`, fading out over its length.
    static ClipRef noiseBurst(float seconds, float cutoffHz = 4000, float amplitude = 0.6f,
                              uint32_t seed = 1);
    // A bell-like ting: `freq` and an inharmonic upper partial, fast decay.
    static ClipRef ting(float freq = 1760, float seconds = 0.6f, float amplitude = 0.6f);
    // A rising swoosh from f0 to f1 Hz with a touch of air (menu slide).
    static ClipRef sweep(float f0, float f1, float seconds, float amplitude = 0.5f);
    // A soft low thump (menu tap).
    static ClipRef thump(float freq = 110, float seconds = 0.12f, float amplitude = 0.8f);
    // Two quick bright notes (coin pick-up).
    static ClipRef coin(float amplitude = 0.5f);
    // A rising four-note celebration arpeggio with a held top note.
    static ClipRef jingle(float amplitude = 0.5f);

    // A looping clip of a combustion engine firing at `firingHz`: harmonics of
    // the firing frequency, a per-firing pulse and a little periodic noise.
    // The clip holds a whole number of firing cycles in a whole number of
    // samples (about `seconds` long), so it loops without a seam; the true
    // firing frequency may differ from the asked one by a tiny fraction.
    static ClipRef engineLoop(float firingHz, EngineTimbre timbre = {}, float seconds = 1.0f,
                              std::string name = "engine");
    // Firing frequency in Hz of a four-stroke engine: rpm / 60 × cylinders / 2.
    static float firingFrequency(float rpm, int cylinders = 4);
    // The exact loop length in samples engineLoop() uses for these arguments.
    static int engineLoopFrames(float firingHz, float seconds, int* cycles = nullptr);
};

}  // namespace eng
