/*
 * Turns a JSON document into the bike park's settings, starting from a complete built-in park so
 * that whatever the document leaves out still has a value. load() passes sections of the document
 * to readers that overwrite those settings. Single numbers fall back one by one, the gearbox and
 * the efficiency table are taken whole or not at all, and surfaces, ramps and walls lose just
 * their broken entries. A list in the document replaces the built-in one; the two are not merged.
 */
#include "game/content/BikeParkSettings.h"

#include <cmath>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// The two colours stand side by side, as do the two vectors, so swapping `ground` with `fx` or
// `centre` with `size` still compiles.
SurfaceSettings surface(const char* tag, bool grounded, eng::Color ground, eng::Color fx, float cutoff, float friction,
                        eng::Vec3 centre, eng::Vec3 size) {
    SurfaceSettings s;
    s.tag = tag;
    s.grounded = grounded;
    s.groundColor = ground;
    s.brakeColor = fx;
    s.noiseCutoff = cutoff;
    s.friction = friction;
    s.centre = centre;
    s.size = size;
    return s;
}

// The limit itself is allowed, zero on any axis is not, and a NaN fails because comparisons with
// it are false.
bool positive(const eng::Vec3& v, float max) {
    return v.x > 0 && v.y > 0 && v.z > 0 && v.x <= max && v.y <= max && v.z <= max;
}

// A list of boxes; a broken entry is dropped with one log line.
std::vector<ParkBlock> readBlocks(const JsonFields& root, const char* key, std::vector<ParkBlock> fallback) {
    const nlohmann::json& j = root.json();
    if (!j.is_object() || !j.contains(key)) return fallback;
    if (!j[key].is_array()) {
        eng::Log::error(root.where() + ": \"" + key + "\" is not a list; using the built-in ones");
        return fallback;
    }
    std::vector<ParkBlock> out;
    for (size_t i = 0; i < j[key].size(); ++i) {
        JsonFields f(j[key][i], root.where() + " " + key + "[" + std::to_string(i) + "]");
        ParkBlock b;
        b.centre = f.vec3("centre", b.centre);
        // The fallback is zero rather than ParkBlock's 1 m cube, so an entry without a usable size
        // fails the test below instead of standing in the park as a small box.
        b.size = f.vec3("size", {0, 0, 0});
        b.euler = f.vec3("rotation", b.euler);
        if (!positive(b.size, 500)) {
            eng::Log::error(f.where() + ": size must be positive and at most 500 m; entry skipped");
            continue;
        }
        out.push_back(b);
    }
    // This can be empty: `[]`, or a list whose entries were all skipped, gives a park without
    // these boxes. readSurfaces differs and keeps its old list then.
    return out;
}

void readGears(const JsonFields& f, BikeSetting& s) {
    const nlohmann::json& j = f.json();
    if (!j.is_object() || !j.contains("gears")) return;
    const nlohmann::json& g = j["gears"];
    std::vector<float> gears;
    bool ok = g.is_array() && g.size() >= 2 && g.size() <= 12;
    for (size_t i = 0; ok && i < g.size(); ++i) {
        // A number such as 1e39 is valid JSON but too large for a float, hence the finite test as
        // well as the type test.
        ok = g[i].is_number() && std::isfinite(g[i].get<float>());
        if (ok) gears.push_back(g[i].get<float>());
        // `ok` is tested first because `gears` is still empty when the first entry was refused,
        // and back() on an empty vector is undefined. Zero fails at either place: {-3, 2, 0}
        // passes twice and stops at the third entry.
        ok = ok && (i == 0 ? gears.back() < 0 : gears.back() > 0);
    }
    if (!ok) {
        eng::Log::error(f.where() + ": \"gears\" must be a negative reverse ratio and 1 to 11 positive forward "
                        "ratios; using the default gearbox");
        return;
    }
    s.gears = gears;
}

void readTable(const JsonFields& f, std::vector<float>& table) {
    const nlohmann::json& j = f.json();
    if (!j.is_object() || !j.contains("efficiencyTable")) return;
    const nlohmann::json& t = j["efficiencyTable"];
    std::vector<float> out;
    bool ok = t.is_array() && !t.empty() && t.size() <= 64;
    for (size_t i = 0; ok && i < t.size(); ++i) {
        // The type test must stay first, as get() throws on a value that is not a number. The loop
        // ends at the first bad entry, and `table` is written only after the whole list has
        // passed.
        ok = t[i].is_number() && t[i].get<float>() >= 0 && t[i].get<float>() <= 2;
        if (ok) out.push_back(t[i].get<float>());
    }
    if (!ok) {
        eng::Log::error(f.where() + ": \"efficiencyTable\" must hold 1 to 64 numbers 0..2; using the default table");
        return;
    }
    table = out;
}

void readBike(const JsonFields& f, BikeParkSettings& p) {
    BikeSetting& s = p.bike;
    s.maxWheelie = f.number("maxWheelie", s.maxWheelie, 0, 80);
    s.speedWheelie = f.number("speedWheelie", s.speedWheelie, 0, 500);
    s.slipBrake = f.number("slipBrake", s.slipBrake, 0.1f, 50);
    s.springs = f.number("springs", s.springs, 100, 1e7f);
    s.dampers = f.number("dampers", s.dampers, 0, 1e6f);
    s.bikePower = f.number("bikePower", s.bikePower, 0, 1e5f);
    s.shiftPower = f.number("shiftPower", s.shiftPower, 0, 1e5f);
    s.brakePower = f.number("brakePower", s.brakePower, 0, 1e6f);
    s.shiftCentre = f.vec3("shiftCentre", s.shiftCentre);
    s.maxSteerAngle = f.number("maxSteerAngle", s.maxSteerAngle, 1, 80);
    s.maxTurn = f.number("maxTurn", s.maxTurn, 0, 5);
    s.idleRPM = f.number("idleRPM", s.idleRPM, 100, 5000);
    // The three engine speeds are read in this order because each one sets a limit for the next.
    // An idleRPM of 1000 allows a shiftUpRPM from 1100 to 5500, and a shiftUpRPM of 5000 then
    // allows a shiftDownRPM up to 4900.
    s.shiftUpRPM = f.number("shiftUpRPM", s.shiftUpRPM, s.idleRPM + 100, 5500);
    s.shiftDownRPM = f.number("shiftDownRPM", s.shiftDownRPM, 0, s.shiftUpRPM - 100);
    s.stiffness = f.number("stiffness", s.stiffness, 0.05f, 20);
    s.automaticGear = f.flag("automaticGear", s.automaticGear);
    s.LimitBackwardSpeed = f.number("LimitBackwardSpeed", s.LimitBackwardSpeed, 0, 1000);
    s.LimitForwardSpeed = f.number("LimitForwardSpeed", s.LimitForwardSpeed, 0, 1000);
    readGears(f, s);
    readTable(f, p.efficiencyTable);
    std::string mode = f.text("controlMode", "simple");
    // Only "touch" writes the mode. Any other word leaves what `p` came with, which is simple for
    // a built-in park.
    if (mode == "touch") p.controlMode = ControlMode::touch;
    else if (mode != "simple") eng::Log::error(f.where() + ": controlMode \"" + mode + "\" is neither simple nor touch; using simple");
    JsonFields w = f.child("wheels");
    p.wheels.Radius = w.number("Radius", p.wheels.Radius, 0.1f, 1.5f);
    p.wheels.Weight = w.number("Weight", p.wheels.Weight, 1, 10000);
    p.wheels.Distance = w.number("Distance", p.wheels.Distance, 0.02f, 1);
    JsonFields b = f.child("body");
    p.body.mass = b.number("mass", p.body.mass, 20, 20000);
    p.body.drag = b.number("drag", p.body.drag, 0, 10);
    p.body.angularDrag = b.number("angularDrag", p.body.angularDrag, 0, 50);
    p.body.wheelBase = b.number("wheelBase", p.body.wheelBase, 0.6f, 4);
    p.body.axleHeight = b.number("axleHeight", p.body.axleHeight, -1.5f, 0.5f);
}

void readSurfaces(const JsonFields& root, std::vector<SurfaceSettings>& out) {
    const nlohmann::json& j = root.json();
    if (!j.is_object() || !j.contains("surfaces")) return;
    if (!j["surfaces"].is_array() || j["surfaces"].empty()) {
        eng::Log::error(root.where() + ": \"surfaces\" is not a list of surfaces; using the built-in ones");
        return;
    }
    std::vector<SurfaceSettings> list;
    for (size_t i = 0; i < j["surfaces"].size(); ++i) {
        JsonFields f(j["surfaces"][i], root.where() + " surfaces[" + std::to_string(i) + "]");
        // Fields an entry omits come from SurfaceSettings, not from the built-in surface with the
        // same tag: an entry holding just the tag "grass" gets friction 1 instead of 0.8 and a 40
        // x 2 x 40 m patch.
        SurfaceSettings s;
        s.tag = f.text("tag", s.tag);
        s.grounded = f.flag("grounded", s.grounded);
        s.groundColor = f.color("groundColor", s.groundColor);
        s.brakeColor = f.color("brakeColor", s.brakeColor);
        s.noiseCutoff = f.number("noiseCutoff", s.noiseCutoff, 50, 20000);
        s.friction = f.number("friction", s.friction, 0, 3);
        s.centre = f.vec3("centre", s.centre);
        s.size = f.vec3("size", s.size);
        if (!positive(s.size, 1000)) {
            eng::Log::error(f.where() + ": size must be positive and at most 1000 m; surface skipped");
            continue;
        }
        list.push_back(s);
    }
    // Keeps the old surfaces when every entry was skipped, so the park is not left without ground.
    // A single good entry is enough to replace all four.
    if (!list.empty()) out = list;
}

}  // namespace

BikeParkSettings BikeParkSettings::builtIn() {
    BikeParkSettings p;
    // Each patch is 2 m thick and centred at y = -1, which puts its top at y = 0. Across x they
    // meet edge to edge: the street covers -30 to 30, the grass 30 to 93 (61.5 plus or minus 31.5)
    // and the dirt mirrors the grass.
    p.surfaces = {
        surface("street", false, {0.22f, 0.22f, 0.24f}, {0.85f, 0.85f, 0.85f, 0.6f}, 3000, 1.0f, {0, -1, 0}, {60, 2, 246}),
        surface("grass", true, {0.25f, 0.55f, 0.2f}, {0.3f, 0.6f, 0.2f, 0.5f}, 900, 0.8f, {61.5f, -1, 0}, {63, 2, 246}),
        surface("dirt", true, {0.45f, 0.3f, 0.18f}, {0.5f, 0.35f, 0.2f, 0.7f}, 600, 0.7f, {-61.5f, -1, 0}, {63, 2, 246}),
        surface("sand", true, {0.85f, 0.75f, 0.5f}, {0.9f, 0.8f, 0.55f, 0.7f}, 1500, 0.6f, {0, -1, 151.5f}, {186, 2, 63}),
    };
    // The first three boxes fit together, so move or tilt them as a set. The table covers z 44 to
    // 56 with its top at 1.4 m; the kicker's raised end reaches about 0.4 + 4 sin 12° + 0.2 = 1.43
    // m beside it, and the landing mirrors the kicker.
    p.ramps = {
        {{0, 0.4f, 40}, {6, 0.4f, 8}, {-12, 0, 0}},     // a table top on the straight: the kicker,
        {{0, 0.7f, 50}, {6, 1.4f, 12}, {0, 0, 0}},      // the table,
        {{0, 0.4f, 60}, {6, 0.4f, 8}, {12, 0, 0}},      // and the landing
        {{60, 0.6f, -30}, {8, 0.4f, 10}, {-18, 0, 0}},  // a jump on the grass
        {{-60, 0.5f, 30}, {8, 0.4f, 9}, {-15, 0, 0}},   // a jump on the dirt
        {{-40, 0.5f, -60}, {6, 0.4f, 9}, {-15, 90, 0}}, // a sideways kicker
    };
    // The first four walls close off a yard. The side walls are centred on z = 30 and 304 m long,
    // so they run from -122 to 182 and overlap the end walls at the corners. Their outer faces at
    // x = ±92 stay within the ground, which ends at ±93.
    p.walls = {
        {{0, 2, 181.5f}, {182, 4, 2}, {}},  {{0, 2, -121.5f}, {182, 4, 2}, {}},
        {{91, 2, 30}, {2, 4, 304}, {}}, {{-91, 2, 30}, {2, 4, 304}, {}},
        {{20, 1, -60}, {10, 2, 1.5f}, {}},   // a wall to ride into
        {{-20, 0.75f, 10}, {2, 1.5f, 2}, {0, 30, 0}},  // crates
        {{-24, 0.75f, 14}, {2, 1.5f, 2}, {0, 10, 0}},
        {{40, 1.5f, 80}, {1, 3, 12}, {}},
    };
    return p;
}

BikeParkSettings BikeParkSettings::load(const std::string& path) {
    BikeParkSettings p = builtIn();
    nlohmann::json doc;
    if (!readJsonFile(path, doc) || !doc.is_object()) {
        // A document that is still null gets just the second message; one that was read but is,
        // say, a list gets both.
        if (!doc.is_null()) eng::Log::error("content file " + path + " is not an object");
        eng::Log::error("using the built-in bike park");
        return p;
    }
    JsonFields root(doc, "bikepark.json");
    readBike(root.child("bike"), p);
    JsonFields r = root.child("rider");
    p.rider.RestTime = r.number("RestTime", p.rider.RestTime, 0.5f, 60);
    p.rider.ikActive = r.flag("ikActive", p.rider.ikActive);
    p.rider.mass = r.number("mass", p.rider.mass, 20, 300);
    p.rider.throwSpeed = r.number("throwSpeed", p.rider.throwSpeed, 0, 50);
    JsonFields c = root.child("camera");
    p.camera.smooth = c.number("smooth", p.camera.smooth, 0.01f, 5);
    p.camera.distance = c.number("distance", p.camera.distance, 1, 50);
    p.camera.height = c.number("height", p.camera.height, 0, 20);
    p.camera.Angle = c.number("Angle", p.camera.Angle, -80, 80);
    p.policeSteps = root.child("police").number("time", p.policeSteps, 1, 200);
    JsonFields sk = root.child("skidmarks");
    p.skidColor = sk.color("color", p.skidColor);
    p.skidWidth = sk.number("width", p.skidWidth, 0.01f, 2);
    readSurfaces(root, p.surfaces);
    // Each list is passed in as its own fallback, so a missing or mistyped key gives back the
    // built-in boxes already in `p`.
    p.ramps = readBlocks(root, "ramps", p.ramps);
    p.walls = readBlocks(root, "walls", p.walls);
    return p;
}

}  // namespace td
