// Builds the race's heads-up display on a 1280 x 720 canvas and wires it to
// the race controller: level captions, both progress bars, the fuel gauge,
// the two speed read-outs, the accelerate and brake pedals (touch, keys and
// game-pad triggers) with their press animations, the countdown, the versus
// screen, the accelerate hint, and the name boxes that float over the trucks.
#pragma once
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

class GameControllerScript;

namespace td {

class HudBuilder {
public:
    HudBuilder(eng::World& world, GameControllerScript& gcs);

    // The race canvas ("Canvas", the HUD under "Canvas/HUD"); screens built
    // later go on top of the HUD.
    eng::GameObject& build(const eng::TexturePtr& playerPicture);
    eng::GameObject& canvas() const { return *canvas_; }
    // Characters a name box shows before it cuts a name (default 14).
    void setMaxNameChars(int n) { maxNameChars_ = n; }

private:
    void buildTopBar(const eng::TexturePtr& playerPicture);
    void buildSpeed();
    void buildPedals();
    void buildCountdown();
    void buildVersus(const eng::TexturePtr& playerPicture);
    void buildFloating(const eng::TexturePtr& playerPicture);

    eng::World& world_;
    GameControllerScript& gcs_;
    eng::GameObject* canvas_ = nullptr;
    eng::GameObject* hud_ = nullptr;
    int maxNameChars_ = 14;
};

}  // namespace td
