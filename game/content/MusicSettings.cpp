/*
 * Reads which score each scene plays and picks the race's song for a level. load starts from the
 * default settings and returns them unchanged if the file cannot be read; a null score stands for
 * silence. Race bands are sorted once while loading, and raceSong depends on that order.
 */
#include "game/content/MusicSettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// A score file named by `key`: a plain file name in the music folder.
eng::MusicScoreRef song(const JsonFields& f, const std::string& key, const std::string& dir) {
    const std::string file = f.text(key, "");
    // No name means silence by choice, so nothing is logged.
    if (file.empty()) return nullptr;
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
        eng::Log::error(f.where() + ": \"" + key + "\" must name a file in the music folder; no music there");
        return nullptr;
    }
    return eng::MusicScore::load(dir + "/" + file);
}

void readRace(const JsonFields& f, const std::string& dir, MusicSettings& m) {
    const auto it = f.json().find("race");
    if (it == f.json().end()) return;
    if (!it->is_array()) {
        eng::Log::error(f.where() + ": \"race\" is not a list of level bands; the race is silent");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const JsonFields band((*it)[i], f.where() + " race[" + std::to_string(i) + "]");
        if (!(*it)[i].is_object()) {
            eng::Log::error(band.where() + " is not an object; skipped");
            continue;
        }
        eng::MusicScoreRef score = song(band, "song", dir);
        // A band without a score is left out, so its levels fall to a neighbouring band instead of
        // going silent.
        if (!score) continue;
        const int transpose = band.integer("transpose", 0, -12, 12);
        const float tempo = band.number("tempo", 1, 0.5f, 2);
        if (transpose != 0 || tempo != 1) score = score->variant(transpose, tempo);
        m.race.push_back({band.integer("fromLevel", 1, 1, 10000), score});
    }
    // Bands with the same fromLevel keep their file order, and raceSong then takes the last of
    // them.
    std::stable_sort(m.race.begin(), m.race.end(),
                     [](const MusicSettings::RaceBand& a, const MusicSettings::RaceBand& b) {
                         return a.fromLevel < b.fromLevel;
                     });
}

}  // namespace

// The last band whose start is reached wins. With bands from 1 and 5, index 3 (level 4) gets the
// first song and index 4 the second. Levels below the first band also get its song.
eng::MusicScoreRef MusicSettings::raceSong(int levelIndex) const {
    eng::MusicScoreRef pick = race.empty() ? nullptr : race.front().song;
    for (const RaceBand& b : race)
        if (levelIndex + 1 >= b.fromLevel) pick = b.song;
    return pick;
}

MusicSettings MusicSettings::load(const std::string& dir) {
    MusicSettings m;
    nlohmann::json j;
    if (!readJsonFile(dir + "/music.json", j)) return m;  // logged: no music
    const JsonFields f(j, "music.json");
    m.volume = f.number("volume", m.volume, 0, 1);
    m.fadeOutSeconds = f.number("fadeOutSeconds", m.fadeOutSeconds, 0.05f, 10);
    m.fadeInSeconds = f.number("fadeInSeconds", m.fadeInSeconds, 0.05f, 10);
    m.menu = song(f, "menu", dir);
    m.bikePark = song(f, "bikePark", dir);
    m.win = song(f, "win", dir);
    m.lose = song(f, "lose", dir);
    readRace(f, dir, m);
    return m;
}

}  // namespace td
