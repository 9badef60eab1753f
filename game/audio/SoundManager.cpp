/*
 * Plays short effects through one audio source and music through the audio system's player. awake
 * prepares the source and clips, start looks up the player and begins the track, and update keeps
 * it in line with the "Music" preference. Without an audio system the music calls do nothing.
 */
#include "game/audio/SoundManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

SoundManager* SoundManager::sm = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { SoundManager::sm = nullptr; }), true);
}

void SoundManager::awake() {
    sm = this;
    // A source already set or found on the object is used as it is; only one created here has
    // playOnAwake turned off.
    if (!m_AudioSource) m_AudioSource = gameObject().getComponent<eng::AudioSource>();
    if (!m_AudioSource) {
        m_AudioSource = &gameObject().addComponent<eng::AudioSource>();
        m_AudioSource->playOnAwake = false;
    }
    // Clips are synthesised only where none was set, so assigned ones win.
    if (!click_Clip) click_Clip = eng::ClipSynth::click(0.02f, 0.7f);
    if (!slide_Clip) slide_Clip = eng::ClipSynth::sweep(300, 1400, 0.18f, 0.35f);
    if (!tup_clip) tup_clip = eng::ClipSynth::thump(140, 0.1f, 0.7f);
    if (!ting_clip) ting_clip = eng::ClipSynth::ting();
}

namespace {
eng::MusicPlayer* musicOf(eng::World& world) {
    auto* audio = world.findSystem<eng::AudioSystem>();
    return audio ? &audio->music() : nullptr;
}
}  // namespace

void SoundManager::start() {
    player_ = musicOf(world());
    if (!player_) return;
    // Volume and switch come before play, so the track starts under the current settings.
    player_->setVolume(musicVolume);
    player_->setEnabled(musicOn(world().prefs().getInt("Music")));
    player_->play(music, musicFadeOut, musicFadeIn);
}

// The switch is read every frame, so a press (or a script) acts at once.
void SoundManager::update() {
    if (player_) player_->setEnabled(musicOn(world().prefs().getInt("Music")));
}

void SoundManager::Play_resultJingle(bool won) {
    // Looks the player up afresh instead of using player_, so a jingle does not depend on start
    // having run.
    eng::MusicPlayer* player = musicOf(world());
    const eng::MusicScoreRef& jingle = won ? winJingle : loseJingle;
    if (player && jingle) player->playOnce(jingle);
}

void SoundManager::onDestroy() {
    // If a newer manager's awake has already taken sm, destroying the older one must not clear it.
    if (sm == this) sm = nullptr;
}

void SoundManager::playMain(const eng::ClipRef& clip, const char* what) {
    if (!m_AudioSource) {
        eng::Log::error(std::string("SoundManager: no audio source for the ") + what);
        return;
    }
    // Click, slide and tap share this one clip slot, so each call replaces the clip set before.
    m_AudioSource->clip = clip;
    m_AudioSource->play();
}

void SoundManager::Play_Clicksound() { playMain(click_Clip, "click"); }
void SoundManager::Play_Slidesound() { playMain(slide_Clip, "slide"); }
void SoundManager::Play_tupsound() { playMain(tup_clip, "tap"); }

void SoundManager::Play_tingsound() {
    if (!m_AudioSource) {
        eng::Log::error("SoundManager: no audio source for the ting");
        return;
    }
    m_AudioSource->volume = kTingVolume;
    m_AudioSource->playOneShot(ting_clip);
}
