// The ghost of the player's best run on each level (content/ghost.json).
// Every value is range-checked on the way in; a bad or missing one logs an
// error and keeps its default below.
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace td {

struct GhostSettings {
    bool enabled = true;                   // record best runs and race against them, default on
    float sampleRate = 30;                 // samples per second of race time, 5..120, default 30
    float maxSeconds = 300;                // s, longest run recorded (longer runs keep no ghost), default 300
    float opacity = 0.35f;                 // 0..1, alpha of the translucent truck, default 0.35
    eng::Color tint{0.75f, 0.9f, 1.0f};    // colour multiplied into the ghost's paint, default pale blue
    float trackLengthTolerance = 0.01f;    // m a stored ghost's track length may differ from the level's, default 0.01

    // Reads `path`; a missing or broken file logs an error and gives the defaults.
    static GhostSettings load(const std::string& path);
};

}  // namespace td
