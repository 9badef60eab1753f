// The sound back-end: a set of voices, each playing one clip with a gain and
// a pitch, and a listener gain over all of them. OpenAlDevice plays through
// the sound card; NullAudioDevice keeps the same state without one (headless
// runs, tests, machines without sound hardware).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace eng {

using VoiceId = uint32_t;
constexpr VoiceId kNoVoice = 0;

enum class VoiceState { Stopped, Playing, Paused };

class AudioDevice {
   public:
    virtual ~AudioDevice() = default;

    // "null" or the name of the opened sound device.
    virtual const char* name() const = 0;
    virtual bool isNull() const { return false; }

    // A new stopped voice, or kNoVoice when the device has none left.
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId v) = 0;
    virtual int voiceCount() const = 0;

    // Binding a clip stops the voice; nullptr unbinds.
    virtual void setClip(VoiceId v, ClipRef clip) = 0;
    virtual void setLooping(VoiceId v, bool loop) = 0;
    virtual void setGain(VoiceId v, float gain) = 0;    // linear, 0..1
    virtual void setPitch(VoiceId v, float pitch) = 0;  // playback-rate factor, > 0

    // Starts the bound clip from `startSeconds` (restarts a playing voice).
    virtual void play(VoiceId v, float startSeconds = 0) = 0;
    virtual void pause(VoiceId v) = 0;
    virtual void resume(VoiceId v) = 0;  // continues a paused voice
    virtual void stop(VoiceId v) = 0;    // and rewinds
    virtual void seek(VoiceId v, float seconds) = 0;

    virtual VoiceState state(VoiceId v) const = 0;
    virtual float time(VoiceId v) const = 0;  // s into the clip
    // The values last sent (unknown voices read 0).
    virtual float gain(VoiceId v) const = 0;
    virtual float pitch(VoiceId v) const = 0;
    virtual bool looping(VoiceId v) const = 0;
    virtual ClipRef clip(VoiceId v) const = 0;

    // ---- streams: voices fed with blocks of mono float samples (music) ----
    // A stream plays its queued blocks one after another and stops when it
    // runs dry; play() starts it again. Gain, play, pause, resume, state and
    // destroyVoice work on streams as on voices; stop() also drops what is
    // queued. kNoVoice when the device cannot make one.
    virtual VoiceId createStream(int sampleRate, int blockFrames, int blocks) = 0;
    // Blocks that can be queued now (played ones are taken back first).
    virtual int streamFreeBlocks(VoiceId v) = 0;
    // Queues one block of blockFrames samples (-1..1); false when full.
    virtual bool queueStreamBlock(VoiceId v, const float* samples) = 0;

    // Scales every voice (the master volume).
    virtual void setListenerGain(float gain) = 0;
    virtual float listenerGain() const = 0;

    // Once per frame with the real frame time in seconds.
    virtual void update(float dt) = 0;
};

}  // namespace eng
