/*
 * Translates body shapes to names and back through one table, so a new shape needs a row here to
 * work in both directions.
 */
#include "game/content/TruckSpec.h"

namespace td {

namespace {
struct ShapeName {
    BodyShape shape;
    const char* name;
};
constexpr ShapeName kShapes[] = {{BodyShape::Pickup, "pickup"}, {BodyShape::Monster, "monster"},
                                 {BodyShape::Buggy, "buggy"},   {BodyShape::Van, "van"},
                                 {BodyShape::Wedge, "wedge"},   {BodyShape::Dome, "dome"}};
}  // namespace

const char* bodyShapeName(BodyShape s) {
    for (const auto& e : kShapes)
        if (e.shape == s) return e.name;
    // Reached for a shape that has no row.
    return "pickup";
}

// Case-sensitive; `out` changes only on a match.
bool bodyShapeFromName(const std::string& name, BodyShape& out) {
    for (const auto& e : kShapes)
        if (name == e.name) {
            out = e.shape;
            return true;
        }
    return false;
}

}  // namespace td
