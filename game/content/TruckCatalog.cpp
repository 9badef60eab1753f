/*
 * Produces a garage list of fixed length from a JSON file, backed by trucks computed from their
 * index. load() pairs each file entry with builtInTruck() of the same index, and readTruck() takes
 * that truck as the default for each field, so damage to one field or entry does not spread.
 * Whatever the file leaves out is topped up at the end. The trucks are stored in index order, so
 * an index means the same truck whether its data was read or generated.
 */
#include "game/content/TruckCatalog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// The hue is in turns and wraps, so 1.25 equals 0.25. For h 0.5, s 0.6, v 0.95 the sector is 3 and
// f is 0, giving p 0.38 and q 0.95: the colour (0.38, 0.95, 0.95). The `% 6` folds back a hue that
// rounds up to exactly 1.
eng::Color hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float i = std::floor(h * 6), f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

const char* const kBuiltInNames[] = {"Mud Buster", "Red Rocket", "Dune Hopper", "Iron Hauler", "Blue Bolt",
                                     "Hill Eater", "Sandstorm", "Night Owl", "Gravel King", "Thunder Box"};

// `d` is the built-in truck of the same index and supplies the default of each field.
TruckSpec readTruck(const JsonFields& f, const TruckSpec& d) {
    TruckSpec t;
    t.name = f.text("name", d.name);
    // Set before the lookup, because bodyShapeFromName() leaves its output alone when the name is
    // unknown.
    t.shape = d.shape;
    if (f.has("shape")) {
        std::string s = f.text("shape", bodyShapeName(d.shape));
        if (!bodyShapeFromName(s, t.shape))
            eng::Log::error(f.where() + ": unknown body shape \"" + s + "\"; using the default");
    }
    eng::Vec3 size = f.vec3("bodySize", d.bodySize);
    // One bad component discards all three: a size of 5 x 1 x 2 takes the whole default size, not
    // a mix of both.
    if (size.x < 2.0f || size.x > 4.5f || size.y < 0.4f || size.y > 1.6f || size.z < 1.2f || size.z > 2.4f) {
        eng::Log::error(f.where() + ": field \"bodySize\" is out of range; using the default");
        size = d.bodySize;
    }
    t.bodySize = size;
    t.cabinLength = f.number("cabinLength", d.cabinLength, 0.2f, 0.8f);
    t.cabinHeight = f.number("cabinHeight", d.cabinHeight, 0.2f, 1.2f);
    t.bodyColor = f.color("bodyColor", d.bodyColor);
    t.accentColor = f.color("accentColor", d.accentColor);
    t.windowColor = f.color("windowColor", d.windowColor);
    t.rimColor = f.color("rimColor", d.rimColor);
    t.tyreColor = f.color("tyreColor", d.tyreColor);
    t.wheelScale = f.number("wheelScale", d.wheelScale, 0.9f, 1.15f);
    t.tyreWidth = f.number("tyreWidth", d.tyreWidth, 0.3f, 0.9f);
    // builtInTruck() leaves the mass at 0, which means the rig's own mass and lies outside the
    // 20..5000 asked of the file.
    t.chassisMass = f.number("chassisMass", d.chassisMass, 20, 5000);
    return t;
}

}  // namespace

// Depends on `i` alone, so a truck looks the same on every run. `i` must not be negative, since it
// indexes the name table.
TruckSpec TruckCatalog::builtInTruck(int i) {
    TruckSpec t;
    constexpr int kNames = sizeof(kBuiltInNames) / sizeof(kBuiltInNames[0]);
    t.name = kBuiltInNames[i % kNames];
    // Names repeat after ten trucks with a number added: index 23 becomes "Iron Hauler 3".
    if (i >= kNames) {
        t.name.push_back(' ');
        t.name.append(std::to_string(i / kNames + 1));
    }
    t.shape = static_cast<BodyShape>(i % 6);
    // 7 and 10 share no factor, so ten neighbouring trucks get ten different values of k: 0, 7/9,
    // 4/9 and so on. The other multipliers scatter their sizes in the same way.
    float k = static_cast<float>((i * 7) % 10) / 9.0f;
    t.bodySize = {2.8f + 0.8f * k, 0.7f + 0.3f * static_cast<float>((i * 3) % 5) / 4.0f, 1.5f + 0.4f * k};
    t.cabinLength = 0.35f + 0.2f * static_cast<float>(i % 3) / 2.0f;
    t.cabinHeight = 0.5f + 0.3f * static_cast<float>((i * 5) % 4) / 3.0f;
    // Stepping the hue by the golden ratio keeps neighbours apart: 0, 0.618, 0.236, 0.854. The
    // accent sits half a turn away, on the opposite hue.
    t.bodyColor = hsv(static_cast<float>(i) * 0.618034f, 0.75f, 0.85f);
    t.accentColor = hsv(static_cast<float>(i) * 0.618034f + 0.5f, 0.6f, 0.95f);
    t.rimColor = (i % 2) ? eng::Color(0.75f, 0.75f, 0.78f) : eng::Color(0.9f, 0.75f, 0.2f);
    t.wheelScale = 0.95f + 0.2f * static_cast<float>((i * 11) % 10) / 9.0f * 0.9f;
    t.wheelScale = std::clamp(t.wheelScale, 0.9f, 1.15f);
    t.tyreWidth = 0.45f + 0.3f * static_cast<float>((i * 13) % 7) / 6.0f;
    return t;
}

TruckCatalog TruckCatalog::builtIn() {
    TruckCatalog c;
    for (int i = 0; i < kTruckCount; ++i) c.trucks_.push_back(builtInTruck(i));
    return c;
}

TruckCatalog TruckCatalog::load(const std::string& path) {
    nlohmann::json doc;
    // The order matters: the object test comes before the key lookup, and contains() before [],
    // which would otherwise insert a missing key.
    if (!readJsonFile(path, doc) || !doc.is_object() || !doc.contains("trucks") || !doc["trucks"].is_array()) {
        if (!doc.is_null()) eng::Log::error("content file " + path + " has no \"trucks\" list");
        eng::Log::error("using the built-in truck line-up");
        return builtIn();
    }
    TruckCatalog c;
    c.fromFile_ = true;
    const auto& list = doc["trucks"];
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kTruckCount); ++i) {
        TruckSpec fallback = builtInTruck(static_cast<int>(i));
        std::string where = "trucks.json trucks[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            eng::Log::error(where + " is not an object; using the built-in truck");
            c.trucks_.push_back(fallback);
            continue;
        }
        c.trucks_.push_back(readTruck(JsonFields(list[i], where), fallback));
    }
    if (list.size() > static_cast<size_t>(kTruckCount))
        eng::Log::error("trucks.json lists " + std::to_string(list.size()) + " trucks; the garage holds " +
                        std::to_string(kTruckCount) + ", the rest are ignored");
    if (c.trucks_.size() < static_cast<size_t>(kTruckCount)) {
        eng::Log::error("trucks.json lists " + std::to_string(c.trucks_.size()) + " trucks; the missing ones are built in");
        // Starts at the current size so that each added truck has the look of its own index; with
        // 38 entries, trucks 38 and 39 are added.
        for (int i = static_cast<int>(c.trucks_.size()); i < kTruckCount; ++i) c.trucks_.push_back(builtInTruck(i));
    }
    return c;
}

// Needs at least one truck for the clamp bounds to be valid. load() and builtIn() ensure that; a
// default-constructed catalog is empty.
const TruckSpec& TruckCatalog::truck(int index) const {
    index = std::clamp(index, 0, count() - 1);
    return trucks_[static_cast<size_t>(index)];
}

}  // namespace td
