/*
 * Builds the list of levels, taking each one from a JSON file where it can and from a formula
 * where it cannot. load gives every list entry the built-in level of the same index as its
 * defaults, reads it with readLevel, then lets validate fit it to its own track length and the
 * slope limit. Short lists are topped up by index afterwards, so a loaded catalog holds at least
 * kMinLevels entries and later lookups rely on that. Built-in levels do not pass through validate;
 * builtInLevel keeps its hills clear of the run-in and caps their slope itself.
 */
#include "game/content/LevelCatalog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// kMaxLength also bounds positions while the JSON is read; validate compares them with the level's
// real length later.
constexpr float kMinLength = 120, kMaxLength = 600;  // m, track length limits
constexpr float kFinishRunIn = 25;                   // m before the finish that stay flat
constexpr float kBuiltInMaxSlope = 0.4f;             // rise over run of the steepest built-in hill

bool readLane(const std::string& s, Lane& out) {
    if (s == "player") out = Lane::Player;
    else if (s == "opponent") out = Lane::Opponent;
    else if (s == "both") out = Lane::Both;
    else return false;
    return true;
}

template <class T, class F>
void readList(const JsonFields& f, const char* key, std::vector<T>& out, F&& readOne) {
    // An absent key leaves the list empty. Lists are not taken from the fallback level, so a file
    // level without "hills" is flat.
    if (!f.has(key)) return;
    const auto& list = f.json()[key];
    if (!list.is_array()) {
        eng::Log::error(f.where() + ": field \"" + key + "\" is not a list; ignored");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = f.where() + "." + key + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            eng::Log::error(where + " is not an object; ignored");
            continue;
        }
        out.push_back(readOne(JsonFields(list[i], where)));
    }
}

LevelSpec readLevel(const JsonFields& f, const LevelSpec& d) {
    LevelSpec l;
    l.name = f.text("name", d.name);
    l.length = f.number("length", d.length, kMinLength, kMaxLength);
    readList(f, "hills", l.hills, [](const JsonFields& h) {
        HillSpec s;
        s.at = h.number("at", s.at, 0, kMaxLength);
        s.width = h.number("width", s.width, 4, 200);
        s.height = h.number("height", s.height, -15, 15);
        return s;
    });
    readList(f, "fuelCans", l.fuelCans, [](const JsonFields& c) {
        FuelCanSpec s;
        s.at = c.number("at", s.at, 0, kMaxLength);
        std::string lane = c.text("lane", "both");
        // A failed readLane leaves s.lane as it was, which is the struct's default, Both.
        if (!readLane(lane, s.lane)) eng::Log::error(c.where() + ": unknown lane \"" + lane + "\"; using both");
        return s;
    });
    readList(f, "speedZones", l.speedZones, [](const JsonFields& z) {
        SpeedZoneSpec s;
        s.at = z.number("at", s.at, 0, kMaxLength);
        s.length = z.number("length", s.length, 1, 60);
        s.force = z.number("force", s.force, -10000, 10000);
        std::string lane = z.text("lane", "both");
        if (!readLane(lane, s.lane)) eng::Log::error(z.where() + ": unknown lane \"" + lane + "\"; using both");
        return s;
    });
    l.rivalStart = f.number("rivalStart", d.rivalStart, 0, kMaxLength);
    l.skyTop = f.color("skyTop", d.skyTop);
    l.skyBottom = f.color("skyBottom", d.skyBottom);
    l.groundTop = f.color("groundTop", d.groundTop);
    l.groundSide = f.color("groundSide", d.groundSide);
    l.groundSideBottom = f.color("groundSideBottom", d.groundSideBottom);
    l.sunColor = f.color("sunColor", d.sunColor);
    l.sunIntensity = f.number("sunIntensity", d.sunIntensity, 0, 4);
    l.ambient = f.color("ambient", d.ambient);
    l.night = f.flag("night", d.night);
    l.scenery = f.integer("scenery", d.scenery, 0, 60);
    return l;
}

}  // namespace

// Changes the level in place. Hills are dropped before the slope is measured, so one that is
// thrown out cannot cause the others to be flattened.
void LevelCatalog::validate(LevelSpec& level, const std::string& where, float maxSlope) {
    // A 250 m track takes hills up to 225 m: one at 200 with width 30 ends at 230 and is dropped.
    float lastHillEnd = level.length - kFinishRunIn;
    auto bad = [&](const HillSpec& h) { return h.at < 0 || h.at + h.width > lastHillEnd; };
    size_t before = level.hills.size();
    level.hills.erase(std::remove_if(level.hills.begin(), level.hills.end(), bad), level.hills.end());
    if (level.hills.size() != before)
        eng::Log::error(where + ": " + std::to_string(before - level.hills.size()) +
                        " hill(s) run past the track's finish run-in; dropped");
    auto outside = [&](float at) { return at < 0 || at > level.length; };
    before = level.fuelCans.size();
    std::erase_if(level.fuelCans, [&](const FuelCanSpec& c) { return outside(c.at); });
    if (level.fuelCans.size() != before) eng::Log::error(where + ": fuel can(s) off the track; dropped");
    before = level.speedZones.size();
    // Both ends must lie on the track: on 250 m, a zone at 245 of length 8 ends at 253 and goes.
    std::erase_if(level.speedZones, [&](const SpeedZoneSpec& z) { return outside(z.at) || outside(z.at + z.length); });
    if (level.speedZones.size() != before) eng::Log::error(where + ": speed zone(s) off the track; dropped");
    if (level.rivalStart > level.length - kFinishRunIn) {
        level.rivalStart = level.length - kFinishRunIn;
        eng::Log::error(where + ": the rival's start lies in the finish run-in; moved to where the run-in begins");
    }
    float slope = level.maxSlope();
    // Height is a plain factor in the profile, so scaling all hills scales the slope alike. A
    // limit of 0.5 against a slope of 0.8 gives k = 0.6125 and a new slope of 0.49, just under the
    // limit.
    if (slope > maxSlope && slope > 0) {
        // Flattening every hill by the same factor keeps the track's character.
        float k = maxSlope / slope * 0.98f;
        for (auto& h : level.hills) h.height *= k;
        eng::Log::error(where + ": the track is steeper than a truck can climb; hills flattened");
    }
}

LevelSpec LevelCatalog::builtInLevel(int i) {
    LevelSpec l;
    l.name = "Hills " + std::to_string(i + 1);
    l.length = std::min(kMaxLength, 150.0f + 3.0f * static_cast<float>(i));
    int hills = 2 + i / 2;
    float span = l.length - kFinishRunIn - 30;
    float width = std::max(14.0f, 34.0f - 1.2f * static_cast<float>(i));
    for (int h = 0; h < hills; ++h) {
        HillSpec s;
        s.width = width;
        // Starts are spread evenly from 30 m on. In higher levels the step is shorter than the
        // width, so neighbouring hills overlap and their heights add up.
        s.at = 30 + span * static_cast<float>(h) / static_cast<float>(hills) ;
        // Every third hill is a dip half as deep as the others are high: at i = 10 hills rise 4.7
        // m and dips sink 2.35 m.
        s.height = (1.2f + 0.35f * static_cast<float>(i)) * ((h % 3 == 2) ? -0.5f : 1.0f);
        // At i = 10 the track is 180 m long and the seventh hill would span about 137 to 159 m,
        // past the limit of 155, so it is left out.
        if (s.at + s.width <= l.length - kFinishRunIn) l.hills.push_back(s);
    }
    if (i >= 2) l.fuelCans.push_back({l.length * 0.4f, Lane::Both});
    if (i >= 5) l.speedZones.push_back({l.length * 0.55f, 8, 450});
    if (i >= 8) l.speedZones.push_back({l.length * 0.25f, 6, -180});
    l.night = i == kNightLevel;
    if (l.night) {
        l.skyTop = {0.02f, 0.03f, 0.08f};
        l.skyBottom = {0.08f, 0.1f, 0.2f};
        l.sunIntensity = 0.15f;
        l.ambient = {0.08f, 0.09f, 0.14f};
    }
    // The built-in hills are made gentle enough for every truck.
    float slope = l.maxSlope();
    // Measured on the finished profile, because overlapping hills can be steeper together than
    // alone. A slope of 0.8 halves every height.
    if (slope > kBuiltInMaxSlope)
        for (auto& h : l.hills) h.height *= kBuiltInMaxSlope / slope;
    return l;
}

LevelCatalog LevelCatalog::builtIn() {
    LevelCatalog c;
    for (int i = 0; i < kMinLevels; ++i) c.levels_.push_back(builtInLevel(i));
    return c;
}

LevelCatalog LevelCatalog::load(const std::string& path, float maxSlope) {
    nlohmann::json doc;
    // The order matters: contains must pass before doc["levels"], since operator[] on a non-const
    // object would insert a missing key.
    if (!readJsonFile(path, doc) || !doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
        if (!doc.is_null()) eng::Log::error("content file " + path + " has no \"levels\" list");
        eng::Log::error("using the built-in levels");
        return builtIn();
    }
    LevelCatalog c;
    c.fromFile_ = true;
    const auto& list = doc["levels"];
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kMaxLevels); ++i) {
        std::string where = "levels.json levels[" + std::to_string(i) + "]";
        LevelSpec fallback = builtInLevel(static_cast<int>(i));
        // A bad entry still takes its place in the list; skipping it would shift every later level
        // to a lower index.
        if (!list[i].is_object()) {
            eng::Log::error(where + " is not an object; using the built-in level");
            c.levels_.push_back(fallback);
            continue;
        }
        LevelSpec l = readLevel(JsonFields(list[i], where), fallback);
        validate(l, where, maxSlope);
        c.levels_.push_back(std::move(l));
    }
    if (c.count() < kMinLevels) {
        eng::Log::error("levels.json lists " + std::to_string(c.count()) + " levels; the race needs " +
                        std::to_string(kMinLevels) + ", the missing ones are built in");
        // Filling goes on from the first free index: with 12 levels read, built-in levels 12, 13
        // and 14 follow.
        for (int i = c.count(); i < kMinLevels; ++i) c.levels_.push_back(builtInLevel(i));
    }
    if (!c.levels_[kNightLevel].night)
        eng::Log::info("levels.json: level " + std::to_string(kNightLevel) +
                       " is not marked night although the race lights the headlights there");
    return c;
}

const LevelSpec& LevelCatalog::level(int index) const {
    // Needs a catalog with at least one level, as load and builtIn give; an empty one would make
    // the upper bound -1.
    index = std::clamp(index, 0, count() - 1);
    return levels_[static_cast<size_t>(index)];
}

}  // namespace td
