// The garage's two screens of the menu scene and the UIManager fields they
// fill: the truck selection (the strip of 40 truck buttons with pictures,
// lock icons and selection markers, the truck's name, the buttons for its
// lock state, the watch-a-video popup) and the upgrade screen (six bars,
// one video button per upgrade, the videos-watched count, drive now).
//
// Objects scripts find: GarageScreen (GarageBackButton, TruckName,
// UpgradeButton, DriveNowButton, WatchVideoButton, StripPrev, StripNext,
// Truck0..Truck39 with Lock<i> and Marker<i>, WatchVideoPopup with
// LockedSetup, UnlockedSetup, VideoText, TwoMoreText, DarkImage,
// SelectedCarImage, VideosFillBar, PopupWatchButton, PopupCloseButton);
// UpgradeScreen (UpgradeBackButton, WatchedVideos, WheelRadiusBar ..
// FuelBar each with Fill, WheelRadiusVideo .. FuelVideo,
// UpgradeDriveNowButton, InsufficientCoins).
#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

class UIManager;

namespace td {

class GarageScreenBuilder {
public:
    GarageScreenBuilder(eng::World& world, const GameContent& content, const std::vector<eng::TexturePtr>& pictures,
                        UIManager& uim);
    void build(eng::GameObject& canvas);

private:
    void buildSelection(eng::GameObject& canvas);
    void buildStrip(eng::GameObject& screen);
    void buildPopup(eng::GameObject& screen);
    void buildUpgrade(eng::GameObject& canvas);
    eng::World& world_;
    const GameContent& content_;
    const std::vector<eng::TexturePtr>& pictures_;
    UIManager& uim_;
};

}  // namespace td
