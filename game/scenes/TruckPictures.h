// The garage's truck pictures, one per truck in garage order: plain side
// views painted from the truck specs.
#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "game/content/TruckCatalog.h"

namespace td {

class TruckPictures {
public:
    static std::vector<eng::TexturePtr> painted(const TruckCatalog& trucks, int width, int height);
};

}  // namespace td
