// Builds the race's profile panel and wires it to the race controller: the
// photo with its change button (the gallery picker), the name field, the
// music switch, the sound volume slider, the rate button and DONE. The
// panel stops the race while it is open.
#pragma once
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "game/content/GameSettings.h"

class GameControllerScript;

namespace td {

class ProfilePanelBuilder {
public:
    ProfilePanelBuilder(GameControllerScript& gcs, eng::GameObject& canvas, const ProfileSettings& settings);

    // The panel "ProfileUI" (hidden) under the canvas.
    eng::GameObject& build(const eng::TexturePtr& playerPicture);

private:
    GameControllerScript& gcs_;
    eng::GameObject& canvas_;
    const ProfileSettings& settings_;
};

}  // namespace td
