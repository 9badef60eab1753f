// Paints the small pictures of the race screens into textures: the leader's
// crown, the pointing hand of the accelerate hint, a coin, a fuel can and the
// chequered finish banner.
#pragma once
#include "engine/render/Texture.h"

namespace td {

class IconPainter {
public:
    static eng::TexturePtr crown(int size = 64);
    static eng::TexturePtr hand(int size = 64);
    static eng::TexturePtr coin(int size = 64);
    static eng::TexturePtr fuelCan(int size = 64);
    static eng::TexturePtr checker(int cells = 8, int cellPixels = 8);
};

}  // namespace td
