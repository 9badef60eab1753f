/*
 * Turns a score into samples by alternating two jobs in render(): starting what is due on a step,
 * then mixing sound up to the next one. runStep() finds the cells due, trigger() puts their notes
 * on voices from the pool, and mixChunk() sums voices and echo. Voices keep pointers into the
 * score's instruments, so stop() clears them before it lets score_ go. Score indices are used
 * unchecked: the order must not be empty and patterns need at least one step.
 */
#include "engine/audio/MusicSynth.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kGap = 0.006f;        // s of silence before a note's end, so repeated notes stay apart
constexpr float kEchoDamping = 0.35f; // low-pass in the echo's feedback, 0..1 (1: none)

// A gentle saturator: about x for small x, smoothly to +-1 at +-3.
float softClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    const float x2 = x * x;
    // The slope reaches zero just at 3, so the clamp above adds no corner: 1 gives 0.78, 3 gives
    // 108 / 108 = 1.
    return x * (27 + x2) / (27 + 9 * x2);
}

}  // namespace

// The echo line gets its full 44100 samples here and keeps that size. monoVoice_ needs -1, since 0
// would name the first voice.
MusicSynth::MusicSynth() : echo_(static_cast<size_t>(kMaxEchoSeconds * kRate), 0.0f) { monoVoice_.fill(-1); }

void MusicSynth::start(MusicScoreRef score) {
    stop();
    score_ = std::move(score);
    if (!score_) return;
    if (static_cast<int>(score_->instruments().size()) > kMaxTracks) {
        score_.reset();  // the reader never lets this through; a hand-made score stays silent
        return;
    }
}

void MusicSynth::stop() {
    for (MusicVoice& v : voices_) v = MusicVoice{};
    monoVoice_.fill(-1);
    std::fill(echo_.begin(), echo_.end(), 0.0f);
    echoPos_ = 0;
    echoDamp_ = 0;
    score_.reset();
    order_ = stepInSection_ = 0;
    steps_ = 0;
    untilStep_ = 0;
    ended_ = false;
}

// ended_ is set as the last step begins, not when it is over, so the voices have to be counted as
// well.
bool MusicSynth::finished() const { return score_ && ended_ && activeVoices() == 0; }

int MusicSynth::activeVoices() const {
    int n = 0;
    for (const MusicVoice& v : voices_) n += v.active();
    return n;
}

size_t MusicSynth::memoryBytes() const { return sizeof(*this) + echo_.capacity() * sizeof(float); }

double MusicSynth::stepSamples() const {
    const double base = score_->secondsPerStep() * kRate;
    const double swing = score_->swing();
    return base * (steps_ % 2 == 0 ? 1 + swing : 1 - swing);
}

MusicVoice& MusicSynth::freeVoice() {
    MusicVoice* best = &voices_[0];
    for (MusicVoice& v : voices_) {
        if (!v.active()) return v;
        // Rather a fading note than a held one, rather an old one than a new one.
        const bool vFading = v.stage == MusicVoice::Stage::Release;
        const bool bFading = best->stage == MusicVoice::Stage::Release;
        if (vFading != bFading ? vFading : v.serial < best->serial) best = &v;
    }
    return *best;
}

void MusicSynth::trigger(int track, const MusicCell& cell, int transpose) {
    const MusicInstrument& in = score_->instruments()[static_cast<size_t>(track)];
    const float velocity = cell.velocity / 255.0f;
    if (in.drums) {
        for (int k = 0; k < cell.count; ++k) {
            MusicVoice& v = freeVoice();
            v.track = track;
            v.serial = ++serial_;
            v.startDrum(in.pieces[static_cast<size_t>(cell.notes[static_cast<size_t>(k)])], velocity, kRate);
        }
        return;
    }
    const double sps = score_->secondsPerStep() * kRate;
    const bool legato = in.tone.mono && in.tone.glide > 0;
    // Counted in samples: two steps of 6615 less the gap of 264.6 give 12965. A gliding voice gets
    // no gap, so the next note finds it still sounding and can slide from its pitch.
    const long hold = std::max(1L, static_cast<long>(cell.length * sps - (legato ? 0 : kGap * kRate)));
    for (int k = 0; k < cell.count; ++k) {
        const int note = std::clamp(cell.notes[static_cast<size_t>(k)] + score_->transpose() + transpose, 0, 127);
        MusicVoice* v = nullptr;
        int& mono = monoVoice_[static_cast<size_t>(track)];
        // A one-note track takes its own voice again while that still sounds. The track is
        // compared too, as the voice may have been stolen for another instrument.
        if (in.tone.mono && mono >= 0 && voices_[static_cast<size_t>(mono)].active() &&
            voices_[static_cast<size_t>(mono)].track == track) {
            v = &voices_[static_cast<size_t>(mono)];
        } else {
            v = &freeVoice();
            v->stage = MusicVoice::Stage::Off;  // a stolen voice starts afresh
            if (in.tone.mono) mono = static_cast<int>(v - voices_.data());
        }
        v->track = track;
        v->serial = ++serial_;
        v->startTone(in.tone, note, velocity, hold, kRate, in.tone.mono);
        if (in.tone.mono) break;  // one note at a time
    }
}

void MusicSynth::runStep() {
    const auto& order = score_->order();
    const MusicSection& sec = score_->sections()[static_cast<size_t>(order[static_cast<size_t>(order_)])];
    for (size_t t = 0; t < sec.tracks.size(); ++t) {
        const MusicSection::Track& ref = sec.tracks[t];
        if (ref.pattern < 0) continue;
        const MusicPattern& p = score_->patterns()[static_cast<size_t>(ref.pattern)];
        // Shorter patterns wrap: step 35 of a section is step 3 of a 16-step pattern. The search
        // below relies on cells sorted by step.
        const int at = stepInSection_ % p.steps;
        auto it = std::lower_bound(p.cells.begin(), p.cells.end(), at,
                                   [](const MusicCell& c, int s) { return c.step < s; });
        for (; it != p.cells.end() && it->step == at; ++it) trigger(static_cast<int>(t), *it, ref.transpose);
    }
    ++steps_;
    if (++stepInSection_ < sec.steps) return;
    stepInSection_ = 0;
    if (++order_ < static_cast<int>(order.size())) return;
    if (score_->loops()) {
        order_ = score_->loopTo();
    } else {
        order_ = static_cast<int>(order.size()) - 1;
        ended_ = true;
    }
}

void MusicSynth::mixChunk(float* out, int n) {
    std::fill(wet_.begin(), wet_.begin() + n, 0.0f);
    const float master = score_->gain();
    const auto& instruments = score_->instruments();
    for (MusicVoice& v : voices_) {
        if (!v.active()) continue;
        const MusicInstrument& in = instruments[static_cast<size_t>(v.track)];
        v.render(out, in.echo > 0 ? wet_.data() : nullptr, n, in.gain * master, in.echo, kRate);
    }
    const size_t len = echo_.size();
    // Three steps at tempo 100, four to the beat, are 0.45 s or about 19845 samples. A delay of 0
    // would read the slot not yet overwritten, a whole line old.
    const size_t delay = std::clamp<size_t>(
        static_cast<size_t>(score_->echoSteps() * score_->secondsPerStep() * kRate), 1, len - 1);
    const float feedback = score_->echoFeedback();
    for (int i = 0; i < n; ++i) {
        const size_t readAt = (echoPos_ + len - delay) % len;
        const float delayed = echo_[readAt];
        // The damped copy is what gets fed back, so repeats grow duller as they go round, while
        // out receives the sample as read.
        echoDamp_ += kEchoDamping * (delayed - echoDamp_);
        out[i] += delayed;
        echo_[echoPos_] = wet_[static_cast<size_t>(i)] + echoDamp_ * feedback;
        echoPos_ = (echoPos_ + 1) % len;
    }
}

void MusicSynth::render(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    if (!score_) return;
    int done = 0;
    while (done < frames) {
        if (!ended_ && untilStep_ <= 0) {
            runStep();
            // Added, not assigned, to carry the fraction over: a step of 6013.64 samples is mixed
            // as 6014, and the -0.36 left shortens the next count, so rounding does not pile up.
            untilStep_ += stepSamples();
        }
        int n = std::min(frames - done, kChunk);
        // Stopping at the step boundary starts notes on their own sample, not at the next chunk.
        // The floor of 1 keeps the loop moving.
        if (!ended_) n = std::min(n, std::max(1, static_cast<int>(std::ceil(untilStep_))));
        mixChunk(out + done, n);
        untilStep_ -= n;
        done += n;
    }
    for (int i = 0; i < frames; ++i) out[i] = softClip(out[i]);
}

}  // namespace eng
