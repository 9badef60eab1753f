// One sounding note of the music synthesiser: a pitched voice (oscillators,
// sub-octave, resonant low-pass, envelope, vibrato, glide) or a drum hit
// (swept sine and filtered noise). Plain data with render functions; no
// allocation, no state outside the voice.
#pragma once

#include <cstdint>

#include "engine/audio/MusicScore.h"

namespace eng {

struct MusicVoice {
    enum class Stage : uint8_t { Off, Attack, Decay, Sustain, Release };

    Stage stage = Stage::Off;
    int track = -1;         // instrument index in the score
    uint32_t serial = 0;    // start order, the oldest gives way when all are busy
    float velocity = 1;     // 0..1
    long holdSamples = 0;   // samples until the note is let go
    const ToneSpec* tone = nullptr;
    const DrumSpec* drum = nullptr;

    // Pitched voice.
    float freq = 440, targetFreq = 440;  // Hz now and after the glide
    double phase1 = 0, phase2 = 0, phaseSub = 0;
    float vibPhase = 0;
    float level = 0;        // envelope 0..1
    float attackStep = 0, decayCoef = 0, releaseCoef = 0, glideCoef = 0;
    float filterEnvLevel = 0, filterEnvCoef = 0;
    float low = 0, band = 0;  // filter state

    // Drum hit.
    float sweepLevel = 1, sweepCoef = 0, toneLevel = 0, toneCoef = 0, noiseLevel = 0, noiseCoef = 0;
    float hp = 0, lp = 0;
    uint32_t noise = 0x12345678u;

    bool active() const { return stage != Stage::Off; }

    // Starts a note (MIDI number) held for `holdSamples`; glides from the
    // voice's current pitch when `legato`.
    void startTone(const ToneSpec& spec, int note, float vel, long hold, int rate, bool legato);
    void startDrum(const DrumSpec& spec, float vel, int rate);
    void releaseNow();  // lets go at once (the release still sounds)

    // Adds `n` samples times `gain` into `out` (and times `send` into
    // `echo` when given); the voice turns Off when it has died away.
    void render(float* out, float* echo, int n, float gain, float send, int rate);

   private:
    void renderTone(float* out, float* echo, int n, float gain, float send, int rate);
    void renderDrum(float* out, float* echo, int n, float gain, float send, int rate);
};

// MIDI note to Hz (A4 = 69 = 440 Hz).
float noteHz(float note);

}  // namespace eng
