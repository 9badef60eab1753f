// One recorded run of the player's truck: from the end of the countdown to
// the finish, a sample every 1/30 s of race time holding the chassis pose
// (world space) and the four wheel poses (chassis space). Plain data; the
// recorder fills it, the file keeps it, the player draws it.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace td {

struct GhostPose {
    eng::Vec3 position;
    eng::Quat rotation;
};

struct GhostSample {
    static constexpr size_t kWheels = 4;
    float time = 0;                            // s of race time since the countdown ended
    GhostPose chassis;                         // world space
    std::array<GhostPose, kWheels> wheels{};   // chassis space
};

struct GhostTrack {
    int level = 0;            // level index
    int truck = 0;            // truck index
    float trackLength = 0;    // m, the level's track length when the run was recorded
    float finishTime = 0;     // s of race time from the countdown's end to the finish
    std::vector<GhostSample> samples;

    // The pose at race time `t`, blended between the two samples around it;
    // held at the ends. False when there are no samples.
    bool sampleAt(float t, GhostSample& out) const;
};

}  // namespace td
