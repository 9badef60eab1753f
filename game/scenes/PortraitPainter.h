// Paints a rival's avatar portrait into a texture: backdrop, shoulders,
// face, hair in the profile's style, eyes, brows, nose, smile, and the
// optional beard and glasses. Pure CPU painting, the same on every run.
#pragma once
#include "engine/render/Texture.h"
#include "game/content/OpponentProfile.h"

namespace td {

class PortraitPainter {
public:
    static constexpr int kSize = 128;  // pixels per side

    static eng::TexturePtr paint(const OpponentProfile& profile, int size = kSize);
    // A neutral silhouette for the player's own picture when no photo was chosen.
    static eng::TexturePtr paintPlayer(int size = kSize);
};

}  // namespace td
