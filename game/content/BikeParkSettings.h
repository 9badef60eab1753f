// The numbers a designer tunes for the bike park, read from bikepark.json:
// the bike (its controller's settings, wheels and body), the rider, the
// camera, the police lights, the surfaces and where the ramps, jumps, walls
// and obstacles stand. Every value is range-checked on the way in; a bad or
// missing value logs an error and keeps its default.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/vehicles/bike/BikeControlMivo.h"

namespace td {

struct BikeBodySettings {
    float mass = 1000;          // kg, the bike's rigid body, default 1000
    float drag = 0.02f;         // 1/s, linear drag, default 0.02
    float angularDrag = 10;     // 1/s, angular drag (the step sets it while rolling), default 10
    float wheelBase = 1.45f;    // m, front to rear axle, default 1.45
    float axleHeight = -0.25f;  // m, axle centres below the bike's origin, default -0.25
};

struct RiderSettings {
    float RestTime = 5;     // s the fallen rider lies before being put back, default 5
    bool ikActive = true;   // hands and feet pinned to the bike, default true
    float mass = 75;        // kg, the rider's ragdoll, default 75
    float throwSpeed = 12;  // m/s, fastest the thrown-off rider leaves the bike, default 12
};

struct BikeCameraSettings {
    float smooth = 0.3f;    // s, chase turn smoothing, default 0.3
    float distance = 5;     // m, chase distance, default 5
    float height = 1;       // m, pivot above the bike, default 1
    float Angle = 20;       // deg, chase pitch, default 20
};

// One ground surface of the park.
struct SurfaceSettings {
    std::string tag = "street";          // collider tag, default "street"
    bool grounded = false;               // tyre effect whenever rolling, default false
    eng::Color groundColor{0.3f, 0.3f, 0.3f};  // colour of the ground, default grey
    eng::Color brakeColor{0, 0, 0, 0};   // tyre effect start colour, default clear
    float noiseCutoff = 2000;            // Hz, colour of its rolling and sliding noise, default 2000
    float friction = 1;                  // friction of the ground collider, default 1
    eng::Vec3 centre{};                  // m, middle of the patch on the ground, default (0, 0, 0)
    eng::Vec3 size{40, 2, 40};           // m, patch size (x, thickness, z), default 40 x 2 x 40
};

// A box in the park: a ramp (tilted), a wall or an obstacle.
struct ParkBlock {
    eng::Vec3 centre{};      // m, default (0, 0, 0)
    eng::Vec3 size{1, 1, 1}; // m, default 1 x 1 x 1
    eng::Vec3 euler{};       // deg, rotation, default (0, 0, 0)
};

struct BikeParkSettings {
    BikeSetting bike;                      // the controller's settings (gears, power, springs...)
    WheelSetting wheels;                   // radius, wheel mass, travel
    std::vector<float> efficiencyTable = BikeControlMivo::defaultEfficiencyTable();  // torque efficiency per 250 rpm
    ControlMode controlMode = ControlMode::simple;  // "simple" (keyboard, controller) or "touch" (on-screen), default simple
    BikeBodySettings body;
    RiderSettings rider;
    BikeCameraSettings camera;
    float policeSteps = 20;                // police light steps per second, default 20
    eng::Color skidColor{0.05f, 0.05f, 0.05f, 1};  // tyre marks, default near black
    float skidWidth = 0.15f;               // m, width of a tyre mark, default 0.15
    std::vector<SurfaceSettings> surfaces; // default: the built-in four
    std::vector<ParkBlock> ramps;          // default: the built-in ones
    std::vector<ParkBlock> walls;          // default: the built-in ones
    std::vector<eng::Vec3> bikeStarts{{-2, 0, -20}, {2, 0, -20}};  // m, start of each bike, default two

    static BikeParkSettings builtIn();
    static BikeParkSettings load(const std::string& path);
};

}  // namespace td
