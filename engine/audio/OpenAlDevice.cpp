/*
 * Plays voices through OpenAL, with one source per voice. Clips are uploaded once into buffers
 * shared by all voices and found by clip id, while a stream owns a set of buffers that travel
 * between its free list and the source's queue. Gain, pitch and looping are remembered here as
 * they were set, but play state and position are asked from OpenAL, so a sound that ends is
 * noticed without an update. The al calls act on the current context, which open sets up before a
 * device object exists. The periodic update frees unused clip buffers and looks for a lost device.
 */
#include "engine/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

// Owns every OpenAL handle. Its destructor copes with a missing context or device, so open can
// give up at any step and simply drop it.
struct OpenAlDevice::Impl {
    struct Voice {
        bool used = false;
        ALuint source = 0;
        // Holding the clip also protects its buffer: purge frees a buffer only when its clip is
        // gone.
        ClipRef clip;
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        // Streams: their own buffers, queued on the source in turn.
        bool stream = false;
        int rate = 0, blockFrames = 0;
        std::vector<ALuint> buffers;      // every buffer of the stream
        std::vector<ALuint> freeBuffers;  // those not queued (capacity: all of them)
        std::vector<int16_t> pcm;         // one block converted, when floats cannot be sent
    };
    struct Buffer {
        ALuint buffer = 0;
        // A weak reference, so the buffer cache does not keep a clip in memory by itself.
        std::weak_ptr<const AudioClip> clip;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;
    bool floatSupport = false;
    ALenum monoFloat = 0;
    ALenum stereoFloat = 0;
    std::vector<Voice> voices;  // slot i holds VoiceId i + 1
    std::vector<VoiceId> free;
    int live = 0;
    std::unordered_map<uint64_t, Buffer> buffers;  // by clip id
    float listenerGain = 1;
    // Seconds gathered by update since the last purge.
    float sincePurge = 0;
    bool canTellDisconnect = false;
    bool disconnected = false;

    ~Impl() {
        if (context) {
            // The deletions below need a current context. Sources go before buffers because OpenAL
            // refuses to delete a buffer still attached to a source, and the context goes before
            // its device.
            alcMakeContextCurrent(context);
            for (Voice& v : voices) {
                // Slots of destroyed voices hold source 0 and are passed over.
                if (v.source) alDeleteSources(1, &v.source);
                if (!v.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(v.buffers.size()), v.buffers.data());
            }
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    Voice* find(VoiceId v) {
        if (v == kNoVoice || v > voices.size()) return nullptr;
        Voice& voice = voices[v - 1];
        return voice.used ? &voice : nullptr;
    }

    // The buffer holding `clip`, uploaded on first use; 0 when the upload fails.
    ALuint bufferFor(const ClipRef& clip) {
        auto it = buffers.find(clip->id());
        if (it != buffers.end()) return it->second.buffer;
        // Reading the error clears an older one, so the checks below report only on the calls made
        // here.
        alGetError();
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        if (alGetError() != AL_NO_ERROR) return 0;
        const bool stereo = clip->channels() == 2;
        const ALsizei rate = clip->sampleRate();
        if (clip->format() == SampleFormat::Int16) {
            const auto& d = clip->int16Data();
            alBufferData(buf, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.data(),
                         static_cast<ALsizei>(d.size() * sizeof(int16_t)), rate);
        } else if (floatSupport) {
            const auto& d = clip->floatData();
            alBufferData(buf, stereo ? stereoFloat : monoFloat, d.data(),
                         static_cast<ALsizei>(d.size() * sizeof(float)), rate);
        } else {
            const auto& d = clip->floatData();
            std::vector<int16_t> pcm(d.size());
            for (size_t i = 0; i < d.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(d[i] * 32767.0f));
            alBufferData(buf, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
        }
        // A failed upload leaves no entry behind, so the next request for this clip tries again.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buf);
            return 0;
        }
        buffers[clip->id()] = Buffer{buf, clip};
        return buf;
    }

    // Frees the buffers of clips nobody holds any more (voices hold theirs).
    void purge() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            // An expired clip is held by no voice, so its buffer is attached to no source and can
            // be deleted.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<OpenAlDevice>();
    };
    // From here on each failing return destroys impl, which closes whatever was opened so far.
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) return fail("no output device could be opened");
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context) return fail("no audio context could be created");
    if (!alcMakeContextCurrent(impl->context)) return fail("the audio context could not be made current");
    const ALCchar* spec = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    impl->name = spec ? spec : "OpenAL device";
    if (alIsExtensionPresent("AL_EXT_FLOAT32")) {
        // Extension formats have no fixed place in the core header, so their values are looked up
        // by name. Both must be found before floats are used, as clips may be mono or stereo.
        impl->monoFloat = alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
        impl->stereoFloat = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
        impl->floatSupport = impl->monoFloat != 0 && impl->stereoFloat != 0;
    }
    alListenerf(AL_GAIN, 1.0f);
    alDistanceModel(AL_NONE);
    impl->canTellDisconnect = alcIsExtensionPresent(impl->device, "ALC_EXT_disconnect");
    impl->voices.reserve(64);
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined where Impl is complete, since unique_ptr needs its destructor here.
OpenAlDevice::~OpenAlDevice() = default;

const char* OpenAlDevice::name() const { return impl_->name.c_str(); }
int OpenAlDevice::voiceCount() const { return impl_->live; }
int OpenAlDevice::bufferCount() const { return static_cast<int>(impl_->buffers.size()); }

VoiceId OpenAlDevice::createVoice() {
    alGetError();
    ALuint source = 0;
    // The source is made before a slot is taken, so running out of sources returns kNoVoice with
    // nothing to undo.
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return kNoVoice;
    // Plain 2D playback: at the listener, no distance fall-off.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    VoiceId id;
    if (!impl_->free.empty()) {
        id = impl_->free.back();
        impl_->free.pop_back();
    } else {
        impl_->voices.emplace_back();
        id = static_cast<VoiceId>(impl_->voices.size());
    }
    // Clears what the slot's former voice left; the new source already has OpenAL's defaults,
    // which match gain 1, pitch 1 and no loop.
    impl_->voices[id - 1] = Impl::Voice{};
    impl_->voices[id - 1].used = true;
    impl_->voices[id - 1].source = source;
    ++impl_->live;
    return id;
}

void OpenAlDevice::destroyVoice(VoiceId v) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice) return;
    alSourceStop(voice->source);
    // Detaching releases the clip or the queued stream buffers, which have to be free before the
    // deletion below. A clip's buffer stays cached for other voices until purge.
    alSourcei(voice->source, AL_BUFFER, 0);
    alDeleteSources(1, &voice->source);
    if (!voice->buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(voice->buffers.size()), voice->buffers.data());
    *voice = Impl::Voice{};
    impl_->free.push_back(v);
    --impl_->live;
}

// Streams are left alone because their source works on a queue instead of a single buffer. A null
// clip or a failed upload leaves the voice without a clip, and play then does nothing.
void OpenAlDevice::setClip(VoiceId v, ClipRef clip) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice || voice->stream) return;
    // OpenAL does not let the buffer of a playing or paused source be changed.
    alSourceStop(voice->source);
    ALuint buf = clip ? impl_->bufferFor(clip) : 0;
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buf));
    voice->clip = buf ? std::move(clip) : nullptr;
}

void OpenAlDevice::setLooping(VoiceId v, bool loop) {
    if (Impl::Voice* voice = impl_->find(v)) {
        voice->loop = loop;
        alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlDevice::setGain(VoiceId v, float gain) {
    if (Impl::Voice* voice = impl_->find(v)) {
        voice->gain = gain;
        // Only the value sent is clamped: after setting -0.5 the source is silent and gain() still
        // reports -0.5.
        alSourcef(voice->source, AL_GAIN, std::max(0.0f, gain));
    }
}

void OpenAlDevice::setPitch(VoiceId v, float pitch) {
    if (Impl::Voice* voice = impl_->find(v)) {
        voice->pitch = pitch;
        // OpenAL takes only pitches above zero, hence the small floor; pitch() still reports the
        // value asked for.
        alSourcef(voice->source, AL_PITCH, std::max(0.01f, pitch));
    }
}

void OpenAlDevice::play(VoiceId v, float startSeconds) {
    Impl::Voice* voice = impl_->find(v);
    if (voice && voice->stream) {
        ALint queued = 0;
        alGetSourcei(voice->source, AL_BUFFERS_QUEUED, &queued);
        // Playing a source that already plays would restart it from the head of its queue, so a
        // running stream is left alone. startSeconds does not apply to streams.
        if (queued > 0 && state(v) != VoiceState::Playing) alSourcePlay(voice->source);
        return;
    }
    if (!voice || !voice->clip) return;
    alSourceStop(voice->source);
    alSourcePlay(voice->source);
    // Comes after the start because seek stops a non-looping voice when the time lies past the
    // end; done the other way round, the play call would start it again.
    if (startSeconds > 0) seek(v, startSeconds);
}

void OpenAlDevice::pause(VoiceId v) {
    if (Impl::Voice* voice = impl_->find(v); voice && state(v) == VoiceState::Playing)
        alSourcePause(voice->source);
}

void OpenAlDevice::resume(VoiceId v) {
    // The check for Paused matters, since the same OpenAL call restarts a playing source and would
    // start a stopped one.
    if (Impl::Voice* voice = impl_->find(v); voice && state(v) == VoiceState::Paused)
        alSourcePlay(voice->source);
}

void OpenAlDevice::stop(VoiceId v) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice) return;
    alSourceStop(voice->source);
    if (!voice->stream) return;
    // A stopped source gives back every queued buffer.
    alSourcei(voice->source, AL_BUFFER, 0);
    // All buffers are free again, whatever was queued or half played, so the stream can be
    // refilled from the start.
    voice->freeBuffers.assign(voice->buffers.begin(), voice->buffers.end());
}

VoiceId OpenAlDevice::createStream(int sampleRate, int blockFrames, int blocks) {
    // A stream needs at least two blocks, so that one can be refilled while another plays.
    if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate || blockFrames < 1 ||
        blocks < 2)
        return kNoVoice;
    const VoiceId id = createVoice();
    Impl::Voice* voice = impl_->find(id);
    if (!voice) return kNoVoice;
    std::vector<ALuint> buffers(static_cast<size_t>(blocks));
    alGetError();
    alGenBuffers(blocks, buffers.data());
    // The names are still in the local vector, so destroyVoice gives back the source and the slot
    // without trying to delete stream buffers.
    if (alGetError() != AL_NO_ERROR) {
        destroyVoice(id);
        return kNoVoice;
    }
    voice->stream = true;
    voice->rate = sampleRate;
    voice->blockFrames = blockFrames;
    voice->buffers = std::move(buffers);
    // At first no buffer is queued. Each buffer is later either in this list or on the source.
    voice->freeBuffers = voice->buffers;
    if (!impl_->floatSupport) voice->pcm.resize(static_cast<size_t>(blockFrames));
    return id;
}

// Takes finished blocks off the source before counting, so it does more than report: with 4
// buffers, 1 free and 2 finished, it returns 3. queueStreamBlock does not collect finished blocks
// itself, so a caller has to come through here to get them back.
int OpenAlDevice::streamFreeBlocks(VoiceId v) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice || !voice->stream) return 0;
    ALint processed = 0;
    alGetSourcei(voice->source, AL_BUFFERS_PROCESSED, &processed);
    // The size check keeps the free list from growing beyond the buffers the stream owns.
    while (processed-- > 0 && voice->freeBuffers.size() < voice->buffers.size()) {
        ALuint b = 0;
        alSourceUnqueueBuffers(voice->source, 1, &b);
        voice->freeBuffers.push_back(b);
    }
    return static_cast<int>(voice->freeBuffers.size());
}

// Expects blockFrames mono samples. Returns false when no buffer is free; queueing does not start
// the source.
bool OpenAlDevice::queueStreamBlock(VoiceId v, const float* samples) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice || !voice->stream || voice->freeBuffers.empty()) return false;
    const ALuint b = voice->freeBuffers.back();
    const ALsizei n = voice->blockFrames;
    if (impl_->floatSupport) {
        alBufferData(b, impl_->monoFloat, samples, n * static_cast<ALsizei>(sizeof(float)), voice->rate);
    } else {
        // Clamping keeps loud samples within 16 bits: 1.5 becomes 32767, where the plain product
        // would be about 49151 and not fit.
        for (ALsizei i = 0; i < n; ++i)
            voice->pcm[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        alBufferData(b, AL_FORMAT_MONO16, voice->pcm.data(), n * static_cast<ALsizei>(sizeof(int16_t)), voice->rate);
    }
    alSourceQueueBuffers(voice->source, 1, &b);
    // The buffer leaves the free list once it has been handed to the queue; until then it stays at
    // the back.
    voice->freeBuffers.pop_back();
    return true;
}

void OpenAlDevice::seek(VoiceId v, float seconds) {
    Impl::Voice* voice = impl_->find(v);
    if (!voice || !voice->clip || !std::isfinite(seconds)) return;
    float s = std::clamp(seconds, 0.0f, voice->clip->length());
    // OpenAL rejects an offset beyond the end, so that case is settled here: on a 2 s clip, 5 s
    // becomes 1 s when looping and stops the voice otherwise.
    if (s >= voice->clip->length()) {
        if (voice->loop) {
            s = std::fmod(seconds, voice->clip->length());
        } else {
            alSourceStop(voice->source);
            return;
        }
    }
    alSourcef(voice->source, AL_SEC_OFFSET, s);
}

VoiceState OpenAlDevice::state(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    if (!voice) return VoiceState::Stopped;
    ALint st = AL_STOPPED;
    alGetSourcei(voice->source, AL_SOURCE_STATE, &st);
    if (st == AL_PLAYING) return VoiceState::Playing;
    if (st == AL_PAUSED) return VoiceState::Paused;
    // A source that has never been played is in OpenAL's initial state and counts as stopped too.
    return VoiceState::Stopped;
}

float OpenAlDevice::time(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    // Streams have no clip and therefore report 0.
    if (!voice || !voice->clip) return 0;
    ALfloat s = 0;
    alGetSourcef(voice->source, AL_SEC_OFFSET, &s);
    return s;
}

float OpenAlDevice::gain(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    return voice ? voice->gain : 0.0f;
}
float OpenAlDevice::pitch(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    return voice ? voice->pitch : 0.0f;
}
bool OpenAlDevice::looping(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    return voice && voice->loop;
}
ClipRef OpenAlDevice::clip(VoiceId v) const {
    Impl::Voice* voice = impl_->find(v);
    return voice ? voice->clip : nullptr;
}

void OpenAlDevice::setListenerGain(float gain) {
    // Keeps the value as given for listenerGain(), while OpenAL receives no less than zero.
    impl_->listenerGain = gain;
    alListenerf(AL_GAIN, std::max(0.0f, gain));
}
float OpenAlDevice::listenerGain() const { return impl_->listenerGain; }

void OpenAlDevice::update(float dt) {
    // A NaN added here would stay in the sum and no purge would ever come due again, so times that
    // are not finite count as zero, as do negative ones.
    impl_->sincePurge += std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;
    // Purging walks the whole buffer map, so it is done about every two seconds of game time
    // instead of on each update.
    if (impl_->sincePurge >= 2.0f) {
        impl_->sincePurge = 0;
        impl_->purge();
        checkConnection();
    }
}

// A device unplugged while the game runs goes quiet; the game plays on.
void OpenAlDevice::checkConnection() {
    // Once the loss has been noted the check ends here, so the message is logged a single time.
    if (!impl_->canTellDisconnect || impl_->disconnected) return;
    // Starts as connected, so a query that writes nothing is not taken for a lost device.
    ALCint connected = 1;
    alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
    if (connected) return;
    impl_->disconnected = true;
    Log::error("audio: the sound device '" + impl_->name +
               "' was disconnected; the game goes on without sound");
}

}  // namespace eng
