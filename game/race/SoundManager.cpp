/*
 * Keeps one audio source and a clip ready behind a static pointer: awake fills in whatever the
 * scene left unset, and the pointer is cleared on destruction or by the world's static reset.
 */
#include "game/race/SoundManager.h"

#include "engine/audio/AudioSource.h"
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
    if (!m_AudioSource) m_AudioSource = gameObject().getComponent<eng::AudioSource>();
    if (!m_AudioSource) {
        m_AudioSource = &gameObject().addComponent<eng::AudioSource>();
        m_AudioSource->playOnAwake = false;
    }
    if (!ting_clip) ting_clip = eng::ClipSynth::ting();
}

void SoundManager::onDestroy() {
    // Only the current instance clears the pointer, so destroying an older manager keeps a newer
    // one reachable.
    if (sm == this) sm = nullptr;
}

void SoundManager::Play_tingsound() {
    if (!m_AudioSource) {
        eng::Log::error("SoundManager: no audio source for the ting");
        return;
    }
    m_AudioSource->volume = kTingVolume;
    m_AudioSource->playOneShot(ting_clip);
}
