// Paints the small pictures of the race screens into textures: the leader's
// crown, the pointing hand of the accelerate hint, a coin, a fuel can and the
// chequered finish banner; and the garage's padlock, video sign and spinning
// tyre, and the plain side view of a truck used where no GPU can draw one.
#pragma once
#include "engine/render/Texture.h"
#include "game/content/TruckSpec.h"

namespace td {

class IconPainter {
public:
    static eng::TexturePtr crown(int size = 64);
    static eng::TexturePtr hand(int size = 64);
    static eng::TexturePtr coin(int size = 64);
    static eng::TexturePtr fuelCan(int size = 64);
    static eng::TexturePtr checker(int cells = 8, int cellPixels = 8);
    static eng::TexturePtr padlock(int size = 64);
    static eng::TexturePtr videoSign(int size = 64);
    static eng::TexturePtr tyre(int size = 128);
    // A flat side view in the truck's colours (w x h pixels, clear background).
    static eng::TexturePtr truckSide(const TruckSpec& truck, int w = 256, int h = 160);
};

}  // namespace td
