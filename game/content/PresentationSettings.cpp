/*
 * Reads the race's presentation settings over a set of defaults. load creates the default struct
 * and hands its parts to the readers, which pass each field's present value as the fallback and
 * write the result back. The fields are mostly checked one by one; the truck looks are accepted or
 * refused as a whole, and the idle and top rpm are also checked against each other.
 */
#include "game/content/PresentationSettings.h"

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

void readSigns(const JsonFields& f, SignSettings& s) {
    s.first = f.number("first", s.first, 0, 1000);
    s.spacing = f.number("spacing", s.spacing, 5, 1000);
    s.z = f.number("z", s.z, -50, 60);
    s.height = f.number("height", s.height, 0.5f, 20);
    s.boardWidth = f.number("boardWidth", s.boardWidth, 0.2f, 20);
    s.boardHeight = f.number("boardHeight", s.boardHeight, 0.2f, 20);
    s.spinnerRadius = f.number("spinnerRadius", s.spinnerRadius, 0.2f, 10);
    s.spinnerSpeed = f.number("spinnerSpeed", s.spinnerSpeed, -2000, 2000);
}

// levelCount must be the number of levels in use, since it bounds the level index a display truck
// may name.
void readDisplayTrucks(const JsonFields& f, DisplayTruckSettings& d, int levelCount) {
    d.angularSpeed = f.number("angularSpeed", d.angularSpeed, 0, 3000);
    d.torque = f.number("torque", d.torque, 0, 1e5f);
    d.maxTurnAngle = f.number("maxTurnAngle", d.maxTurnAngle, 5, 45);
    d.circleRadius = f.number("circleRadius", d.circleRadius, 1, 40);
    d.padSize = f.number("padSize", d.padSize, 8, 100);
    if (const auto& looks = f.json().find("looks"); looks != f.json().end()) {
        std::vector<int> read;
        bool ok = looks->is_array() && !looks->empty();
        // Once ok is false the && skips the remaining tests, and is_number_integer comes before
        // get, so no value of another type is converted.
        if (ok)
            for (const auto& v : *looks) ok = ok && v.is_number_integer() && v.get<int>() >= 0;
        if (ok) {
            for (const auto& v : *looks) read.push_back(v.get<int>());
            // Replaces the default looks as a whole. One bad entry, such as -1 in [3, -1], refuses
            // the list and keeps all the defaults.
            d.looks = read;
        } else {
            eng::Log::error(f.where() + ": field \"looks\" must list truck indices; using the default");
        }
    }
    // Cleared before the early returns, so a missing or malformed list means no display trucks.
    d.trucks.clear();
    const auto it = f.json().find("trucks");
    if (it == f.json().end()) return;
    if (!it->is_array()) {
        eng::Log::error(f.where() + ": field \"trucks\" is not a list; no display trucks");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_object()) {
            eng::Log::error(f.where() + ": trucks[" + std::to_string(i) + "] is not an object; skipped");
            continue;
        }
        JsonFields t((*it)[i], f.where() + " trucks[" + std::to_string(i) + "]");
        DisplayTruckSpec s;
        // The fallback -1 lies outside the valid range on purpose: it marks a truck without a
        // level, which the next test skips. The position fields have usable defaults, the level
        // has none.
        s.level = t.integer("level", -1, 0, levelCount - 1);
        if (s.level < 0) {
            eng::Log::error(t.where() + ": no usable \"level\"; skipped");
            continue;
        }
        s.at = t.number("at", s.at, 0, 5000);
        s.z = t.number("z", s.z, 12, 60);
        d.trucks.push_back(s);
    }
}

void readEngine(const JsonFields& f, EngineSoundSettings& e) {
    e.accelerationSpeed = f.number("accelerationSpeed", e.accelerationSpeed, 0, 10000);
    e.maxRPM = f.number("maxRPM", e.maxRPM, 500, 20000);
    e.idle = f.number("idle", e.idle, 100, 5000);
    e.userControl = f.flag("userControl", e.userControl);
    e.synthMinRpm = f.number("synthMinRpm", e.synthMinRpm, 50, 5000);
    e.cylinders = f.integer("cylinders", e.cylinders, 1, 16);
    e.playerGain = f.number("playerGain", e.playerGain, 0, 1);
    e.opponentGain = f.number("opponentGain", e.opponentGain, 0, 1);
    e.skidSquealHz = f.number("skidSquealHz", e.skidSquealHz, 100, 5000);
    e.impactVolume = f.number("impactVolume", e.impactVolume, 0, 1);
    // Each value can be within its own range and still clash with the other. Both are reset
    // together because one alone might not help: idle 800 with maxRPM 600 would become 900 against
    // 600.
    if (e.idle >= e.maxRPM) {
        eng::Log::error(f.where() + ": \"idle\" must lie below \"maxRPM\"; using the default rpm range");
        e.idle = EngineSoundSettings{}.idle;
        e.maxRPM = EngineSoundSettings{}.maxRPM;
    }
}

}  // namespace

PresentationSettings PresentationSettings::load(const std::string& path, int levelCount) {
    PresentationSettings s;
    nlohmann::json doc;
    // On failure the untouched defaults are returned, which include no display trucks.
    if (!readJsonFile(path, doc) || !doc.is_object()) {
        if (!doc.is_null()) eng::Log::error("content file " + path + " is not an object");
        eng::Log::error("using the built-in presentation settings");
        return s;
    }
    JsonFields root(doc, "presentation.json");
    // Each section is read through its own child, so the same key, such as "color" in the crown
    // and the skid marks, can occur in several.
    s.nameBox.maxNameChars = root.child("nameBox").integer("maxNameChars", s.nameBox.maxNameChars, 4, 64);
    JsonFields crown = root.child("crown");
    s.crown.spinSpeed = crown.number("spinSpeed", s.crown.spinSpeed, -2000, 2000);
    s.crown.size = crown.number("size", s.crown.size, 0.1f, 10);
    s.crown.color = crown.color("color", s.crown.color);
    readSigns(root.child("signs"), s.signs);
    readDisplayTrucks(root.child("displayTrucks"), s.displayTrucks, levelCount);
    JsonFields marks = root.child("skidmarks");
    s.skidmarks.color = marks.color("color", s.skidmarks.color);
    s.skidmarks.fullIntensitySlip = marks.number("fullIntensitySlip", s.skidmarks.fullIntensitySlip, 0.5f, 100);
    readEffectSettings(root.child("tyreSmoke"), s.tyreSmoke);
    readEngine(root.child("engineSound"), s.engine);
    return s;
}

}  // namespace td
