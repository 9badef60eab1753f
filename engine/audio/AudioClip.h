// A piece of sound in memory: 16-bit or float PCM, mono or stereo, at a
// sample rate. Clips are immutable once made and shared between the sources
// that play them (std::shared_ptr<const AudioClip>).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class SampleFormat { Int16, Float32 };

class AudioClip;
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
   public:
    static constexpr int kMinSampleRate = 4000;    // Hz
    static constexpr int kMaxSampleRate = 192000;  // Hz

    // Interleaved samples (L R L R ... for stereo). Returns nullptr with an
    // error line when channels is not 1 or 2 or the rate is out of range; a
    // trailing half frame is dropped with a log line. Float samples are
    // clamped to -1..1 (non-finite values become 0).
    static ClipRef fromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples);
    static ClipRef fromInt16(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    SampleFormat format() const { return format_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const { return frames_; }
    float length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }  // s
    // Unique for the run; device buffer caches key on it.
    uint64_t id() const { return id_; }

    // One sample in -1..1, whatever the storage format. Out-of-range frames read 0.
    float sample(size_t frame, int channel = 0) const;
    // Both channels averaged.
    float monoSample(size_t frame) const;

    // The raw storage; only the one matching format() is filled.
    const std::vector<int16_t>& int16Data() const { return pcm16_; }
    const std::vector<float>& floatData() const { return pcmFloat_; }

   private:
    AudioClip() = default;
    static bool validLayout(const std::string& name, int channels, int sampleRate, size_t& count);

    std::string name_;
    SampleFormat format_ = SampleFormat::Float32;
    int channels_ = 1;
    int sampleRate_ = 44100;
    size_t frames_ = 0;
    uint64_t id_ = 0;
    std::vector<int16_t> pcm16_;
    std::vector<float> pcmFloat_;
};

}  // namespace eng
