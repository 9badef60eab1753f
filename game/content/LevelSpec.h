// One level: a hilly side-view track from the start points to the finish,
// its fuel cans and speed zones, and its sky and ground colours.
//
// Distances along the track (`at`) are metres from the track's start; the
// track's end meets the race's single finish line, so every level ends at
// the same place and the start lies `length` metres before it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace td {

// A smooth bump (or a dip, with a negative height) in the ground profile:
// height * (1 - cos) / 2 over [at, at + width].
struct HillSpec {
    float at = 0;       // m from the track start where the bump begins, default 0
    float width = 30;   // m, length of the bump along the track, default 30
    float height = 2;   // m, crest height (negative: a dip), default 2
};

enum class Lane { Player, Opponent, Both };

struct FuelCanSpec {
    float at = 0;             // m from the track start, default 0
    Lane lane = Lane::Both;   // which truck's lane the can stands in, default both (a wide can)
};

struct SpeedZoneSpec {
    float at = 0;         // m from the track start where the zone begins, default 0
    float length = 8;     // m along the track, default 8
    float force = 1500;   // N along the truck's heading (negative: mud that holds it back), default 1500
    Lane lane = Lane::Both;  // which truck's lane the zone covers, default both
};

struct LevelSpec {
    std::string name = "Level";  // caption, default "Level"
    float length = 250;          // m from the start line to the finish, default 250
    std::vector<HillSpec> hills;
    std::vector<FuelCanSpec> fuelCans;
    std::vector<SpeedZoneSpec> speedZones;
    float rivalStart = 0;        // m the rival's start point lies ahead of the player's, default 0
    eng::Color skyTop{0.3f, 0.55f, 0.9f};           // sky at the top of the view, default blue
    eng::Color skyBottom{0.85f, 0.92f, 0.98f};      // sky at the horizon, default haze
    eng::Color groundTop{0.35f, 0.62f, 0.25f};      // driving surface, default grass green
    eng::Color groundSide{0.5f, 0.35f, 0.2f};       // soil under the surface, default brown
    eng::Color groundSideBottom{0.28f, 0.18f, 0.1f};// deep soil, default dark brown
    eng::Color sunColor{1.0f, 0.96f, 0.88f};        // directional light colour, default warm white
    float sunIntensity = 1.1f;                      // directional light multiplier, default 1.1
    eng::Color ambient{0.38f, 0.4f, 0.45f};         // ambient light, default grey-blue
    bool night = false;                             // dark level where the trucks drive with headlights, default false
    int scenery = 12;                               // trees and rocks beside the track, 0..60, default 12

    // Ground height (m, relative to the finish's height) at `d` metres from
    // the start; flat outside the hills.
    float heightAt(float d) const;
    // Steepest slope (rise over run) of the profile, sampled every 0.25 m.
    float maxSlope() const;
};

}  // namespace td
