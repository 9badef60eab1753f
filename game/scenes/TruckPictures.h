// The garage's truck pictures, one per truck in garage order, taken from the
// truck models themselves: each truck is drawn off screen once and the
// pictures are kept in the data folder (truckpictures/<version>/, PNG), the
// version being a digest of everything that changes a picture (the trucks'
// looks, the rig's wheel layout, the picture size). Later runs load them.
// Without a renderer that can draw off screen (headless runs) plain side
// views are painted from the truck specs instead, and nothing is kept.
#pragma once
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "game/content/GameSettings.h"
#include "game/content/TruckCatalog.h"

namespace td {

struct TruckPictureSet {
    std::vector<eng::TexturePtr> pictures;  // one per truck; filled in place as they are drawn
    int drawn = 0;                          // trucks drawn from their models so far
    bool final = false;                     // loaded from the folder, all drawn, or no renderer can draw
    std::string version;
    int width = 0, height = 0;
};

class TruckPictures {
public:
    // The kept pictures of this content when the data folder has them all,
    // else painted ones still to be drawn.
    static TruckPictureSet prepare(const std::string& dataDir, const TruckCatalog& trucks,
                                   const TruckRigSettings& rig, int width, int height);
    // Draws the next truck into its picture; keeps the set in the data folder
    // once the last is drawn. False when there is nothing (more) to draw.
    static bool drawNext(eng::World& world, TruckPictureSet& set, const TruckCatalog& trucks,
                         const TruckRigSettings& rig);
    static std::vector<eng::TexturePtr> painted(const TruckCatalog& trucks, int width, int height);
    // 16 hex digits naming one set of pictures.
    static std::string version(const TruckCatalog& trucks, const TruckRigSettings& rig, int width, int height);
    static std::string folder(const std::string& dataDir, const std::string& version);

private:
    static bool loadCached(const std::string& dir, int count, int width, int height, std::vector<eng::TexturePtr>& out);
    static void store(const std::string& dataDir, const std::string& version, const std::vector<eng::TexturePtr>& pics);
};

}  // namespace td
