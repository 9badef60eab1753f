/*
 * Forwards an emitter's settings to one pooled device voice and remembers what it sent, so a
 * setter given the same value again returns without a device call. Playback commands are not
 * filtered this way. Without a voice, commands do nothing and state() reads Stopped.
 */
#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioSystem.h"

namespace eng {

// A voice already held is kept. A new one starts with gain_, pitch_ and loop_ at -1, so the first
// real settings differ and reach the device, whatever the previous holder left there.
bool AudioVoice::acquire(AudioSystem& system) {
    if (valid()) return true;
    VoiceId id = system.acquireVoice();
    if (id == kNoVoice) return false;
    *this = AudioVoice{};
    device_ = &system.device();
    id_ = id;
    return true;
}

void AudioVoice::release(AudioSystem& system) {
    if (!valid()) return;
    system.releaseVoice(id_);
    forget();
}

void AudioVoice::setClip(const ClipRef& clip) {
    // Setting the same clip again leaves it playing.
    if (!valid() || clip_ == clip) return;
    clip_ = clip;
    device_->setClip(id_, clip);
}

void AudioVoice::setGain(float gain) {
    if (!valid() || gain_ == gain) return;
    gain_ = gain;
    device_->setGain(id_, gain);
}

void AudioVoice::setPitch(float pitch) {
    if (!valid() || pitch_ == pitch) return;
    pitch_ = pitch;
    device_->setPitch(id_, pitch);
}

void AudioVoice::setLooping(bool loop) {
    // The cache is an int so that unknown (-1) differs from both off and on.
    if (!valid() || loop_ == static_cast<int>(loop)) return;
    loop_ = loop ? 1 : 0;
    device_->setLooping(id_, loop);
}

void AudioVoice::play(float startSeconds) {
    if (valid() && clip_) device_->play(id_, startSeconds);
}
void AudioVoice::pause() {
    if (valid()) device_->pause(id_);
}
void AudioVoice::resume() {
    if (valid()) device_->resume(id_);
}
void AudioVoice::stop() {
    if (valid()) device_->stop(id_);
}
void AudioVoice::seek(float seconds) {
    if (valid()) device_->seek(id_, seconds);
}

VoiceState AudioVoice::state() const { return valid() ? device_->state(id_) : VoiceState::Stopped; }
float AudioVoice::time() const { return valid() ? device_->time(id_) : 0.0f; }

}  // namespace eng
