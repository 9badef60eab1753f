/*
 * Moves the music towards the requested score, one update at a time. Requests only record the
 * wanted score and its fade times, except that a jingle asked for over itself stops at once;
 * update() then steps the fade, swaps scores when the old one has faded out, tops up the stream
 * and sends the gain. The wanted and playing scores differ exactly while a change is pending.
 */
#include "engine/audio/MusicPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {
// The 0.01 s floor keeps fade() from dividing by zero when a caller asks for no fade.
float seconds(float s) { return std::isfinite(s) ? std::max(0.01f, s) : 1.0f; }
}  // namespace

MusicPlayer::MusicPlayer(AudioDevice& device) : device_(device) {}

MusicPlayer::~MusicPlayer() {
    if (stream_ != kNoVoice) device_.destroyVoice(stream_);
}

void MusicPlayer::play(MusicScoreRef song, float fadeOutSeconds, float fadeInSeconds) {
    // Returning here also keeps the fade times of the earlier request.
    if (song && song == wanted_ && !once_) return;
    wanted_ = std::move(song);
    once_ = false;
    fadeOutSeconds_ = seconds(fadeOutSeconds);
    fadeInSeconds_ = seconds(fadeInSeconds);
}

void MusicPlayer::playOnce(MusicScoreRef jingle) {
    wanted_ = std::move(jingle);
    once_ = true;
    fadeOutSeconds_ = kJingleFadeOutSeconds;
    fadeInSeconds_ = seconds(0);
    // A jingle always starts from its first note, even over itself.
    if (playing_ && playing_ == wanted_) halt();
}

void MusicPlayer::setVolume(float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (v != volume) Log::info("music: volume " + std::to_string(volume) + " out of 0..1, using " + std::to_string(v));
    volume_ = v;
}

bool MusicPlayer::ensureStream() {
    if (stream_ != kNoVoice) return true;
    if (noStream_) return false;
    stream_ = device_.createStream(MusicSynth::kRate, kBlockFrames, kBlocks);
    if (stream_ == kNoVoice) {
        // Remembered so that later frames neither retry nor log again.
        noStream_ = true;
        Log::error(std::string("music: the sound device '") + device_.name() + "' has no stream; no music");
        return false;
    }
    return true;
}

// Stops the song at once: the stream drops what it had queued.
void MusicPlayer::halt() {
    if (stream_ != kNoVoice) device_.stop(stream_);
    synth_.stop();
    playing_.reset();
    fade_ = 0;
}

void MusicPlayer::fade(float dt) {
    const bool keep = enabled_ && playing_ && playing_ == wanted_;
    // When the fade reaches zero, halt() clears playing_, so the next score can start below in
    // this same call. A score wanted again before that climbs back from the level it had reached.
    if (playing_ && !keep) {
        fade_ -= dt / (enabled_ ? fadeOutSeconds_ : kSwitchOffSeconds);
        if (fade_ <= 0) halt();
    } else if (keep) {
        fade_ = std::min(1.0f, fade_ + dt / fadeInSeconds_);
    }
    if (!playing_ && wanted_ && enabled_ && ensureStream()) {
        synth_.start(wanted_);
        playing_ = wanted_;
        fade_ = std::min(1.0f, dt / fadeInSeconds_);
    }
}

void MusicPlayer::fill() {
    for (int free = device_.streamFreeBlocks(stream_); free > 0; --free) {
        synth_.render(block_.data(), kBlockFrames);
        if (!device_.queueStreamBlock(stream_, block_.data())) break;
    }
    // Starts it, or again after it ran dry (a long frame).
    if (device_.state(stream_) != VoiceState::Playing) device_.play(stream_);
}

void MusicPlayer::update(float dt, bool covered) {
    if (covered) {
        if (!held_ && stream_ != kNoVoice) device_.pause(stream_);
        held_ = true;
        return;
    }
    // Pause and resume are sent only when the covered state changes; fades stand still meanwhile.
    if (held_ && stream_ != kNoVoice) device_.resume(stream_);
    held_ = false;
    dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 1.0f) : 0.0f;
    fade(dt);
    if (playing_ && once_ && synth_.finished()) {
        // Cleared before halting, or the next fade() would start the finished jingle again.
        wanted_.reset();
        halt();
    }
    if (playing_) fill();
    // Squared, so a fade sounds even to the ear rather than dropping late.
    gain_ = playing_ ? volume_ * fade_ * fade_ : 0.0f;
    if (stream_ != kNoVoice) device_.setGain(stream_, gain_);
}

}  // namespace eng
