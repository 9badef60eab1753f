#include "game/scenes/TruckPictures.h"

#include "game/scenes/IconPainter.h"

namespace td {

std::vector<eng::TexturePtr> TruckPictures::painted(const TruckCatalog& trucks, int width, int height) {
    std::vector<eng::TexturePtr> out;
    for (int i = 0; i < trucks.count(); ++i) out.push_back(IconPainter::truckSide(trucks.truck(i), width, height));
    return out;
}

}  // namespace td
