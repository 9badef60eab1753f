// Plays a MusicScore into blocks of samples: a step sequencer walks the
// song order in tempo and starts notes on a fixed pool of voices
// (MusicVoice), mixed with a feedback echo and a soft limiter. Everything
// is allocated when the synthesiser is made; rendering allocates nothing,
// and neither memory nor the cost of starting grows with a song's length.
#pragma once

#include <array>
#include <vector>

#include "engine/audio/MusicScore.h"
#include "engine/audio/MusicVoice.h"

namespace eng {

class MusicSynth {
   public:
    static constexpr int kRate = 44100;            // Hz, mono
    static constexpr int kVoices = 48;             // notes sounding at once; the oldest gives way
    static constexpr int kMaxTracks = 12;          // instruments a score may use
    static constexpr float kMaxEchoSeconds = 1.0f; // longest echo delay
    static constexpr int kChunk = 256;             // samples mixed at a time

    MusicSynth();

    // Starts `score` from its beginning (nullptr: silence).
    void start(MusicScoreRef score);
    // Silence at once; forgets the score.
    void stop();
    // Fills `out` with the next `frames` samples (-1..1).
    void render(float* out, int frames);

    const MusicScore* score() const { return score_.get(); }
    // A score is set and has not reached the end of a once-only order.
    bool sequencing() const { return score_ && !ended_; }
    // A once-only score has ended and its last notes have died away.
    bool finished() const;
    int orderIndex() const { return order_; }
    long stepsPlayed() const { return steps_; }
    int activeVoices() const;
    // Bytes this synthesiser holds (its voices, mix buffers and echo line).
    size_t memoryBytes() const;

   private:
    void runStep();
    double stepSamples() const;
    void trigger(int track, const MusicCell& cell, int transpose);
    MusicVoice& freeVoice();
    void mixChunk(float* out, int n);

    MusicScoreRef score_;
    std::array<MusicVoice, kVoices> voices_{};
    std::array<int, kMaxTracks> monoVoice_{};  // the voice of each one-note track, -1 none
    std::array<float, kChunk> wet_{};
    std::vector<float> echo_;  // the echo line, kMaxEchoSeconds long
    size_t echoPos_ = 0;
    float echoDamp_ = 0;       // low-pass state in the echo's feedback
    int order_ = 0;            // index into the score's order
    int stepInSection_ = 0;
    long steps_ = 0;           // steps played since start
    double untilStep_ = 0;     // samples until the next step
    bool ended_ = false;
    uint32_t serial_ = 0;
};

}  // namespace eng
