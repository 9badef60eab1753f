/*
 * Creates one object with an audio source and a SoundManager, points the manager at that source,
 * and fills in the song, jingles, level and fades before returning the manager.
 */
#include "game/scenes/SceneSound.h"

#include "engine/audio/AudioSource.h"

namespace td {

SoundManager& SceneSound::add(eng::World& world, const MusicSettings& music, eng::MusicScoreRef song) {
    eng::GameObject& obj = world.createObject("SoundManager");
    auto& src = obj.addComponent<eng::AudioSource>();
    src.playOnAwake = false;
    auto& sm = obj.addComponent<SoundManager>();
    sm.m_AudioSource = &src;
    sm.music = std::move(song);
    sm.winJingle = music.win;
    sm.loseJingle = music.lose;
    sm.musicVolume = music.volume;
    sm.musicFadeOut = music.fadeOutSeconds;
    sm.musicFadeIn = music.fadeInSeconds;
    return sm;
}

}  // namespace td
