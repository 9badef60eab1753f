/*
 * Turns the source's public settings into calls on pooled device voices. onEnable finds the
 * AudioSystem, registers with it and takes a voice for the main clip; play() and playOneShot()
 * start voices, and syncAudio re-sends gain and pitch once per frame. A one-shot takes its voice
 * when it is played and syncAudio gives it back once it has stopped. rt_.system tells whether the
 * source is registered: while it is null, play() can at most be remembered for the next onEnable.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

// ---- lifecycle ----

void AudioSource::onEnable() {
    rt_.system = world().findSystem<AudioSystem>();
    if (!rt_.system) {
        if (!rt_.warnedNoSystem)
            Log::error("audio source on '" + gameObject().name() + "': no audio system, silent");
        rt_.warnedNoSystem = true;
        return;
    }
    rt_.system->add(*this);
    // A failed acquire is not fatal here: ready() tries again at each play().
    if (rt_.main.acquire(*rt_.system)) pushMain();
    // A play() made before waking starts here even with playOnAwake off, and both together still
    // give one start.
    if ((playOnAwake && clip) || rt_.pendingPlay) play();
    rt_.pendingPlay = false;
}

void AudioSource::onDisable() { releaseAll(); }
void AudioSource::onDestroy() { releaseAll(); }

// Runs on disable and again on destroy; the second run finds no system and returns. The voices go
// back before the pointer is cleared because release() needs the system.
void AudioSource::releaseAll() {
    rt_.pendingPlay = false;
    if (!rt_.system) return;
    rt_.main.release(*rt_.system);
    for (OneShot& s : rt_.shots) s.voice.release(*rt_.system);
    rt_.system->remove(*this);
    rt_.system = nullptr;
}

// The system calls this while it walks its emitter list, so calling remove() from here would erase
// from the list under that loop.
void AudioSource::audioSystemLost() {
    rt_.main.forget();
    for (OneShot& s : rt_.shots) s.voice.forget();
    rt_.system = nullptr;
}

// ---- playback ----

bool AudioSource::pending() const {
    // Added or enabled this frame: the World wakes it at its next flush.
    return !rt_.system && enabled() && gameObject().activeInHierarchy() && !gameObject().isDestroyed();
}

// True means the main voice is valid. When onEnable got none, this asks again, so a voice released
// in the meantime is picked up.
bool AudioSource::ready() {
    if (!rt_.system) return false;
    if (rt_.main.valid() || rt_.main.acquire(*rt_.system)) return true;
    Log::error("audio source on '" + gameObject().name() + "': the sound device has no voice left");
    return false;
}

void AudioSource::play() {
    if (!rt_.system) {
        if (pending()) {
            // A flag, not a count: several calls before waking become one start.
            rt_.pendingPlay = true;
        } else {
            Log::info("audio source on '" + gameObject().name() + "': cannot play while disabled");
        }
        return;
    }
    if (!ready()) return;
    if (!clip) {
        Log::info("audio source on '" + gameObject().name() + "': play() without a clip");
        return;
    }
    // The clip and settings go first so that playback begins with current values. An unchanged
    // clip is not rebound; the play() below restarts it.
    rt_.main.setClip(clip);
    pushMain();
    rt_.main.play(rt_.startAt);
    // The start position serves one play(); the next begins at 0 unless setTime sets it again.
    rt_.startAt = 0;
}

void AudioSource::stop() {
    rt_.pendingPlay = false;
    // Also drops a position set while stopped: setTime(3), stop(), play() starts at 0.
    rt_.startAt = 0;
    rt_.main.stop();
    stopOneShots();
}

void AudioSource::stopOneShots() {
    for (OneShot& s : rt_.shots) s.voice.stop();
}

void AudioSource::pause() {
    rt_.main.pause();
    for (OneShot& s : rt_.shots) s.voice.pause();
}

void AudioSource::unPause() {
    rt_.main.resume();
    for (OneShot& s : rt_.shots) s.voice.resume();
}

void AudioSource::playOneShot(ClipRef shot, float volumeScale) {
    if (!shot) {
        Log::info("audio source on '" + gameObject().name() + "': one-shot without a clip");
        return;
    }
    if (!rt_.system) {
        Log::info("audio source on '" + gameObject().name() + "': cannot play a one-shot while disabled");
        return;
    }
    if (!std::isfinite(volumeScale) || volumeScale < 0 || volumeScale > 1) {
        // 1.5 becomes 1 and -0.2 becomes 0, while NaN and infinity fall back to 1.
        float fixed = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 1.0f;
        Log::info("audio source on '" + gameObject().name() + "': one-shot volume scale out of 0..1, using " +
                  std::to_string(fixed));
        volumeScale = fixed;
    }
    // A free slot, or the oldest one-shot gives way.
    OneShot* slot = nullptr;
    // The first slot without a voice or with a stopped one ends the search. If all are busy, the
    // lowest serial is left in slot: with serials 9 to 16, number 9 is replaced. A paused one-shot
    // counts as busy and can be replaced too.
    for (OneShot& s : rt_.shots) {
        if (!s.voice.valid() || s.voice.state() == VoiceState::Stopped) {
            slot = &s;
            break;
        }
        if (!slot || s.serial < slot->serial) slot = &s;
    }
    // A slot that already holds a voice keeps it, so replacing a one-shot takes nothing from the
    // pool.
    if (!slot->voice.acquire(*rt_.system)) {
        Log::error("audio source on '" + gameObject().name() + "': the sound device has no voice left");
        return;
    }
    slot->volumeScale = volumeScale;
    slot->serial = ++rt_.shotSerial;
    slot->voice.setClip(shot);
    slot->voice.setLooping(false);
    slot->voice.setGain(gainFor(volumeScale));
    slot->voice.setPitch(clampedPitch());
    slot->voice.play();
}

// ---- state ----

bool AudioSource::clipPlaying() const { return rt_.main.playing(); }

int AudioSource::oneShotsPlaying() const {
    int n = 0;
    for (const OneShot& s : rt_.shots) n += s.voice.playing();
    return n;
}

bool AudioSource::isPlaying() const { return clipPlaying() || oneShotsPlaying() > 0; }

float AudioSource::time() const { return rt_.main.time(); }
// A source without a voice reads as Stopped, so a position set before it wakes is kept for its
// first play().
void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (rt_.main.state() == VoiceState::Stopped) {
        rt_.startAt = seconds;
    } else {
        rt_.main.seek(seconds);
    }
}

float AudioSource::effectiveGain() const {
    if (!rt_.system || !rt_.main.valid()) return 0;
    // The cached gain is -1 until one has been sent; max() reports that as 0.
    return std::max(0.0f, rt_.main.gain()) * rt_.system->listenerGain();
}

float AudioSource::effectivePitch() const { return rt_.main.valid() ? rt_.main.pitch() : 0.0f; }

// ---- per frame ----

float AudioSource::gainFor(float scale) {
    // The volume field keeps its bad value; just the gain sent is corrected. Volume 0.5 with scale
    // 0.5 gives 0.25.
    float v = volume;
    if (!std::isfinite(v) || v < 0 || v > 1) {
        v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
        if (!rt_.warnedVolume)
            Log::info("audio source on '" + gameObject().name() + "': volume out of 0..1, using " +
                      std::to_string(v));
        rt_.warnedVolume = true;
    }
    // Muting sends a gain of 0 and leaves the voice running, so unmuting is heard further into the
    // clip.
    return mute ? 0.0f : v * scale;
}

float AudioSource::clampedPitch() {
    if (!std::isfinite(pitch) || pitch < kMinPitch || pitch > kMaxPitch) {
        // 5 plays at 3, 0 plays at 0.1 and NaN plays at 1.
        float fixed = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
        if (!rt_.warnedPitch)
            Log::info("audio source on '" + gameObject().name() + "': pitch out of 0.1..3, using " +
                      std::to_string(fixed));
        rt_.warnedPitch = true;
        return fixed;
    }
    return pitch;
}

// Cheap enough for every frame, since AudioVoice drops values equal to the last ones sent.
void AudioSource::pushMain() {
    rt_.main.setLooping(loop);
    rt_.main.setGain(gainFor(1));
    rt_.main.setPitch(clampedPitch());
}

// A swapped clip is bound but not started; that takes a play(). A voice that has no clip yet is
// left alone, because play() does the first binding.
void AudioSource::syncAudio(AudioSystem& system) {
    // Swapping the clip stops what the old one played.
    if (rt_.main.valid() && rt_.main.clip() && rt_.main.clip() != clip.get()) rt_.main.setClip(clip);
    pushMain();
    const float p = clampedPitch();
    for (OneShot& s : rt_.shots) {
        if (!s.voice.valid()) continue;
        if (s.voice.state() == VoiceState::Stopped) {
            // Finished one-shots return their voice to the shared pool here, for any emitter to
            // take. Paused ones are not Stopped and keep theirs.
            s.voice.release(system);
            continue;
        }
        s.voice.setGain(gainFor(s.volumeScale));
        s.voice.setPitch(p);
    }
}

}  // namespace eng
