/*
 * Simulates playback without producing sound: each voice is a record whose position moves only
 * when update runs, so clips end and streams drain at the pace of the dt passed in. Ids map to
 * slots in one vector, and every access goes through find, which turns an unknown or destroyed id
 * into a null pointer that callers treat as a no-op or a default. Clip voices move through advance
 * and streams through streamSample. While a capture runs, update hands the same work to mixFrames,
 * which moves the voices sample by sample and appends the mix to the capture buffer.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace eng {

// A limit below one is raised to one. Storage for up to 1024 voices is reserved; beyond that the
// vector grows, and a Voice pointer taken earlier no longer holds after createVoice.
NullAudioDevice::NullAudioDevice(int maxVoices) : maxVoices_(std::max(1, maxVoices)) {
    voices_.reserve(static_cast<size_t>(std::min(maxVoices_, 1024)));
    free_.reserve(voices_.capacity());
}

NullAudioDevice::Voice* NullAudioDevice::find(VoiceId v) {
    // Ids start at 1, so slot v - 1 exists only for ids up to the vector's size.
    if (v == kNoVoice || v > voices_.size()) return nullptr;
    Voice& voice = voices_[v - 1];
    return voice.used ? &voice : nullptr;
}

const NullAudioDevice::Voice* NullAudioDevice::find(VoiceId v) const {
    return const_cast<NullAudioDevice*>(this)->find(v);
}

VoiceId NullAudioDevice::createVoice() {
    if (live_ >= maxVoices_) return kNoVoice;
    VoiceId id;
    // The id freed last is reused first, so an id kept after destroyVoice may later name a
    // different voice.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        voices_.emplace_back();
        id = static_cast<VoiceId>(voices_.size());
    }
    // A reused slot starts from the defaults again, including its play and underrun counts.
    voices_[id - 1] = Voice{};
    voices_[id - 1].used = true;
    ++live_;
    return id;
}

void NullAudioDevice::destroyVoice(VoiceId v) {
    Voice* voice = find(v);
    if (!voice) return;
    *voice = Voice{};
    free_.push_back(v);
    --live_;
}

// A new clip, even a null one, stops the voice and rewinds it; play has to be called again.
void NullAudioDevice::setClip(VoiceId v, ClipRef clip) {
    if (Voice* voice = find(v)) {
        voice->clip = std::move(clip);
        voice->state = VoiceState::Stopped;
        voice->position = 0;
    }
}

void NullAudioDevice::setLooping(VoiceId v, bool loop) {
    if (Voice* voice = find(v)) voice->loop = loop;
}
void NullAudioDevice::setGain(VoiceId v, float gain) {
    if (Voice* voice = find(v)) voice->gain = gain;
}
void NullAudioDevice::setPitch(VoiceId v, float pitch) {
    if (Voice* voice = find(v)) voice->pitch = pitch;
}

// A stream starts only when a block is waiting and ignores startSeconds; calling this while it
// already plays changes nothing and is not counted. A clip restarts on each call.
void NullAudioDevice::play(VoiceId v, float startSeconds) {
    Voice* voice = find(v);
    if (voice && voice->stream) {
        if (voice->queued > 0 && voice->state != VoiceState::Playing) voice->state = VoiceState::Playing, ++voice->plays;
        return;
    }
    // Refusing null and empty clips here lets update and mixFrames use the clip of a playing voice
    // without checking it, and keeps fmod in advance from dividing by zero.
    if (!voice || !voice->clip || voice->clip->frames() == 0) return;
    // The state must be Playing before seek, so that a start time past the end goes through
    // advance and wraps or stops.
    voice->state = VoiceState::Playing;
    voice->position = 0;
    ++voice->plays;
    seek(v, startSeconds);
}

void NullAudioDevice::pause(VoiceId v) {
    if (Voice* voice = find(v); voice && voice->state == VoiceState::Playing)
        voice->state = VoiceState::Paused;
}
void NullAudioDevice::resume(VoiceId v) {
    if (Voice* voice = find(v); voice && voice->state == VoiceState::Paused)
        voice->state = VoiceState::Playing;
}
void NullAudioDevice::stop(VoiceId v) {
    if (Voice* voice = find(v)) {
        voice->state = VoiceState::Stopped;
        voice->position = 0;
        // Drops the waiting blocks of a stream. The ring keeps its size, so new blocks can be
        // queued at once from slot 0.
        voice->queued = voice->head = voice->readAt = 0;
        voice->carry = 0;
    }
}

VoiceId NullAudioDevice::createStream(int sampleRate, int blockFrames, int blocks) {
    if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate || blockFrames < 1 ||
        blocks < 2)
        return kNoVoice;
    const VoiceId id = createVoice();
    // When no voice was left, id is kNoVoice and find gives null, so the failure is passed on
    // unchanged.
    if (Voice* voice = find(id)) {
        voice->stream = true;
        voice->streamRate = sampleRate;
        voice->blockFrames = blockFrames;
        voice->blocks = blocks;
        voice->ring.assign(static_cast<size_t>(blockFrames) * static_cast<size_t>(blocks), 0.0f);
    }
    return id;
}

int NullAudioDevice::streamFreeBlocks(VoiceId v) {
    const Voice* voice = find(v);
    return voice && voice->stream ? voice->blocks - voice->queued : 0;
}

bool NullAudioDevice::queueStreamBlock(VoiceId v, const float* samples) {
    Voice* voice = find(v);
    if (!voice || !voice->stream || voice->queued == voice->blocks) return false;
    // The first slot behind the waiting blocks, wrapping round: with 4 blocks, head 3 and 2
    // queued, the new block goes to slot (3 + 2) % 4 = 1.
    const int slot = (voice->head + voice->queued) % voice->blocks;
    std::copy(samples, samples + voice->blockFrames,
              voice->ring.begin() + static_cast<ptrdiff_t>(slot) * voice->blockFrames);
    // Queueing does not start the stream; one that ran dry stays stopped until play is called.
    ++voice->queued;
    return true;
}

// The stream's next sample, moving `step` frames on; a stream that runs dry stops.
float NullAudioDevice::streamSample(Voice& v, double step) {
    if (v.queued == 0) return 0;
    const float s = v.ring[static_cast<size_t>(v.head * v.blockFrames + v.readAt)];
    // The whole part of carry is the number of source frames to move on. A step of 0.5 gives each
    // frame twice, a step of 2 skips every other one; nothing is interpolated.
    v.carry += step;
    while (v.carry >= 1 && v.queued > 0) {
        v.carry -= 1;
        // Within a block only the read position moves. After the last frame the block is released,
        // which is what makes room for queueStreamBlock.
        if (++v.readAt < v.blockFrames) continue;
        v.readAt = 0;
        v.head = (v.head + 1) % v.blocks;
        --v.queued;
    }
    if (v.queued == 0) {
        v.state = VoiceState::Stopped;
        ++v.underruns;
    }
    return s;
}

void NullAudioDevice::seek(VoiceId v, float seconds) {
    Voice* voice = find(v);
    if (!voice || !voice->clip) return;
    double frames =
        std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) * voice->clip->sampleRate() : 0;
    // Starting from zero makes the advance below land on an absolute position.
    voice->position = 0;
    // A stopped voice only records the position, clamped to the clip's length, for time to report;
    // play sets its own start.
    if (voice->state == VoiceState::Stopped) {
        voice->position = std::min(frames, static_cast<double>(voice->clip->frames()));
        return;
    }
    // For a clip of 2 s at 44100 Hz, seeking to 2.5 s gives frame 110250 of 88200: a looping voice
    // lands on 22050, another one stops at 0.
    advance(*voice, frames);
}

VoiceState NullAudioDevice::state(VoiceId v) const {
    const Voice* voice = find(v);
    return voice ? voice->state : VoiceState::Stopped;
}
float NullAudioDevice::time(VoiceId v) const {
    const Voice* voice = find(v);
    if (!voice || !voice->clip) return 0;
    return static_cast<float>(voice->position / voice->clip->sampleRate());
}
float NullAudioDevice::gain(VoiceId v) const {
    const Voice* voice = find(v);
    return voice ? voice->gain : 0.0f;
}
float NullAudioDevice::pitch(VoiceId v) const {
    const Voice* voice = find(v);
    return voice ? voice->pitch : 0.0f;
}
bool NullAudioDevice::looping(VoiceId v) const {
    const Voice* voice = find(v);
    return voice && voice->loop;
}
ClipRef NullAudioDevice::clip(VoiceId v) const {
    const Voice* voice = find(v);
    return voice ? voice->clip : nullptr;
}

const NullAudioDevice::Voice* NullAudioDevice::voice(VoiceId v) const { return find(v); }

int NullAudioDevice::playingCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.used && v.state == VoiceState::Playing;
    return n;
}

// Moves a playing voice `frames` clip frames on; a non-looping voice that
// runs past its end stops and rewinds.
void NullAudioDevice::advance(Voice& voice, double frames) {
    const double length = static_cast<double>(voice.clip->frames());
    voice.position += frames;
    if (voice.position < length) return;
    if (voice.loop) {
        // The remainder keeps the overshoot, so a loop stays in time even when one step covers
        // several rounds.
        voice.position = std::fmod(voice.position, length);
    } else {
        voice.state = VoiceState::Stopped;
        voice.position = 0;
    }
}

void NullAudioDevice::update(float dt) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (capturing_) {
        // The fraction of a frame is carried over so that the capture keeps pace with time: dt
        // 0.125 at 44100 Hz wants 5512.5 frames, which gives 5512 now and 5513 next time.
        double want = static_cast<double>(dt) * captureRate_ + captureCarry_;
        int count = static_cast<int>(want);
        captureCarry_ = want - count;
        mixFrames(count);
        return;
    }
    for (Voice& v : voices_) {
        if (!v.used || v.state != VoiceState::Playing) continue;
        if (v.stream) {
            for (int i = static_cast<int>(static_cast<double>(dt) * v.streamRate); i > 0 && v.queued > 0; --i)
                streamSample(v, 1.0);
        } else {
            advance(v, static_cast<double>(dt) * v.pitch * v.clip->sampleRate());
        }
    }
}

void NullAudioDevice::startCapture(int sampleRate, float reserveSeconds) {
    captureRate_ = std::clamp(sampleRate, AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
    // Each start discards the earlier capture; stopping leaves it readable.
    capture_.clear();
    capture_.reserve(static_cast<size_t>(std::max(0.0f, reserveSeconds) * captureRate_));
    captureCarry_ = 0;
    capturing_ = true;
}

void NullAudioDevice::mixFrames(int count) {
    if (count <= 0) return;
    const size_t start = capture_.size();
    // The new frames start as silence and each voice is added on top, so the order of voices
    // carries no meaning.
    capture_.resize(start + static_cast<size_t>(count), 0.0f);
    for (Voice& v : voices_) {
        if (!v.used || v.state != VoiceState::Playing) continue;
        if (v.stream) {
            const double step = static_cast<double>(v.streamRate) / captureRate_;
            const float gain = std::max(0.0f, v.gain) * listenerGain_;
            for (int i = 0; i < count && v.state == VoiceState::Playing; ++i)
                capture_[start + static_cast<size_t>(i)] += streamSample(v, step) * gain;
            continue;
        }
        const AudioClip& clip = *v.clip;
        const size_t length = clip.frames();
        const double step = static_cast<double>(v.pitch) * clip.sampleRate() / captureRate_;
        const float gain = v.gain * listenerGain_;
        // A voice can stop in the middle of the block, when advance or streamSample reaches the
        // end; the rest of the block then gets nothing from it.
        for (int i = 0; i < count && v.state == VoiceState::Playing; ++i) {
            size_t at = static_cast<size_t>(v.position);
            size_t next = at + 1 < length ? at + 1 : (v.loop ? 0 : length);
            float frac = static_cast<float>(v.position - static_cast<double>(at));
            // Blends two neighbouring frames: position 2.25 takes 0.75 of frame 2 and 0.25 of
            // frame 3. At the end of a looping clip the neighbour is frame 0, which joins the
            // seam.
            float s = clip.monoSample(at) * (1 - frac) + clip.monoSample(next) * frac;
            capture_[start + static_cast<size_t>(i)] += s * gain;
            advance(v, step);
        }
    }
}

// Only reads the buffer, so it can be called during a capture, which then goes on adding frames.
ClipRef NullAudioDevice::capturedClip(std::string name) const {
    return AudioClip::fromFloat(std::move(name), 1, captureRate_, capture_);
}

}  // namespace eng
