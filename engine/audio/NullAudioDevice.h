// The device without sound hardware: it keeps every voice's clip, gain,
// pitch and play position and advances the positions with real time, so
// non-looping sounds end and tests can check what plays and how. While a
// capture runs it also mixes the playing voices and streams into a mono
// buffer (offline rendering, e.g. to write a WAV file).
#pragma once

#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class NullAudioDevice final : public AudioDevice {
   public:
    struct Voice {
        bool used = false;
        ClipRef clip;
        VoiceState state = VoiceState::Stopped;
        double position = 0;  // frames into the clip
        float gain = 1;       // linear
        float pitch = 1;      // playback-rate factor
        bool loop = false;
        uint32_t plays = 0;  // play() calls since the voice was created
        // Streams: a ring of `blocks` blocks, `queued` of them waiting from `head` on.
        bool stream = false;
        int streamRate = 0;   // Hz
        int blockFrames = 0;
        int blocks = 0;
        std::vector<float> ring;
        int head = 0, queued = 0, readAt = 0;  // block playing, blocks waiting, frame in the head block
        double carry = 0;                      // fractional frames moved on
        uint32_t underruns = 0;                // times it ran dry while playing
    };

    explicit NullAudioDevice(int maxVoices = 256);  // voices, default 256

    const char* name() const override { return "null"; }
    bool isNull() const override { return true; }

    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    int voiceCount() const override { return live_; }

    void setClip(VoiceId v, ClipRef clip) override;
    void setLooping(VoiceId v, bool loop) override;
    void setGain(VoiceId v, float gain) override;
    void setPitch(VoiceId v, float pitch) override;
    void play(VoiceId v, float startSeconds = 0) override;
    void pause(VoiceId v) override;
    void resume(VoiceId v) override;
    void stop(VoiceId v) override;
    void seek(VoiceId v, float seconds) override;

    VoiceState state(VoiceId v) const override;
    float time(VoiceId v) const override;
    float gain(VoiceId v) const override;
    float pitch(VoiceId v) const override;
    bool looping(VoiceId v) const override;
    ClipRef clip(VoiceId v) const override;

    VoiceId createStream(int sampleRate, int blockFrames, int blocks) override;
    int streamFreeBlocks(VoiceId v) override;
    bool queueStreamBlock(VoiceId v, const float* samples) override;

    void setListenerGain(float gain) override { listenerGain_ = gain; }
    float listenerGain() const override { return listenerGain_; }

    void update(float dt) override;

    // ---- inspection for tests ----
    const Voice* voice(VoiceId v) const;
    int playingCount() const;  // voices in the Playing state

    // ---- offline mixing ----
    // From now on update(dt) mixes dt × sampleRate frames of all playing
    // voices (gain × listener gain, pitch by linear interpolation) into the
    // capture buffer. Reserves `reserveSeconds` of storage up front.
    void startCapture(int sampleRate, float reserveSeconds = 10);
    void stopCapture() { capturing_ = false; }
    bool capturing() const { return capturing_; }
    const std::vector<float>& captured() const { return capture_; }
    // The capture so far as a mono float clip.
    ClipRef capturedClip(std::string name = "capture") const;

   private:
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    void advance(Voice& voice, double frames);
    float streamSample(Voice& voice, double step);
    void mixFrames(int count);

    std::vector<Voice> voices_;  // slot i holds VoiceId i + 1
    std::vector<VoiceId> free_;
    int maxVoices_;
    int live_ = 0;
    float listenerGain_ = 1;
    bool capturing_ = false;
    int captureRate_ = 44100;
    double captureCarry_ = 0;  // fractional frames not yet mixed
    std::vector<float> capture_;
};

}  // namespace eng
