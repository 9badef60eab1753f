// One truck of the garage: its look, which the race shows as the player's or
// the opponent's body and the celebration truck's body, and its chassis mass.
// Every truck drives on the same physical rig; the player's rig takes the
// chosen truck's mass, nothing else of the look changes how it handles.
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace td {

enum class BodyShape { Pickup, Monster, Buggy, Van, Wedge, Dome };

struct TruckSpec {
    std::string name = "Truck";                   // shown in the garage, default "Truck"
    BodyShape shape = BodyShape::Pickup;          // silhouette of the body, default pickup
    eng::Vec3 bodySize{3.2f, 0.9f, 1.7f};         // m: length along the heading, height, width; default 3.2 x 0.9 x 1.7
    float cabinLength = 0.45f;                    // fraction of the body length the cabin takes, 0.2..0.8, default 0.45
    float cabinHeight = 0.7f;                     // m, height of the cabin above the body, default 0.7
    eng::Color bodyColor{0.8f, 0.15f, 0.1f};      // main paint, default red
    eng::Color accentColor{0.95f, 0.85f, 0.2f};   // stripes, bumpers and roll bar, default yellow
    eng::Color windowColor{0.15f, 0.2f, 0.28f};   // glass, default dark blue-grey
    eng::Color rimColor{0.75f, 0.75f, 0.78f};     // wheel rims, default silver
    eng::Color tyreColor{0.08f, 0.08f, 0.08f};    // tyres, default near black
    float wheelScale = 1.0f;                      // tyre radius as a multiple of the rig's wheel, 0.9..1.15, default 1
    float tyreWidth = 0.55f;                      // m, visual tyre width, 0.3..0.9, default 0.55
    float chassisMass = 0;                        // kg, the player's chassis with this truck, 20..5000; default 0: the rig's
};

const char* bodyShapeName(BodyShape s);
bool bodyShapeFromName(const std::string& name, BodyShape& out);

}  // namespace td
