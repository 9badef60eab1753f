// Sounds and dashboard pictures of the bike park, made from numbers on the
// first load of the scene: three engine loops, boost hiss, gear click,
// crash sounds, two sirens, a rolling and a sliding noise per surface, the
// rev dial, its needle and the boost bar.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "game/content/BikeParkSettings.h"

namespace td {

struct SurfaceSounds {
    eng::ClipRef roll, slide;
};

struct BikeParkAssets {
    eng::ClipRef idleEngine, lowEngine, highEngine, nitro, gearClick, bodyHit, riderFall;
    std::vector<eng::ClipRef> sirens;
    std::vector<SurfaceSounds> surfaces;  // one per surface of the settings, in order
    eng::TexturePtr dial, needle, bar;

    static BikeParkAssets make(const BikeParkSettings& park);
};

}  // namespace td
