// The numbers a designer tunes for the race scene, read from settings.json:
// the physical truck rig, the truck controller's editor values, the race
// camera and the race layout. Every value is range-checked on the way in;
// a bad or missing value logs an error and keeps its default below.
#pragma once
#include <string>
#include <vector>

#include "engine/app/PlatformSettings.h"

#include "engine/core/Math.h"
#include "engine/net/WebRequests.h"
#include "engine/render/Renderer.h"

namespace td {

// The one physical truck both sides drive. Truck-local axes: x to the right,
// y up, z forward (the race turns the truck to head along world +X).
struct TruckRigSettings {
    float chassisMass = 160;                   // kg, body rigid body, default 160
    eng::Vec3 chassisSize{1.1f, 0.55f, 3.0f};  // m, chassis collider (width, height, length), default 1.1 x 0.55 x 3
    float chassisDrag = 0.05f;                 // 1/s, linear drag of the chassis, default 0.05
    float chassisAngularDrag = 0.8f;           // 1/s, angular drag of the chassis (calms pitching), default 0.8
    float hubMass = 20;                        // kg, each suspension strut and steering knuckle, default 20
    float wheelMass = 25;                      // kg, each wheel, default 25
    float wheelRadius = 0.6f;                  // m, physical tyre radius, default 0.6
    float wheelWidth = 0.5f;                   // m, physical tyre width, default 0.5
    float wheelFriction = 1.1f;                // tyre grip coefficient, default 1.1
    float chassisFriction = 0.5f;              // friction of the body when it scrapes the ground, default 0.5
    float wheelBase = 2.7f;                    // m, front to rear axle, default 2.7
    float trackHalfWidth = 0.9f;               // m, wheel centre from the truck's middle (x), default 0.9
    float axleHeight = -0.55f;                 // m, wheel centre below the chassis origin (y), default -0.55
    eng::Vec3 centerOfMassMarker{0, -0.45f, 0.1f};  // m, chassis-local centre of mass used while the chassis touches something, default (0, -0.45, 0.1)
    float suspensionTravel = 0.22f;            // m, each way from rest, default 0.22
    float suspensionForce = 14000;             // N/m, suspension spring (SuspensionJoints), default 14000
    float suspensionDamper = 900;              // N*s/m, suspension damper (SuspensionJoints), default 900
    float steeringSpring = 30000;              // N*m/rad, steering hinge spring to the straight-ahead angle, default 30000
    float steeringDamper = 600;                // N*m*s/rad, steering hinge damper, default 600
    float wheelMaxAngularVelocity = 40;        // rad/s, wheel spin cap, default 40
    float wheelRollingFriction = 0.01f;        // m, tyre rolling resistance (torque per contact force), default 0.01
    bool roundWheelContact = true;             // tyres touch as a ball of their radius (cheap, exact in the side view), default true
};

// Editor values of the truck controller and its engine sound.
struct ControllerSettings {
    float torque = 1000;          // N*m per driven wheel (the opponent's; the player's comes from upgrades), default 1000
    float angularSpeed = 800;     // deg/s at full throttle before tuning, default 800
    float maxTurnAngle = 20;      // deg of steering at full input, default 20
    float downForce = 500;        // N while grounded (the opponent's), default 500
    float rayDistance = 10;       // m of the grounded probe before tuning, default 10
    float skidWidth = 0.5f;       // m, default 0.5
    float minPitch = 0.7f;        // engine pitch at standstill, default 0.7
    float maxPitch = 1.9f;        // engine pitch at speed, default 1.9
    float engineRpm = 1100;       // rpm the engine loop is recorded at, default 1100
    float engineVolume = 0.5f;    // start volume of the engine loop 0..1, default 0.5
    bool allWheelDrive = true;    // default true
    bool allWheelTurn = false;    // default false
    bool allWheelBrake = true;    // default true
};

// The trucks' headlights (lit on the night level).
struct HeadlightSettings {
    float range = 35;          // m, default 35
    float spotAngle = 55;      // deg, full cone, default 55
    float intensity = 2.5f;    // multiplier, default 2.5
    float pitch = 8;           // deg below the heading, default 8
    eng::Color color{1.0f, 0.95f, 0.8f};  // default warm white
};

// The race camera (CarSmoothFollow) and its view.
struct CameraSettings {
    eng::Vec3 offset{4.5f, 3.2f, -18};   // m from the player's truck to the camera, default (4.5, 3.2, -18)
    eng::Vec3 movedOffest{0.2f, 0, 0};   // m added in every physics step while "Horizontal" is pushed right (taken while left): the camera settles movedOffest / (smoothSpeed x 0.02 s) ahead, default (0.2, 0, 0) = 2.5 m
    float smoothSpeed = 4;               // 1/s, follow rate, default 4
    float pitch = 6;                     // deg the camera looks down, default 6
    float fieldOfView = 60;              // deg, default 60
};

// Where things stand in the race scene.
struct RaceLayout {
    float finishX = 420;                 // m, world x of the finish line (every track ends there), default 420
    float playerLaneZ = -1.5f;           // m, world z the player's truck drives at, default -1.5
    float opponentLaneZ = 1.5f;          // m, world z the opponent's truck drives at, default 1.5
    float startClearance = 1.25f;        // m above the ground at the start points (truck origin), default 1.25
    float startInset = 12;               // m from the track's first metre to the start points, default 12
    float startFootprint = 2.5f;         // m before and after a start point whose ground the waiting truck clears, default 2.5
    float trackWidth = 7;                // m, width of the driving strip, default 7
    float runUp = 30;                    // m of flat ground behind the track start, default 30
    float runOut = 90;                   // m of flat ground past the finish, default 90
    float sampleStep = 1;                // m between profile points of the track mesh, default 1
    float sceneryBatchCell = 40;         // m, trees and rocks are drawn as one mesh per material per cell this wide, default 40
    eng::Vec3 finishZoneSize{3, 10, 8};  // m, finish trigger box, default 3 x 10 x 8
    eng::Vec3 crownoffset{0, 5.2f, 0};   // m above the leader's truck, default (0, 5.2, 0)
    eng::Vec3 nameBoxoffset{0, 2.7f, 0}; // m above each truck, default (0, 2.7, 0)
    float fuelCanHeight = 1.0f;          // m above the ground of a can's centre, default 1
    eng::Vec3 fuelCanSize{1.2f, 1.6f, 1.6f};  // m, trigger box of a one-lane can (a two-lane can spans both lanes), default 1.2 x 1.6 x 1.6
    float groundFriction = 1.1f;         // friction of the track surface, default 1.1
    float speedZoneHeight = 4;           // m, trigger box height, default 4
    float maxSlope = 0.5f;               // rise over run a track may have (steeper hills are flattened), default 0.5
};

struct PhysicsSettings {
    float gravity = 9.81f;   // m/s^2, default 9.81
    int substeps = 1;        // Bullet substeps per fixed step, default 1
    int solverIterations = 10;  // default 10
};

// One particle effect as a designer tunes it.
struct EffectSettings {
    eng::Color color{1, 1, 1, 1};  // start colour, default white
    float size = 0.3f;             // m, start size, default 0.3
    float endSizeScale = 1;        // size at the end of a particle's life as a share of the start, default 1
    float speed = 5;               // m/s, start speed, default 5
    float lifetime = 1;            // s, default 1
    float gravity = 0.5f;          // share of gravity pulling the particles, default 0.5
    float coneAngle = 35;          // deg, emission cone, default 35
    int burst = 40;                // particles at each start, default 40
    float rate = 0;                // particles per second while playing, default 0
    float duration = 1;            // s of one cycle, default 1
    bool looping = false;          // default off
    bool additive = false;         // glowing blend, default off
};

class JsonFields;
// Reads one effect's fields over `e` (each bad or missing value keeps its own).
void readEffectSettings(const JsonFields& f, EffectSettings& e);

struct EffectsSettings {
    EffectSettings fuelBurst{{1.0f, 0.7f, 0.15f, 1}, 0.35f, 0.2f, 5, 0.9f, 0.6f, 80, 40, 0, 0.3f, false, true};
    EffectSettings playerWin{{0.3f, 0.7f, 1.0f, 1}, 0.3f, 1, 9, 2.2f, 0.5f, 35, 60, 90, 3, true, false};
    EffectSettings opponentWin{{1.0f, 0.35f, 0.25f, 1}, 0.3f, 1, 9, 2.2f, 0.5f, 35, 60, 90, 3, true, false};
};

// The menu scene: the garage's show room, the watch-a-video popup's
// progress pictures and the loading screen.
struct GarageSettings {
    // DarkImage fill by videos watched for a truck (entries 0..5), default 1, 0.8 .. 0
    std::vector<float> carfillvalues{1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    // progress-bar fill by videos watched (entries 0..5), default 0, 0.2 .. 1
    std::vector<float> slidervalues{0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    std::vector<std::string> tips{"Hold the pedal, mind the fuel."};  // loading-screen tip lines, one drawn per visit
    float turntableSpeed = 20;           // deg/s the show-room truck turns, default 20
    std::string displayLockedTruck;      // preset of the "open on the first locked truck" switch ("yes" = on), default off
    std::string rateEnable;              // preset of the rating-request switch ("yes" = on), default off
    int totalCarVideos = 5;              // videos that unlock a truck, 1..5, default 5
    int pictureWidth = 256;              // px, truck pictures of the garage, 32..1024, default 256
    int pictureHeight = 160;             // px, default 160
};

// The player profile panel.
struct ProfileSettings {
    int photoMaxSize = 512;  // px, the longest side a picked photo is stored with, default 512
};

// The renderer's quality levels, cheapest first: what each one draws.
struct QualitySettings {
    // low: no multisampling or shadows, a third of the particles, the 3D view at half size
    eng::RenderQuality low{0, 0, 40, 0.35f, 0.5f};
    // medium: 2x multisampling, a 1024 shadow map over 40 m, most particles, 3D view at 3/4 size
    eng::RenderQuality medium{2, 1024, 40, 0.7f, 0.75f};
    // high: 4x multisampling, a 2048 shadow map over 60 m, every particle, full size
    eng::RenderQuality high{4, 2048, 60, 1.0f, 1.0f};
};

struct GameSettings {
    TruckRigSettings rig;
    ControllerSettings controller;
    HeadlightSettings headlights;
    CameraSettings camera;
    RaceLayout layout;
    PhysicsSettings physics;
    EffectsSettings effects;
    GarageSettings garage;
    eng::PlatformSettings platform;  // store busy timeout, log rotation, profile photo caps
    ProfileSettings profile;
    eng::WebRequestSettings web;  // timeoutSeconds (s, default 30), maxBodyBytes (default 1 MiB), caBundle (default: the system's)
    QualitySettings quality;

    // Reads `path`; a missing or broken file logs an error and gives the defaults.
    static GameSettings load(const std::string& path);
};

}  // namespace td
