// Pictures the race and menu scenes share, painted once per run and reused
// by every later load of those scenes: the rivals' portraits and the
// player's default picture.
#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "game/content/OpponentProfiles.h"

namespace td {

struct RaceAssets {
    std::vector<eng::TexturePtr> portraits;  // one per rival, in profile order
    eng::TexturePtr playerPicture;

    static RaceAssets paint(const OpponentProfiles& opponents);
};

}  // namespace td
