// The race's looks and sounds that do not change the outcome, read from
// presentation.json: name boxes, crown, signs and spinners along the tracks,
// display trucks, skid marks, tyre smoke and the engine sound. Every value
// is range-checked on the way in; a bad or missing value logs an error and
// keeps its default below.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/content/GameSettings.h"

namespace td {

struct NameBoxSettings {
    int maxNameChars = 14;  // characters a name box shows before it cuts a name with "...", default 14
};

struct CrownSettings {
    float spinSpeed = 90;                    // deg/s about its own up axis, default 90
    float size = 1.5f;                       // m across, default 1.5
    eng::Color color{1.0f, 0.8f, 0.15f};     // gold, default (1, 0.8, 0.15)
};

// Signs along every track: billboards that turn to the camera and pinwheels
// that spin about their forward axis, alternating every `spacing` metres.
struct SignSettings {
    float first = 20;          // m after the start line of the first sign, default 20
    float spacing = 45;        // m between signs, default 45
    float z = 6.5f;            // m, world z of the signs (behind the track), default 6.5
    float height = 3.2f;       // m, board centre above the ground, default 3.2
    float boardWidth = 3.6f;   // m, billboard width, default 3.6
    float boardHeight = 1.8f;  // m, billboard height, default 1.8
    float spinnerRadius = 1.2f;  // m, pinwheel blade length, default 1.2
    float spinnerSpeed = 120;    // deg/s, pinwheel spin, default 120
};

// One display truck circling in a level's scenery.
struct DisplayTruckSpec {
    int level = 0;    // level index
    float at = 60;    // m after the start line
    float z = 28;     // m, world z of its pad's centre (behind the track)
};

struct DisplayTruckSettings {
    float angularSpeed = 400;   // deg/s motor target at full throttle, default 400
    float torque = 600;         // N*m per wheel, default 600
    float maxTurnAngle = 35;    // deg of steering at full lock, default 35
    float circleRadius = 6;     // m, the circle it drives: it starts this far from the pad's centre, default 6
    float padSize = 26;         // m, side of the square dirt pad it circles on, default 26
    std::vector<int> looks{3, 8, 14, 21, 27, 33};  // garage truck looks it picks from, default six
    std::vector<DisplayTruckSpec> trucks;           // where they stand, default none
};

struct SkidmarkSettings {
    eng::Color color{0.08f, 0.07f, 0.06f, 1};  // streak colour (opacity comes from the slip), default near black
    float fullIntensitySlip = 6;  // m/s of wheel slip that gives the darkest mark, loudest squeal; half of it smokes, default 6
};

// The engine sound of each race truck: the synthesiser's rpm range and
// layers, and CarSoundSystem_Mivo's speed-to-rpm mapping.
struct EngineSoundSettings {
    float accelerationSpeed = 3.5f;  // rpm per (100 x m/s) of chassis speed, default 3.5 (20 m/s gives 7000)
    float maxRPM = 7000;             // rpm, default 7000
    float idle = 900;                // rpm, default 900
    bool userControl = true;         // a released throttle lets the rpm sink, default on
    float synthMinRpm = 400;         // rpm, lowest the synthesiser plays (below idle so the decay is heard), default 400
    int cylinders = 8;               // for the synthesised layers, default 8
    float playerGain = 0.8f;         // 0..1 trim of the player's engine layers, default 0.8
    float opponentGain = 0.45f;      // 0..1 trim of the rival's engine layers, default 0.45
    float skidSquealHz = 1150;       // Hz, pitch of the tyre squeal loop, default 1150
    float impactVolume = 0.6f;       // 0..1, tyre impact thud, default 0.6
};

struct PresentationSettings {
    NameBoxSettings nameBox;
    CrownSettings crown;
    SignSettings signs;
    DisplayTruckSettings displayTrucks;
    SkidmarkSettings skidmarks;
    EffectSettings tyreSmoke{{0.88f, 0.88f, 0.86f, 0.8f}, 0.7f, 3.5f, 1.4f, 1.3f, -0.05f, 30, 0, 40, 1, true, false};
    EngineSoundSettings engine;

    // Reads `path`; a missing or broken file logs an error and gives the defaults.
    static PresentationSettings load(const std::string& path, int levelCount);
};

}  // namespace td
