// The motorbike camera: follows the bike from behind and never looks
// through walls (it moves in front of whatever blocks the view), offers
// fixed views (key C), widens the view with speed, looks at the fallen
// rider after a crash, draws the dashboard (speed, gear, rev needle, boost
// bar) and carries the entry points of the on-screen controls. Debug keys:
// G puts the bike upright, R reloads the scene, E switches police lights.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Camera;
class Image;
class Input;
class RigidBody;
class Text;
}  // namespace eng

namespace td {

class BikeControlMivo;

struct BikeUIClass {
    eng::Image* tachometerNeedle = nullptr;  // rev needle, turned about the screen's z, default none
    eng::Image* barShiftGUI = nullptr;       // boost bar, scaled across, default none
    eng::Text* speedText = nullptr;          // speed read-out, default none
    eng::Text* GearText = nullptr;           // gear read-out, default none
};

class BikeCameraMivo : public eng::ComponentT<BikeCameraMivo> {
public:
    static constexpr float kResetForce = 500000;  // N, world-up push of a reset
    static constexpr float kResetCoolDown = 2;    // s between resets

    eng::GameObject* target = nullptr;          // the bike followed, default none
    eng::GameObject* BikerMan = nullptr;        // the rider, from the bike's settings
    float smooth = 0.3f;                        // s, smoothing time of the chase turn, default 0.3
    float distance = 5;                         // m, chase distance behind the pivot, default 5
    float height = 1;                           // m, pivot above the bike, default 1
    float Angle = 20;                           // deg, downward pitch of the chase view, default 20
    std::vector<eng::GameObject*> cameraSwitchView;  // fixed views, from the bike's settings
    BikeUIClass BikeUI;
    uint32_t lineOfSightMask = 0;               // layers that block the view, default none
private:
    float yVelocity = 0, xVelocity = 0;
public:
    int Switch = 0;                             // state: 0 chase view, n fixed view n
private:
    int gearst = 0;
    float thisAngle = -150;
    float restTime = 0;
    eng::RigidBody* myRigidbody = nullptr;
    BikeControlMivo* bikeScript = nullptr;
    int PLValue = 0;

public:
    // On-screen controls.
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool on);
    void BikeShift(bool on);
    void CameraSwitch();
    void RestBike();
    void PoliceLightSwitch();

    // Takes the bike's controller, body, views and rider (BikeSwitch calls it too).
    void follow(eng::GameObject* bike);
    float needleAngle() const { return thisAngle; }
    float resetCoolDown() const { return restTime; }
    int policeToggle() const { return PLValue; }

    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    void ShowBikeUI();
    float AdjustLineOfSight(const eng::Vec3& pivot, const eng::Vec3& direction);
    void place(float dt);
};

}  // namespace td
