// The game's music (content/music/music.json): which song each scene
// plays, the race's song by level band, the win and loss jingles, and the
// music's level and fades. Scores are read once at start-up; a song that
// cannot be read logs one error line and leaves its scene silent.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/MusicScore.h"

namespace td {

struct MusicSettings {
    float volume = 0.55f;         // 0..1, music level under the sound effects, default 0.55
    float fadeOutSeconds = 1.0f;  // s, a song fading out when the scene changes, 0.05..10, default 1
    float fadeInSeconds = 1.5f;   // s, the next scene's song fading in, 0.05..10, default 1.5
    eng::MusicScoreRef menu;      // the main menu and the garage
    eng::MusicScoreRef bikePark;
    eng::MusicScoreRef win;       // played once at a won finish
    eng::MusicScoreRef lose;      // played once at a lost finish
    // The race's song from a level on (levels as shown, from 1), by rising fromLevel.
    struct RaceBand {
        int fromLevel = 1;
        eng::MusicScoreRef song;
    };
    std::vector<RaceBand> race;

    // The race song for a level index (0-based); nullptr without one.
    eng::MusicScoreRef raceSong(int levelIndex) const;

    // Reads `dir`/music.json and the scores it names (in `dir`).
    static MusicSettings load(const std::string& dir);
};

}  // namespace td
