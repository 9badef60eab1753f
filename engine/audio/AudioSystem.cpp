/*
 * Keeps the registered emitters and a stack of idle voices on top of one device, and folds every
 * reason for silence into the listener gain. Each frame afterUpdate reads the world's state, sets
 * that gain and advances the music; unless an overlay covers the game, it then updates the device
 * and lets the emitters push their settings. Emitters draw voices with acquireVoice and return
 * them through releaseVoice.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/Log.h"

namespace eng {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
    // The player is built on *device_, so the null fallback must be in place first.
    music_ = std::make_unique<MusicPlayer>(*device_);
    emitters_.reserve(64);
    free_.reserve(64);
    applyListenerGain();
}

AudioSystem::~AudioSystem() {
    // Emitters may outlive the system, so each drops its pointer and voice ids now. device_ still
    // exists during this body.
    for (AudioEmitter* e : emitters_) e->audioSystemLost();
    for (VoiceId v : free_) device_->destroyVoice(v);
}

std::unique_ptr<AudioDevice> AudioSystem::openDevice(bool headless) {
    if (headless) return std::make_unique<NullAudioDevice>();
    std::string why;
    if (auto dev = OpenAlDevice::open(&why)) {
        Log::info(std::string("audio: playing through ") + dev->name());
        return dev;
    }
    Log::error("audio: " + why + "; the game runs without sound");
    return std::make_unique<NullAudioDevice>();
}

void AudioSystem::setMasterVolume(float volume) {
    float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    // NaN is unequal to everything, so it is logged as well.
    if (v != volume)
        Log::info("audio: master volume " + std::to_string(volume) + " out of 0..1, using " +
                  std::to_string(v));
    masterVolume_ = v;
    applyListenerGain();
}

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    applyListenerGain();
}

void AudioSystem::applyListenerGain() {
    // The reasons are combined afresh each time, so clearing one does not unmute while another
    // holds. masterVolume_ stays untouched and returns when the last one ends.
    bool muted = paused_ || overlayHeld_ || (muteWhenPaused_ && timeStopped_);
    device_->setListenerGain(muted ? 0.0f : masterVolume_);
}

void AudioSystem::add(AudioEmitter& e) {
    // A second entry would sync the emitter twice per frame and survive one remove().
    if (std::find(emitters_.begin(), emitters_.end(), &e) == emitters_.end()) emitters_.push_back(&e);
}

void AudioSystem::remove(AudioEmitter& e) {
    auto it = std::find(emitters_.begin(), emitters_.end(), &e);
    if (it != emitters_.end()) emitters_.erase(it);
}

VoiceId AudioSystem::acquireVoice() {
    if (!free_.empty()) {
        VoiceId v = free_.back();
        free_.pop_back();
        return v;
    }
    // The device is asked for a new voice just when no returned one is waiting.
    return device_->createVoice();
}

// Restores the pool's promise of a stopped voice with no clip and no loop. Gain and pitch stay as
// they were; the next AudioVoice sends its own.
void AudioSystem::releaseVoice(VoiceId v) {
    if (v == kNoVoice) return;
    device_->stop(v);
    device_->setClip(v, nullptr);
    device_->setLooping(v, false);
    free_.push_back(v);
}

void AudioSystem::afterUpdate(World& world) {
    // Both flags are read before the gain is applied, so a pause or overlay is silent in the same
    // frame.
    timeStopped_ = world.time().timeScale == 0;
    overlayHeld_ = world.coveredByOverlay();
    applyListenerGain();
    music_->update(world.time().unscaledDeltaTime, overlayHeld_);
    // Under a full-screen overlay (held game or not) the game's sound is
    // silent and its emitters are left as they stand until the overlay goes.
    if (overlayHeld_) return;
    // Sound runs on real time, paused game or not.
    device_->update(world.time().unscaledDeltaTime);
    // syncAudio may release voices, but it must not add or remove emitters, which would invalidate
    // this loop.
    for (AudioEmitter* e : emitters_) e->syncAudio(*this);
}

}  // namespace eng
