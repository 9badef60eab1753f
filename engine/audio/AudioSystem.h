// The game's sound service: owns the audio device, the master volume (the
// listener gain) and a pool of voices, and brings every registered emitter
// up to date once per frame after the game's hooks (afterUpdate). Sound runs
// in real time: a time scale of 0 does not stop it unless muteWhenPaused is
// on. While a full-screen overlay holds the world (an ad) everything is
// silent and the emitters are not brought up to date until it goes. The
// music player streams the songs the scenes ask for.
//
//   world.emplaceSystem<eng::AudioSystem>(eng::AudioSystem::openDevice(headless));
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/scene/World.h"

namespace eng {

class AudioSystem final : public System {
   public:
    // Takes the device; nullptr gives a NullAudioDevice.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The sound card through OpenAL, or a NullAudioDevice when `headless` or
    // when no device opens (one log line, never a crash).
    static std::unique_ptr<AudioDevice> openDevice(bool headless);

    AudioDevice& device() { return *device_; }
    // The music, run-wide: a song asked for in one scene plays on into the next.
    MusicPlayer& music() { return *music_; }
    const MusicPlayer& music() const { return *music_; }
    const AudioDevice& device() const { return *device_; }

    // 0..1 (out-of-range or non-finite values are clamped with a log line),
    // default 1. Takes effect at once.
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    // Silences everything while the world's time scale is 0 (default off).
    void setMuteWhenPaused(bool on) { muteWhenPaused_ = on; }
    bool muteWhenPaused() const { return muteWhenPaused_; }
    // Silences everything until cleared (default off).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The gain over all voices as sent to the device: master volume, or 0 while muted.
    float listenerGain() const { return device_->listenerGain(); }

    // Emitters register while enabled.
    void add(AudioEmitter& e);
    void remove(AudioEmitter& e);
    int emitterCount() const { return static_cast<int>(emitters_.size()); }

    // The voice pool: stopped voices with no clip. kNoVoice when exhausted.
    VoiceId acquireVoice();
    void releaseVoice(VoiceId v);
    int freeVoices() const { return static_cast<int>(free_.size()); }

    void afterUpdate(World& world) override;

   private:
    void applyListenerGain();

    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<MusicPlayer> music_;  // after device_: goes first
    std::vector<AudioEmitter*> emitters_;
    std::vector<VoiceId> free_;
    float masterVolume_ = 1;       // 0..1, default 1
    bool muteWhenPaused_ = false;  // default off
    bool paused_ = false;          // default off
    bool timeStopped_ = false;     // the world's time scale was 0 last frame
    bool overlayHeld_ = false;     // a full-screen overlay covered the game last frame (held or not)
};

}  // namespace eng
