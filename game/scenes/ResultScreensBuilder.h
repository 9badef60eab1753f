// Builds the race's screens above the HUD and wires their buttons to the
// race controller: the win and loss banners, the level-cleared and
// level-failed screens (coins won, continue, and a video button for double
// coins or skipping the level), the out-of-fuel popup with its two video
// buttons, the wreck screen (reset, give up), the no-connection popup, the
// profile panel (ProfilePanelBuilder) and the loading-ad overlay.
#pragma once
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameSettings.h"

class GameControllerScript;

namespace td {

class ResultScreensBuilder {
public:
    ResultScreensBuilder(eng::World& world, GameControllerScript& gcs, eng::GameObject& canvas,
                         const ProfileSettings& profile);

    void build(const eng::TexturePtr& playerPicture);

private:
    void buildBanners();
    void buildResult(bool cleared);
    void buildOutOfFuel();
    void buildWrecked();
    void buildInternet();
    void buildLoadingAd();
    eng::GameObject& card(const char* name, const char* title, eng::Color titleColor, eng::Vec2 size,
                          eng::Vec2 pos = {}, eng::Color dim = {0, 0, 0, 0.6f});

    eng::World& world_;
    GameControllerScript& gcs_;
    eng::GameObject& canvas_;
    const ProfileSettings& profile_;
};

}  // namespace td
