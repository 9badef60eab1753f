/*
 * Turns the followed bike's state into a camera pose, field of view and dashboard once per frame,
 * and passes on-screen input back to the bike's controller. `update` first fetches the controller
 * and body of `target`; `ShowBikeUI` and `place` run only after that check and use the pointers
 * untested. A changed `target` goes through `follow`, which also takes over the new bike's views
 * and rider. `CameraSwitch` steps `Switch`, and `place` reads it to choose between the chase view
 * and a fixed view.
 */
#include "game/vehicles/bike/BikeCameraMivo.h"

#include <cmath>
#include <string>

#include "engine/anim/Rotations.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#include "game/vehicles/bike/BikeMath.h"
#include "game/vehicles/bike/PoliceLights.h"

namespace td {

using namespace bikemath;

namespace {
constexpr eng::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};
}

// The cached controller and body are left out because `update` fetches them again from `target`.
void BikeCameraMivo::remapReferences(const eng::RefMap& map) {
    map.remap(target);
    map.remap(BikerMan);
    map.remap(cameraSwitchView);
    map.remap(BikeUI.tachometerNeedle);
    map.remap(BikeUI.barShiftGUI);
    map.remap(BikeUI.speedText);
    map.remap(BikeUI.GearText);
}

// A null bike clears both cached pointers; a bike without a controller leaves the previous views
// and rider in place.
void BikeCameraMivo::follow(eng::GameObject* bike) {
    target = bike;
    bikeScript = bike ? bike->getComponent<BikeControlMivo>() : nullptr;
    myRigidbody = bike ? bike->getComponent<eng::RigidBody>() : nullptr;
    if (bikeScript) {
        cameraSwitchView = bikeScript->bikeSetting.cameraSwitchView;
        BikerMan = bikeScript->bikeSetting.bikerMan;
    }
}

void BikeCameraMivo::start() { follow(target); }

void BikeCameraMivo::BikeAccelForward(float amount) {
    // Clamping alone would let NaN through to the physics, so a non-finite value becomes 0; an
    // input of 3 becomes 1.
    if (bikeScript) bikeScript->accelFwd = std::isfinite(amount) ? std::clamp(amount, -1.0f, 1.0f) : 0.0f;
}
void BikeCameraMivo::BikeAccelBack(float amount) {
    if (bikeScript) bikeScript->accelBack = std::isfinite(amount) ? std::clamp(amount, -1.0f, 1.0f) : 0.0f;
}
void BikeCameraMivo::BikeSteer(float amount) {
    if (bikeScript) bikeScript->steerAmount = std::isfinite(amount) ? std::clamp(amount, -1.0f, 1.0f) : 0.0f;
}
void BikeCameraMivo::BikeHandBrake(bool on) {
    if (bikeScript) bikeScript->brake = on;
}
void BikeCameraMivo::BikeShift(bool on) {
    if (bikeScript) bikeScript->shift = on;
}

// With two fixed views `Switch` runs 0, 1, 2, 0; with none it stays at 0.
void BikeCameraMivo::CameraSwitch() {
    ++Switch;
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void BikeCameraMivo::RestBike() {
    if (restTime != 0 || !myRigidbody) return;
    myRigidbody->addForce(eng::Vec3::up() * kResetForce);
    // The new heading is this camera's yaw, not the bike's; pitch and roll are cleared.
    myRigidbody->setRotation(eng::Quat::euler(0, transform().eulerAngles().y, 0));
    restTime = kResetCoolDown;
}

void BikeCameraMivo::PoliceLightSwitch() {
    PoliceLights* pl = target ? target->getComponentInChildren<PoliceLights>(true) : nullptr;
    if (!pl) return;
    PLValue = PLValue == 0 ? 1 : 0;
    pl->activeLight = PLValue == 1;
}

float BikeCameraMivo::AdjustLineOfSight(const eng::Vec3& pivot, const eng::Vec3& direction) {
    auto* physics = world().findSystem<eng::PhysicsWorld>();
    eng::RaycastHit hit;
    // A zero mask skips the ray, and a hit can only shorten the chase distance because the ray is
    // no longer than `distance`.
    if (physics && lineOfSightMask != 0 && physics->raycast(pivot, direction, hit, distance, lineOfSightMask))
        return hit.distance;
    return distance;
}

void BikeCameraMivo::ShowBikeUI() {
    const BikeControlMivo& b = *bikeScript;
    gearst = b.currentGear;
    if (BikeUI.speedText) BikeUI.speedText->setText(std::to_string(static_cast<int>(b.speed)));
    if (eng::Text* g = BikeUI.GearText) {
        std::string text = "N";
        eng::Color c = kWhite;
        if (b.bikeSetting.automaticGear) {
            if (gearst > 0 && b.speed > 1) text = std::to_string(gearst), c = kGreen;
            else if (gearst == 0 && b.speed > 1) text = "R", c = kRed;
        } else if (!b.NeutralGear) {
            if (gearst >= 1) text = std::to_string(gearst), c = kGreen;
            else text = "R", c = kRed;
        }
        g->setText(text);
        g->color = c;
    }
    // 700 rpm gives 700 / 20 - 175 = -140 degrees; from 5300 rpm the needle rests at 90.
    thisAngle = std::clamp(b.motorRPM / 20 - 175, -180.0f, 90.0f);
    if (BikeUI.tachometerNeedle)
        BikeUI.tachometerNeedle->transform().setLocalRotation(eng::Quat::euler(0, 0, -thisAngle));
    if (BikeUI.barShiftGUI) BikeUI.barShiftGUI->transform().setLocalScale({b.powerShift / 100, 1, 1});
}

void BikeCameraMivo::place(float dt) {
    eng::Transform& cam = transform();
    eng::Transform& bike = target->transform();
    if (bikeScript->crash) {
        if (BikerMan) cam.lookAt(BikerMan->transform().position());
        return;
    }
    if (Switch == 0) {
        float yaw = SmoothAngle(cam.eulerAngles().y, bike.eulerAngles().y, yVelocity, smooth, dt);
        // The camera's own yaw is the next frame's starting angle, so a non-finite value would
        // persist; snapping to the bike and clearing the velocity ends it.
        if (!std::isfinite(yaw)) yaw = bike.eulerAngles().y, yVelocity = 0;
        cam.setEulerAngles({Angle, yaw, 0});
        // Must follow the rotation above, since the backward direction includes the pitch: at 20
        // degrees and 5 m the camera sits about 4.7 m behind and 1.7 m above the pivot.
        eng::Vec3 v = -cam.forward();
        eng::Vec3 pivot = bike.position() + eng::Vec3{0, height, 0};
        cam.setPosition(pivot + v * AdjustLineOfSight(pivot, v));
        return;
    }
    size_t view = static_cast<size_t>(Switch - 1);
    // `Switch` survives a change of bike and may exceed the new bike's list; the camera then stays
    // where it is.
    if (view >= cameraSwitchView.size() || !cameraSwitchView[view]) return;
    eng::Transform& t = cameraSwitchView[view]->transform();
    cam.setPosition(t.position());
    cam.setRotation(eng::slerp(cam.rotation(), t.rotation(), dt * 5));
}

void BikeCameraMivo::update() {
    if (!target) return;
    if (!bikeScript || &bikeScript->gameObject() != target) follow(target);
    bikeScript = target->getComponent<BikeControlMivo>();
    myRigidbody = target->getComponent<eng::RigidBody>();
    if (!bikeScript || !myRigidbody) return;
    const float dt = world().time().deltaTime;
    if (eng::Input* in = world().findSystem<eng::Input>()) {
        if (in->getKeyDown(eng::Key::G)) RestBike();
        if (in->getKeyDown(eng::Key::R)) world().loadScene(world().activeSceneIndex());
        if (in->getKeyDown(eng::Key::E)) PoliceLightSwitch();
        if (in->getKeyDown(eng::Key::C)) CameraSwitch();
    }
    // `RestBike` tests for exactly zero, so the countdown has to land on it.
    restTime = MoveToward(restTime, 0, dt);
    ShowBikeUI();
    if (auto* c = gameObject().getComponent<eng::Camera>())
        c->fieldOfView = std::clamp(bikeScript->speed / 10 + 60, 60.0f, 90.0f);
    place(dt);
}

}  // namespace td
