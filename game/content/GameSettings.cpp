/*
 * Fills a GameSettings from settings.json, one JSON section at a time. GameSettings::load starts
 * from a struct that holds the built-in values, parses the file and hands each nested object to a
 * small reader, together with the matching part of the struct. The readers pass the current value
 * as the fallback, so an absent or rejected entry leaves that one setting as it was and the rest
 * still load. Only a document that cannot be read or is not an object ends the load early, with
 * every default in place.
 */
#include "game/content/GameSettings.h"

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// Each axis must be above zero and at most max, and one bad axis drops the whole vector: with max
// 10, [1, 0, 3] returns d, not a mix of both. The check is needed because vec3 only guarantees
// finite numbers.
eng::Vec3 positiveSize(const JsonFields& f, const char* key, eng::Vec3 d, float max) {
    eng::Vec3 v = f.vec3(key, d);
    if (v.x <= 0 || v.y <= 0 || v.z <= 0 || v.x > max || v.y > max || v.z > max) {
        eng::Log::error(f.where() + ": field \"" + key + "\" is out of range; using the default");
        return d;
    }
    return v;
}

constexpr float kMiB = 1024.0f * 1024.0f;

void readPlatform(const JsonFields& f, eng::PlatformSettings& p) {
    p.storeBusyTimeout = f.number("storeBusyTimeout", p.storeBusyTimeout, 0, 60);
    p.logMaxBytes = uint64_t(f.number("logMaxMiB", float(p.logMaxBytes) / kMiB, 0.01f, 1024) * kMiB);
    p.photo.maxFileBytes = uint64_t(f.number("photoMaxMiB", float(p.photo.maxFileBytes) / kMiB, 0.01f, 1024) * kMiB);
    p.photo.maxPixels = uint64_t(double(f.number("photoMaxMegapixels", float(p.photo.maxPixels) / 1e6f, 0.01f, 268)) * 1e6);
}

// Masses, wheel sizes and spring rates have lower limits above zero, while drags, dampers, chassis
// friction and rolling friction may be turned off with 0.
void readRig(const JsonFields& f, TruckRigSettings& r) {
    r.chassisMass = f.number("chassisMass", r.chassisMass, 20, 5000);
    r.chassisSize = positiveSize(f, "chassisSize", r.chassisSize, 10);
    r.chassisDrag = f.number("chassisDrag", r.chassisDrag, 0, 10);
    r.chassisAngularDrag = f.number("chassisAngularDrag", r.chassisAngularDrag, 0, 20);
    r.hubMass = f.number("hubMass", r.hubMass, 1, 500);
    r.wheelMass = f.number("wheelMass", r.wheelMass, 1, 500);
    r.wheelRadius = f.number("wheelRadius", r.wheelRadius, 0.2f, 1.5f);
    r.wheelWidth = f.number("wheelWidth", r.wheelWidth, 0.1f, 1.5f);
    r.wheelFriction = f.number("wheelFriction", r.wheelFriction, 0.1f, 3);
    r.chassisFriction = f.number("chassisFriction", r.chassisFriction, 0, 3);
    r.wheelBase = f.number("wheelBase", r.wheelBase, 1, 6);
    r.trackHalfWidth = f.number("trackHalfWidth", r.trackHalfWidth, 0.3f, 2);
    r.axleHeight = f.number("axleHeight", r.axleHeight, -2, 0.5f);
    r.centerOfMassMarker = f.vec3("centerOfMassMarker", r.centerOfMassMarker);
    r.suspensionTravel = f.number("suspensionTravel", r.suspensionTravel, 0.01f, 1);
    r.suspensionForce = f.number("suspensionForce", r.suspensionForce, 100, 1e6f);
    r.suspensionDamper = f.number("suspensionDamper", r.suspensionDamper, 0, 1e5f);
    r.steeringSpring = f.number("steeringSpring", r.steeringSpring, 10, 1e7f);
    r.steeringDamper = f.number("steeringDamper", r.steeringDamper, 0, 1e6f);
    r.wheelMaxAngularVelocity = f.number("wheelMaxAngularVelocity", r.wheelMaxAngularVelocity, 1, 200);
    r.wheelRollingFriction = f.number("wheelRollingFriction", r.wheelRollingFriction, 0, 0.2f);
    r.roundWheelContact = f.flag("roundWheelContact", r.roundWheelContact);
}

// Runs once per quality level with that level's own numbers as fallbacks, so a field missing under
// "low" keeps the low value. A 0 is valid for msaa and shadowMapSize, and the built-in low level
// uses it for both; renderScale stops at 0.25, so the 3D view cannot shrink to nothing.
void readQuality(const JsonFields& f, eng::RenderQuality& q) {
    q.msaaSamples = f.integer("msaa", q.msaaSamples, 0, 8);
    q.shadowMapSize = f.integer("shadowMapSize", q.shadowMapSize, 0, 8192);
    q.shadowDistance = f.number("shadowDistance", q.shadowDistance, 5, 500);
    q.particleShare = f.number("particles", q.particleShare, 0, 1);
    q.renderScale = f.number("renderScale", q.renderScale, 0.25f, 1);
}

void readController(const JsonFields& f, ControllerSettings& c) {
    c.torque = f.number("torque", c.torque, 0, 1e5f);
    c.angularSpeed = f.number("angularSpeed", c.angularSpeed, 0, 1e4f);
    // Keys match exactly, capitals included: a file that writes "maxTurnAngle" here, or
    // "rayDistance" below, counts as lacking the field and keeps the default without a log line.
    c.maxTurnAngle = f.number("MaxTurnAngle", c.maxTurnAngle, 0, 60);
    c.downForce = f.number("downForce", c.downForce, 0, 1e5f);
    c.rayDistance = f.number("Raydistance", c.rayDistance, 0, 100);
    c.skidWidth = f.number("skidWidth", c.skidWidth, 0, 5);
    // The two pitch ranges meet at 1, which keeps minPitch from exceeding maxPitch without
    // comparing them.
    c.minPitch = f.number("minPitch", c.minPitch, 0, 1);
    c.maxPitch = f.number("maxPitch", c.maxPitch, 1, 3);
    c.engineRpm = f.number("engineRpm", c.engineRpm, 300, 10000);
    c.engineVolume = f.number("engineVolume", c.engineVolume, 0, 1);
    c.allWheelDrive = f.flag("allWheelDrive", c.allWheelDrive);
    c.allWheelTurn = f.flag("allWheelTurn", c.allWheelTurn);
    c.allWheelBrake = f.flag("allWheelBrake", c.allWheelBrake);
}

void readHeadlights(const JsonFields& f, HeadlightSettings& h) {
    h.range = f.number("range", h.range, 1, 200);
    h.spotAngle = f.number("spotAngle", h.spotAngle, 1, 179);
    h.intensity = f.number("intensity", h.intensity, 0, 20);
    h.pitch = f.number("pitch", h.pitch, -45, 45);
    h.color = f.color("color", h.color);
}

void readCamera(const JsonFields& f, CameraSettings& c) {
    c.offset = f.vec3("offset", c.offset);
    c.movedOffest = f.vec3("movedOffest", c.movedOffest);
    c.smoothSpeed = f.number("smoothSpeed", c.smoothSpeed, 0, 100);
    c.pitch = f.number("pitch", c.pitch, -45, 45);
    c.fieldOfView = f.number("fieldOfView", c.fieldOfView, 20, 100);
}

void readLayout(const JsonFields& f, RaceLayout& l) {
    l.finishX = f.number("finishX", l.finishX, 100, 5000);
    l.playerLaneZ = f.number("playerLaneZ", l.playerLaneZ, -10, 10);
    l.opponentLaneZ = f.number("opponentLaneZ", l.opponentLaneZ, -10, 10);
    l.startClearance = f.number("startClearance", l.startClearance, 0.3f, 5);
    l.startInset = f.number("startInset", l.startInset, 0, 50);
    l.startFootprint = f.number("startFootprint", l.startFootprint, 0, 5);
    l.trackWidth = f.number("trackWidth", l.trackWidth, 2, 40);
    l.runUp = f.number("runUp", l.runUp, 5, 200);
    l.runOut = f.number("runOut", l.runOut, 20, 500);
    l.sampleStep = f.number("sampleStep", l.sampleStep, 0.1f, 5);
    l.sceneryBatchCell = f.number("sceneryBatchCell", l.sceneryBatchCell, 5, 1000);
    l.finishZoneSize = positiveSize(f, "finishZoneSize", l.finishZoneSize, 50);
    l.crownoffset = f.vec3("crownoffset", l.crownoffset);
    l.nameBoxoffset = f.vec3("nameBoxoffset", l.nameBoxoffset);
    l.fuelCanHeight = f.number("fuelCanHeight", l.fuelCanHeight, 0, 5);
    l.fuelCanSize = positiveSize(f, "fuelCanSize", l.fuelCanSize, 10);
    l.groundFriction = f.number("groundFriction", l.groundFriction, 0.05f, 3);
    l.speedZoneHeight = f.number("speedZoneHeight", l.speedZoneHeight, 0.5f, 20);
    l.maxSlope = f.number("maxSlope", l.maxSlope, 0.05f, 1.2f);
    // Each lane can be valid alone and still clash, so this runs after both are read. A file that
    // only sets playerLaneZ to 1.5 lands on the default opponent lane. Both go back to -1.5 and
    // 1.5, since resetting only the opponent would give 1.5 again. The fresh RaceLayout is needed
    // because l has already been overwritten.
    if (l.playerLaneZ == l.opponentLaneZ) {
        eng::Log::error(f.where() + ": both lanes lie at the same z; using the default lanes");
        l.playerLaneZ = RaceLayout{}.playerLaneZ;
        l.opponentLaneZ = RaceLayout{}.opponentLaneZ;
    }
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it for other callers. The
// defaults in e differ per effect: with no "burst" in the file, fuelBurst keeps 40 and playerWin
// 60.
void readEffectSettings(const JsonFields& f, EffectSettings& e) {
    e.color = f.color("color", e.color);
    e.size = f.number("size", e.size, 0.01f, 10);
    e.endSizeScale = f.number("endSizeScale", e.endSizeScale, 0, 10);
    e.speed = f.number("speed", e.speed, 0, 100);
    e.lifetime = f.number("lifetime", e.lifetime, 0.05f, 20);
    e.gravity = f.number("gravity", e.gravity, -5, 5);
    e.coneAngle = f.number("coneAngle", e.coneAngle, 0, 180);
    e.burst = f.integer("burst", e.burst, 0, 1000);
    e.rate = f.number("rate", e.rate, 0, 1000);
    e.duration = f.number("duration", e.duration, 0.05f, 60);
    e.looping = f.flag("looping", e.looping);
    e.additive = f.flag("additive", e.additive);
}

namespace {

// Six fills in 0..1, or the default list (logged).
void readFills(const JsonFields& f, const char* key, std::vector<float>& out) {
    if (!f.has(key)) return;
    const nlohmann::json& j = f.json()[key];
    std::vector<float> v;
    if (j.is_array() && j.size() == 6)
        for (const auto& e : j)
            if (e.is_number() && e.get<double>() >= 0 && e.get<double>() <= 1) v.push_back(e.get<float>());
    // One size test covers every failure: a wrong type or length leaves v empty, and a bad entry
    // is skipped, so five good numbers and one 1.5 give a size of 5. The old list in out is
    // replaced only as a whole.
    if (v.size() != 6) {
        eng::Log::error(f.where() + ": " + key + " must be six numbers from 0 to 1; using the defaults");
        return;
    }
    out = v;
}

void readGarage(const JsonFields& f, GarageSettings& g) {
    readFills(f, "carfillvalues", g.carfillvalues);
    readFills(f, "slidervalues", g.slidervalues);
    if (f.has("tips")) {
        std::vector<std::string> tips;
        const nlohmann::json& j = f.json()["tips"];
        if (j.is_array())
            for (const auto& e : j)
                if (e.is_string() && !e.get<std::string>().empty()) tips.push_back(e.get<std::string>());
        // Unusable entries are dropped without a log line, so ["", 5, "Go"] yields the single tip
        // "Go". The error appears only when nothing is left, and a usable list replaces the
        // default tip instead of adding to it.
        if (tips.empty()) eng::Log::error(f.where() + ": tips must be a list of texts; using the default tip");
        else g.tips = tips;
    }
    g.turntableSpeed = f.number("turntableSpeed", g.turntableSpeed, -360, 360);
    g.displayLockedTruck = f.text("displayLockedTruck", g.displayLockedTruck, true);
    g.rateEnable = f.text("rateEnable", g.rateEnable, true);
    // The upper limit of 5 matches the last index of the six-entry fill lists, which are indexed
    // by videos watched.
    g.totalCarVideos = f.integer("totalCarVideos", g.totalCarVideos, 1, 5);
    g.pictureWidth = f.integer("pictureWidth", g.pictureWidth, 32, 1024);
    g.pictureHeight = f.integer("pictureHeight", g.pictureHeight, 32, 1024);
}

}  // namespace

GameSettings GameSettings::load(const std::string& path) {
    GameSettings s;
    nlohmann::json doc;
    if (!readJsonFile(path, doc) || !doc.is_object()) {
        // After a failed read doc is null and readJsonFile has already logged the cause. This line
        // is for a file that parses but holds, say, an array.
        if (!doc.is_null()) eng::Log::error("content file " + path + " is not an object");
        eng::Log::error("using the built-in race settings");
        return s;
    }
    // The reader and its children refer into doc without copying it, so doc has to outlive them
    // all; the settings themselves are copied out into s.
    JsonFields root(doc, "settings.json");
    readRig(root.child("rig"), s.rig);
    readController(root.child("controller"), s.controller);
    readHeadlights(root.child("headlights"), s.headlights);
    readCamera(root.child("camera"), s.camera);
    readLayout(root.child("layout"), s.layout);
    // A missing section needs no test: child then returns a reader over null, on which each lookup
    // gives its fallback.
    JsonFields ph = root.child("physics");
    s.physics.gravity = ph.number("gravity", s.physics.gravity, 0, 50);
    s.physics.substeps = ph.integer("substeps", s.physics.substeps, 1, 16);
    s.physics.solverIterations = ph.integer("solverIterations", s.physics.solverIterations, 1, 200);
    JsonFields fx = root.child("effects");
    readEffectSettings(fx.child("fuelBurst"), s.effects.fuelBurst);
    readEffectSettings(fx.child("playerWin"), s.effects.playerWin);
    readEffectSettings(fx.child("opponentWin"), s.effects.opponentWin);
    readGarage(root.child("garage"), s.garage);
    readPlatform(root.child("platform"), s.platform);
    s.profile.photoMaxSize = root.child("profile").integer("photoMaxSize", s.profile.photoMaxSize, 16, 4096);
    JsonFields web = root.child("web");
    s.web.timeoutSeconds = web.number("timeoutSeconds", static_cast<float>(s.web.timeoutSeconds), 0.1f, 600);
    s.web.maxBodyBytes = static_cast<size_t>(
        web.integer("maxBodyBytes", static_cast<int>(s.web.maxBodyBytes), 1, 64 << 20));
    s.web.caBundle = web.text("caBundle", s.web.caBundle, true);
    JsonFields q = root.child("quality");
    readQuality(q.child("low"), s.quality.low);
    readQuality(q.child("medium"), s.quality.medium);
    readQuality(q.child("high"), s.quality.high);
    return s;
}

}  // namespace td
