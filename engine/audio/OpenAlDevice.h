// The sound card, through OpenAL Soft. Each voice is an OpenAL source; clips
// are uploaded once into buffers shared by every voice that plays them; a
// stream (the music) cycles a few buffers of its own through its source.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

class OpenAlDevice final : public AudioDevice {
   public:
    // Opens the default output device; nullptr (and `error` filled) when
    // there is no device or no context can be made. Logs nothing itself.
    static std::unique_ptr<OpenAlDevice> open(std::string* error = nullptr);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    const char* name() const override;

    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    int voiceCount() const override;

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

    void setListenerGain(float gain) override;
    float listenerGain() const override;

    void update(float dt) override;

    // Clip buffers currently uploaded.
    int bufferCount() const;

   private:
    struct Impl;
    explicit OpenAlDevice(std::unique_ptr<Impl> impl);
    void checkConnection();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
