// The bike park (build index 3): an open area of asphalt, grass, dirt and
// sand with ramps and jumps, walls and obstacles, two bikes (the second a
// police bike) to switch between, the chase camera and the dashboard.
//
// Objects scripts and tests find by name: Bike, PoliceBike, Skidmarks (each with
// MainBody/Rider, EventPoint), Main Camera, BikeSwitch, Ground<tag>,
// Ramp<k>, Wall<k>; Canvas/Dashboard (RevDial, RevNeedle, SpeedText,
// GearBox/GearText), BoostGauge/BoostBar, CameraButton, SwitchBikeButton,
// ResetButton, PoliceButton, MenuButton, and in touch mode TouchControls
// (SteerLeft, SteerRight, Throttle, BrakeBack, HandBrake, Boost).
#pragma once

#include "engine/scene/World.h"
#include "game/content/BikeParkSettings.h"
#include "game/content/GameSettings.h"
#include "game/scenes/BikeBuilder.h"
#include "game/scenes/BikeParkAssets.h"

namespace td {

class BikeCameraMivo;
class BikeSwitch;

struct BikePark {
    BuiltBike bikes[2];
    BikeCameraMivo* camera = nullptr;
    BikeSwitch* bikeSwitch = nullptr;
};

class BikeParkSceneBuilder {
public:
    BikeParkSceneBuilder(eng::World& world, const BikeParkSettings& park, const PhysicsSettings& physics,
                         const BikeParkAssets& assets);
    BikePark build();

private:
    void setUpPhysics();
    void buildGround();
    void buildBlocks();
    void buildSkidmarks();
    eng::GameObject& buildCamera();

    eng::World& world_;
    const BikeParkSettings& park_;
    const PhysicsSettings& physics_;
    const BikeParkAssets& assets_;
};

}  // namespace td
