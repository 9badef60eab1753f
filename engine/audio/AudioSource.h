// A sound player on a scene object: one main clip (play, pause, stop, loop)
// plus any number of overlapping one-shots. Settings are public fields that
// take effect in the same frame (the AudioSystem pushes them after the
// game's hooks). All sound is 2D; spatialBlend is kept for scenes but ignored.
#pragma once

#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioVoice.h"
#include "engine/scene/Component.h"
#include "engine/scene/FreshOnCopy.h"

namespace eng {

class AudioSource : public ComponentT<AudioSource>, public AudioEmitter {
   public:
    static constexpr int kMaxOneShots = 8;  // overlapping one-shots per source; the oldest gives way
    static constexpr float kMinPitch = 0.1f;
    static constexpr float kMaxPitch = 3.0f;

    ClipRef clip;             // main clip, default none
    bool loop = false;        // main clip loops, default off
    bool playOnAwake = true;  // plays the main clip whenever enabled, default on
    float volume = 1;         // 0..1 linear gain, default 1 (clamped with one log line)
    float pitch = 1;          // playback-rate factor 0.1..3, default 1 (clamped with one log line)
    bool mute = false;        // silences without stopping, default off
    float spatialBlend = 0;   // 0..1, ignored (2D sound), default 0

    AudioSource() = default;
    AudioSource(const AudioSource& o) = default;  // settings only; playback starts fresh

    // Plays the main clip from the start (cuts off what the main clip played).
    void play();
    // Stops the main clip and every one-shot; play() starts from the start again.
    void stop();
    // Holds the main clip and the one-shots where they are; unPause() goes on.
    void pause();
    void unPause();
    // Plays `clip` once over whatever plays, at volume × volumeScale.
    void playOneShot(ClipRef clip, float volumeScale = 1);

    // The main clip or any one-shot is playing.
    bool isPlaying() const;
    bool clipPlaying() const;  // the main clip alone
    int oneShotsPlaying() const;
    // s into the main clip; set while stopped, the next play() starts there.
    float time() const;
    void setTime(float seconds);

    // What the device was last sent for the main clip: gain includes the
    // listener gain (master volume), pitch the clamped pitch.
    float effectiveGain() const;
    float effectivePitch() const;

    // Lifecycle.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // AudioEmitter.
    void syncAudio(AudioSystem& system) override;
    void audioSystemLost() override;

   private:
    struct OneShot {
        AudioVoice voice;
        float volumeScale = 1;
        uint64_t serial = 0;  // start order, to find the oldest
    };
    // Playback state; a copy of the component starts with none.
    struct Runtime {
        AudioSystem* system = nullptr;
        AudioVoice main;
        std::array<OneShot, kMaxOneShots> shots;
        uint64_t shotSerial = 0;
        bool pendingPlay = false;  // play() before the source woke
        float startAt = 0;         // s, where the next play() starts (setTime while stopped)
        bool warnedVolume = false;
        bool warnedPitch = false;
        bool warnedNoSystem = false;
    };

    bool ready();  // registered with a system; logs once when not
    bool pending() const;
    float gainFor(float scale);
    float clampedPitch();
    void pushMain();
    void stopOneShots();
    void releaseAll();

    FreshOnCopy<Runtime> rt_;
};

}  // namespace eng
