/*
 * Rights the truck by writing a raised, upright pose either to its rigid body or, without one, to
 * its transform, and passes the quit and replay requests on to the world.
 */
#include "game/race/ResetVehicle.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {
constexpr float kLift = 1.0f;                   // units the truck is raised
constexpr eng::Vec3 kUprightEuler{0, 90, 0};   // degrees: level, heading down the track
}  // namespace

void ResetVehicle::resetVehicle() {
    const eng::Quat upright = eng::Quat::euler(kUprightEuler);
    if (auto* body = gameObject().getComponent<eng::RigidBody>()) {
        // The lift starts from the body's own position, not the transform's, and the early return
        // leaves the transform unwritten here.
        eng::Vec3 p = body->position();
        p.y += kLift;
        body->setPosition(p);
        body->setRotation(upright);
        return;
    }
    eng::Vec3 p = transform().position();
    p.y += kLift;
    transform().setPositionAndRotation(p, upright);
}

void ResetVehicle::Quit() {
    world().app().quit();
    world().requestQuit();
}

void ResetVehicle::ResetScene() {
    std::string name = world().activeSceneName();
    if (name.empty()) {
        eng::Log::error("ResetVehicle: no scene is running, nothing to reload");
        return;
    }
    world().loadScene(name);
}
