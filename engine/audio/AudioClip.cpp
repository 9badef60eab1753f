/*
 * Turns raw sample vectors into shared, read-only clips and reads them back as floats. Both
 * factories check the layout first, trim the data to whole frames, then move it into the clip with
 * a fresh id. The readers hide which of the two storages is in use.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Atomic, so clips made on different threads still get distinct ids. Counting starts at 1, which
// leaves 0 as the value of a clip not yet numbered.
std::atomic<uint64_t> gNextClipId{1};
}

// Besides checking, it lowers count to whole frames: 7 stereo samples become 6, which is 3 frames.
// The caller must resize its data to match.
bool AudioClip::validLayout(const std::string& name, int channels, int sampleRate, size_t& count) {
    if (channels != 1 && channels != 2) {
        Log::error("audio clip '" + name + "': " + std::to_string(channels) +
                   " channels are not supported (mono or stereo only)");
        return false;
    }
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        Log::error("audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                   " Hz is out of range");
        return false;
    }
    if (count % static_cast<size_t>(channels) != 0) {
        Log::info("audio clip '" + name + "': dropping a trailing half frame");
        count -= count % static_cast<size_t>(channels);
    }
    return true;
}

ClipRef AudioClip::fromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples) {
    size_t count = samples.size();
    if (!validLayout(name, channels, sampleRate, count)) return nullptr;
    samples.resize(count);
    // The finite test comes first because clamp would let a NaN through.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    // The constructor is private, so make_shared could not call it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->format_ = SampleFormat::Float32;
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = count / static_cast<size_t>(channels);
    clip->id_ = gNextClipId++;
    clip->pcmFloat_ = std::move(samples);
    return clip;
}

// No clamping is needed here: every 16-bit value falls within -1..1 once sample divides it.
ClipRef AudioClip::fromInt16(std::string name, int channels, int sampleRate, std::vector<int16_t> samples) {
    size_t count = samples.size();
    if (!validLayout(name, channels, sampleRate, count)) return nullptr;
    samples.resize(count);
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->format_ = SampleFormat::Int16;
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = count / static_cast<size_t>(channels);
    clip->id_ = gNextClipId++;
    clip->pcm16_ = std::move(samples);
    return clip;
}

float AudioClip::sample(size_t frame, int channel) const {
    if (frame >= frames_ || channel < 0 || channel >= channels_) return 0;
    // Samples are interleaved: in stereo, frame 3 of channel 1 is at index 3 * 2 + 1 = 7.
    size_t i = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
    if (format_ == SampleFormat::Float32) return pcmFloat_[i];
    // Dividing by 32768 maps -32768 to exactly -1, while the top value 32767 stays just below 1.
    return static_cast<float>(pcm16_[i]) / 32768.0f;
}

// Halving the sum keeps two full-scale channels within -1..1.
float AudioClip::monoSample(size_t frame) const {
    if (channels_ == 1) return sample(frame, 0);
    return 0.5f * (sample(frame, 0) + sample(frame, 1));
}

}  // namespace eng
