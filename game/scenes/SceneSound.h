// The scene's SoundManager with its audio source and the scene's song.
#pragma once

#include "engine/audio/MusicScore.h"
#include "engine/scene/World.h"
#include "game/audio/SoundManager.h"
#include "game/content/MusicSettings.h"

namespace td {

struct SceneSound {
    // An object "SoundManager" playing `song` (nullptr: the music fades out),
    // with the jingles, level and fades of `music`.
    static SoundManager& add(eng::World& world, const MusicSettings& music, eng::MusicScoreRef song);
};

}  // namespace td
