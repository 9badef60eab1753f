// One device voice held by an emitter, with the values last sent so that
// unchanged settings cost no device call. A plain value: the owner acquires
// it from the AudioSystem's pool and gives it back.
#pragma once

#include "engine/audio/AudioDevice.h"

namespace eng {

class AudioSystem;

class AudioVoice {
   public:
    bool valid() const { return id_ != kNoVoice; }
    VoiceId id() const { return id_; }

    // Takes a voice from the system's pool; false when the device has none.
    bool acquire(AudioSystem& system);
    // Stops the voice and returns it to the pool.
    void release(AudioSystem& system);
    // Forgets the voice without any device call (the system is gone).
    void forget() { *this = AudioVoice{}; }

    void setClip(const ClipRef& clip);  // stops the voice when the clip changes
    void setGain(float gain);
    void setPitch(float pitch);
    void setLooping(bool loop);

    void play(float startSeconds = 0);
    void pause();
    void resume();
    void stop();
    void seek(float seconds);

    VoiceState state() const;
    bool playing() const { return state() == VoiceState::Playing; }
    float time() const;
    float gain() const { return gain_; }    // as last sent
    float pitch() const { return pitch_; }  // as last sent
    const AudioClip* clip() const { return clip_.get(); }

   private:
    AudioDevice* device_ = nullptr;
    VoiceId id_ = kNoVoice;
    ClipRef clip_;
    float gain_ = -1;
    float pitch_ = -1;
    int loop_ = -1;  // -1 unknown, 0 off, 1 on
};

}  // namespace eng
