// Game time as components see it. Written only by the World's frame loop.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
    float deltaTime = 0;            // s, scaled frame time (fixedDeltaTime inside fixed steps)
    float unscaledDeltaTime = 0;    // s, frame time before scaling
    float fixedDeltaTime = 0.02f;   // s, physics step, default 0.02
    float timeScale = 1;            // 0 stops physics and game-time waits, default 1
    double time = 0;                // s, scaled time since the run started
    double unscaledTime = 0;        // s, real time since the run started
    double timeSinceLevelLoad = 0;  // s, scaled time since the current scene loaded
    uint64_t frameCount = 0;        // frames completed since the run started
    bool inFixedStep = false;       // true while fixed-step hooks run
    float maximumDeltaTime = 0.1f;  // s, frame time is clamped to this (avoids a spiral of steps), default 0.1
};

}  // namespace eng
