// Builds one motorbike of the bike park: the physical body, the visible
// body that leans, the steering fork, axles and wheels, lights, sounds,
// the boost flames, the tyre-effect template, the rider (an articulated
// figure with its animation and limb goals) and, for a police bike, the
// flashing lights and the siren.
#pragma once

#include <string>

#include "engine/scene/World.h"
#include "game/content/BikeParkSettings.h"
#include "game/scenes/BikeParkAssets.h"

namespace eng {
class HumanoidRig;
}

namespace td {

class BikeControlMivo;
class BikeAnimationMivo;
class PoliceLights;

struct BuiltBike {
    eng::GameObject* root = nullptr;
    BikeControlMivo* control = nullptr;
    BikeAnimationMivo* rider = nullptr;
    eng::HumanoidRig* rig = nullptr;
    PoliceLights* police = nullptr;  // police bikes only
};

class BikeBuilder {
public:
    BikeBuilder(eng::World& world, const BikeParkSettings& park, const BikeParkAssets& assets);

    // A bike standing at `pos` heading along `yaw` degrees (0 = +z).
    BuiltBike build(const std::string& name, const eng::Vec3& pos, float yaw, bool police);

private:
    void buildBody(BuiltBike& b, eng::GameObject& mainBody, bool police);
    void buildWheels(BuiltBike& b, eng::GameObject& mainBody, eng::GameObject& steer);
    void buildSounds(BuiltBike& b);
    void buildRider(BuiltBike& b, eng::GameObject& mainBody, eng::GameObject& steer, bool police);
    void buildPolice(BuiltBike& b, eng::GameObject& mainBody);
    void buildViews(BuiltBike& b);
    eng::GameObject& tyreEffectTemplate();

    eng::World& world_;
    const BikeParkSettings& park_;
    const BikeParkAssets& assets_;
    eng::GameObject* tyreTemplate_ = nullptr;
};

}  // namespace td
