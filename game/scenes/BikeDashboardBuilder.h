// The bike park's screen: the dashboard (rev dial and needle, speed, gear,
// boost bar), buttons for the view, the bike choice, the reset, the police
// lights and the way back to the menu, and, in touch mode, the on-screen
// riding controls routed through the bike camera.
#pragma once

#include "engine/scene/World.h"
#include "game/scenes/BikeParkAssets.h"

namespace td {

class BikeCameraMivo;
class BikeSwitch;

class BikeDashboardBuilder {
public:
    BikeDashboardBuilder(eng::World& world, BikeCameraMivo& camera, BikeSwitch& bikes, const BikeParkAssets& assets);
    // `touch`: build the steering, throttle, brake, jump and boost buttons.
    eng::GameObject& build(bool touch);

private:
    void buildDashboard(eng::GameObject& canvas, bool touch);
    void buildButtons(eng::GameObject& canvas);
    void buildTouchControls(eng::GameObject& canvas);
    void buildKeysHint(eng::GameObject& canvas);

    eng::World& world_;
    BikeCameraMivo& camera_;
    BikeSwitch& bikes_;
    const BikeParkAssets& assets_;
};

}  // namespace td
