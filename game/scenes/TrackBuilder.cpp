/*
 * Turns a LevelSpec into a tree of scene objects, using meshes and materials made once in the
 * constructor and shared by all levels. build() lays the ground first, then cans, speed zones,
 * scenery and distant hills under one root, which it leaves hidden. Ground, cans, zones, scenery
 * and truck starts all take their height from groundY(), so they agree wherever the start line
 * falls. The root keeps its default position, and its direct children are placed with world
 * coordinates.
 */
#include "game/scenes/TrackBuilder.h"

#include "game/scenes/EffectBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/StaticBatcher.h"
#include "game/race/AISpeedController.h"
#include "game/race/FuelCanScript.h"
#include "game/scenes/SceneLayers.h"

namespace td {

namespace {

// A small deterministic generator for scenery placement (the race's own
// random stream stays untouched by scene building).
struct Scatter {
    uint32_t s;
    // The state wraps modulo 2^32 by unsigned arithmetic. The top 24 bits divided by 2^24 fit a
    // float exactly, so the result is at least 0 and stays below 1.
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

eng::MeshRenderer& addMesh(eng::GameObject& o, eng::MeshPtr mesh, eng::MaterialPtr mat) {
    return o.addComponent<eng::MeshRenderer>(std::move(mesh), std::move(mat));
}

// The position is relative to the parent. A prop gets no collider, so trucks pass through it.
eng::GameObject& prop(eng::GameObject& parent, const char* name, eng::Vec3 pos, eng::Vec3 scale, eng::MeshPtr mesh,
                      eng::MaterialPtr mat) {
    eng::GameObject& o = parent.createChild(name, pos);
    o.transform().setLocalScale(scale);
    addMesh(o, std::move(mesh), std::move(mat));
    return o;
}

eng::MaterialPtr flat(eng::Color c) {
    auto m = eng::Material::make(c, false);
    m->castShadows = false;
    m->receiveShadows = false;
    return m;
}

}  // namespace

TrackBuilder::TrackBuilder(eng::World& world, const RaceLayout& layout) : world_(world), layout_(layout) {
    unitBox_ = eng::MeshFactory::box();
    // Cylinder and sphere have a diameter of 1, so the scale given to prop() is the size in
    // metres.
    unitCylinder_ = eng::MeshFactory::cylinder(0.5f, 1, 16);
    unitSphere_ = eng::MeshFactory::sphere(0.5f, 12, 8);
    canRed_ = eng::Material::make({0.85f, 0.1f, 0.08f});
    canCap_ = eng::Material::make({0.95f, 0.8f, 0.15f});
    boost_ = flat({0.2f, 0.95f, 0.35f, 1});
    mud_ = flat({0.33f, 0.22f, 0.1f, 1});
    trunk_ = eng::Material::make({0.4f, 0.26f, 0.14f});
    leaves_ = eng::Material::make({0.18f, 0.5f, 0.2f});
    rock_ = eng::Material::make({0.5f, 0.5f, 0.52f});
}

float TrackBuilder::groundY(const LevelSpec& level, float worldX) const {
    // heightAt() counts from the start line. With the finish at 500 and a length of 300, the start
    // is at 200 and world x 260 asks for the height at 60.
    return level.heightAt(worldX - startX(level));
}

float TrackBuilder::startY(const LevelSpec& level, float x) const {
    // The truck waits level: on a slope it must clear the ground under its whole length.
    float y = groundY(level, x);
    // Keeps the highest of the samples taken every 0.5 m. With a footprint of 2 on a slope rising
    // 0.2 per metre, the sample at +2 wins and lifts the truck 0.4 above the ground height at x.
    for (float d = -layout_.startFootprint; d <= layout_.startFootprint; d += 0.5f) y = std::max(y, groundY(level, x + d));
    return y + layout_.startClearance;
}

eng::Vec3 TrackBuilder::playerStart(const LevelSpec& level) const {
    float x = startX(level) + layout_.startInset;
    return {x, startY(level, x), layout_.playerLaneZ};
}

eng::Vec3 TrackBuilder::opponentStart(const LevelSpec& level) const {
    // Both trucks share the inset, so rivalStart is the rival's lead in metres: 0 starts them side
    // by side, a negative value puts the rival behind.
    float x = startX(level) + layout_.startInset + level.rivalStart;
    return {x, startY(level, x), layout_.opponentLaneZ};
}

float TrackBuilder::laneZ(Lane lane) const {
    switch (lane) {
        case Lane::Player: return layout_.playerLaneZ;
        case Lane::Opponent: return layout_.opponentLaneZ;
        case Lane::Both: break;
    }
    // Lane::Both gives the middle between the lanes, which lets a wide can or zone be centred
    // there.
    return 0.5f * (layout_.playerLaneZ + layout_.opponentLaneZ);
}

void TrackBuilder::profile(const LevelSpec& level, std::vector<eng::Vec2>& out) const {
    out.clear();
    float x0 = startX(level) - layout_.runUp, x1 = layout_.finishX + layout_.runOut;
    float step = layout_.sampleStep;
    // Rounding up and clamping the last x makes the profile end exactly at the run-out. From 0 to
    // 10 with step 4, n is 3 and the points lie at 0, 4, 8 and 10. The step must be above zero.
    int n = static_cast<int>(std::ceil((x1 - x0) / step));
    out.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Multiplying by i rather than adding the step repeatedly keeps rounding errors from
        // piling up on long tracks.
        float x = std::min(x1, x0 + step * static_cast<float>(i));
        out.push_back({x, groundY(level, x)});
    }
}

void TrackBuilder::buildGround(eng::GameObject& root, const LevelSpec& level) {
    // Refills the shared scratch points, which then feed both the drawn strip and the collider, so
    // wheels roll on the surface the player sees.
    profile(level, points_);
    eng::StripStyle style;
    style.topColor = level.groundTop;
    style.sideTopColor = level.groundSide;
    style.sideBottomColor = level.groundSideBottom;
    style.bottomY = -30;
    eng::GameObject& ground = root.createChild("Ground");
    // The trucks' grounded probe looks for this layer alone; on another one they would never count
    // as grounded.
    ground.setLayer(kGroundLayer);
    auto mat = std::make_shared<eng::Material>();
    mat->name = "ground";
    mat->vertexColors = true;
    addMesh(ground, eng::MeshFactory::extrudedStrip(points_, layout_.trackWidth, style), mat);

    // The collider is the driving surface alone, a little wider than the strip.
    std::vector<eng::Vec3> verts;
    std::vector<uint32_t> tris;
    float hw = layout_.trackWidth * 0.5f + 1;
    verts.reserve(points_.size() * 2);
    for (const auto& p : points_) {
        verts.push_back({p.x, p.y, -hw});
        verts.push_back({p.x, p.y, hw});
    }
    // Point i owns vertices 2i (near edge, -hw) and 2i + 1 (far edge), so i = 1 joins 2, 3, 4 and
    // 5. Both triangles wind the same way, with (b - a) x (c - a) pointing up; keep that order
    // when changing them. Writing i + 1 on the left also avoids an underflow if there are no
    // points.
    for (uint32_t i = 0; i + 1 < points_.size(); ++i) {
        uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        tris.insert(tris.end(), {a, b, c, c, b, d});
    }
    auto& col = ground.addComponent<eng::MeshCollider>();
    col.setMesh(std::move(verts), std::move(tris));
    eng::PhysicMaterial pm;
    pm.friction = layout_.groundFriction;
    col.setMaterial(pm);
}

void TrackBuilder::buildFuelCan(eng::GameObject& root, const LevelSpec& level, const FuelCanSpec& can, int k,
                                eng::GameObject* burst) {
    float x = startX(level) + can.at;
    float z = laneZ(can.lane);
    eng::Vec3 pos{x, groundY(level, x) + layout_.fuelCanHeight, z};
    eng::GameObject& o = root.createChild("FuelCan" + std::to_string(k), pos);
    auto& trig = o.addComponent<eng::BoxCollider>();
    trig.setIsTrigger(true);
    eng::Vec3 size = layout_.fuelCanSize;
    // Stretches the trigger so it reaches both lanes: with lanes at 1 and 5 and a depth of 1, it
    // becomes 5 deep around z = 3 and covers 0.5 to 5.5.
    if (can.lane == Lane::Both) size.z += std::fabs(layout_.opponentLaneZ - layout_.playerLaneZ);
    trig.setSize(size);
    o.addComponent<FuelCanScript>().Particle = burst;
    // A jerrycan: body, cap and handle; a wide can shows one per lane.
    auto addCan = [&](float dz) {
        prop(o, "Can", {0, 0, dz}, {0.7f, 0.9f, 0.35f}, unitBox_, canRed_);
        prop(o, "Cap", {0.2f, 0.5f, dz}, {0.14f, 0.16f, 0.14f}, unitCylinder_, canCap_);
        prop(o, "Handle", {-0.1f, 0.5f, dz}, {0.3f, 0.08f, 0.12f}, unitBox_, canCap_);
    };
    if (can.lane == Lane::Both) {
        // Parts are placed relative to the can, so its own z comes off: lanes at 1 and 5 around z
        // = 3 give -2 and 2.
        addCan(layout_.playerLaneZ - z);
        addCan(layout_.opponentLaneZ - z);
    } else {
        addCan(0);
    }
}

void TrackBuilder::buildSpeedZone(eng::GameObject& root, const LevelSpec& level, const SpeedZoneSpec& zone, int k) {
    float x0 = startX(level) + zone.at;
    float xc = x0 + zone.length * 0.5f;
    // A zone in one lane covers that half of the track.
    const float width = zone.lane == Lane::Both ? layout_.trackWidth : layout_.trackWidth * 0.5f;
    // The trigger box stays level and rests on the ground height at the zone's centre, so
    // speedZoneHeight has to allow for the slope along the zone.
    eng::Vec3 pos{xc, groundY(level, xc) + layout_.speedZoneHeight * 0.5f, laneZ(zone.lane)};
    // The sign of the force decides name and mark colour; a force of 0 counts as a boost.
    eng::GameObject& o = root.createChild((zone.force < 0 ? "MudZone" : "BoostZone") + std::to_string(k), pos);
    auto& trig = o.addComponent<eng::BoxCollider>();
    trig.setIsTrigger(true);
    trig.setSize({zone.length, layout_.speedZoneHeight, width});
    o.addComponent<AISpeedController>().inputValue = zone.force;
    // Marks on the ground: chevrons for a boost, puddles for mud.
    for (float d = 0.5f; d < zone.length; d += 1.5f) {
        float x = x0 + d;
        float y0 = groundY(level, x - 0.3f), y1 = groundY(level, x + 0.3f);
        // The slope is measured over 0.6 m around the mark; a rise of 0.6 there gives 45 degrees.
        float pitch = std::atan2(y1 - y0, 0.6f) * eng::kRad2Deg;
        // Made relative to the zone's centre, since the mark is its child. The 0.04 lift keeps the
        // thin box just above the ground surface.
        eng::Vec3 local{x - xc, groundY(level, x) + 0.04f - pos.y, 0};
        eng::GameObject& mark = prop(o, "Mark", local, {0.5f, 0.03f, width * 0.85f}, unitBox_,
                                     zone.force < 0 ? mud_ : boost_);
        // Boxes along x: the slope turns about z.
        mark.transform().setLocalRotation(eng::Quat::euler(0, 0, pitch));
    }
}

void TrackBuilder::buildScenery(eng::GameObject& root, const LevelSpec& level, int index) {
    // Seeded by the level index alone, so a level looks the same each time it is built. An extra
    // draw anywhere in the loop changes everything placed after it.
    Scatter rnd{static_cast<uint32_t>(index * 7919 + 17)};
    eng::GameObject& scenery = root.createChild("Scenery");
    float x0 = startX(level) - layout_.runUp, x1 = layout_.finishX + layout_.runOut;
    for (int i = 0; i < level.scenery; ++i) {
        float x = rnd.range(x0, x1);
        // Starts 1.5 m past the track's edge on the far side: a track 8 wide gets props from z =
        // 5.5 to 18.
        float z = rnd.range(layout_.trackWidth * 0.5f + 1.5f, layout_.trackWidth * 0.5f + 14);
        float y = groundY(level, x) - 0.2f;
        // About six in ten are trees by day; at night all are rocks. The draw comes before the
        // night test, so it is used up either way.
        if (rnd.next() < 0.6f && !level.night) {
            float h = rnd.range(2.5f, 5.5f);
            // The trunk takes 70% of the height and is centred at half of that, so its foot is at
            // y. For h = 4 it is 2.8 tall; a crown with r = 2 then reaches down to 2.3 and hides
            // the trunk's top.
            prop(scenery, "Trunk", {x, y + h * 0.35f, z}, {0.35f, h * 0.7f, 0.35f}, unitCylinder_, trunk_);
            float r = rnd.range(1.6f, 2.8f);
            prop(scenery, "Crown", {x, y + h * 0.7f + r * 0.3f, z}, {r, r * 1.1f, r}, unitSphere_, leaves_);
        } else {
            float r = rnd.range(0.8f, 2.2f);
            // The centre sits lower than half the rock's height, so it looks embedded: r = 2 puts
            // its bottom 0.3 below y.
            prop(scenery, "Rock", {x, y + r * 0.25f, z}, {r * 1.3f, r * 0.8f, r}, unitSphere_, rock_);
        }
    }
    // Trees and rocks never move: a few meshes per material once the level shows.
    scenery.addComponent<eng::StaticBatcher>().cellSize = layout_.sceneryBatchCell;
}

void TrackBuilder::buildBackdrop(eng::GameObject& root, const LevelSpec& level, int index) {
    // Far hills behind the track give the side view depth.
    Scatter rnd{static_cast<uint32_t>(index * 104729 + 3)};
    std::vector<eng::Vec2> hills;
    float x0 = startX(level) - layout_.runUp - 150, x1 = layout_.finishX + layout_.runOut + 150;
    float a1 = rnd.range(6, 14), a2 = rnd.range(3, 8), w1 = rnd.range(60, 120), w2 = rnd.range(25, 50);
    float p1 = rnd.range(0, 6.28f), p2 = rnd.range(0, 6.28f);
    // A long wave adds 0 to a1 and a shorter one swings by a2 either way. With a1 = 10 and a2 = 5
    // the hills run between -1 and 19; even the largest a2 stays far above the strip's bottom at
    // -30.
    for (float x = x0; x <= x1; x += 4)
        hills.push_back({x, 4 + a1 * (0.5f + 0.5f * std::sin(x / w1 + p1)) + a2 * std::sin(x / w2 + p2)});
    eng::StripStyle style;
    // Blends towards the sky's lower colour so the hills look hazy and distant: k = 0.55 keeps 55%
    // of the ground colour and takes 45% from the sky.
    auto tint = [&](eng::Color c, float k) {
        return eng::Color(c.r * k + level.skyBottom.r * (1 - k), c.g * k + level.skyBottom.g * (1 - k),
                          c.b * k + level.skyBottom.b * (1 - k));
    };
    style.topColor = tint(level.groundTop, 0.55f);
    style.sideTopColor = tint(level.groundTop, 0.5f);
    style.sideBottomColor = tint(level.groundSide, 0.45f);
    style.bottomY = -30;
    style.backSide = false;
    eng::GameObject& o = root.createChild("Backdrop", {0, 0, 70});
    auto mat = std::make_shared<eng::Material>();
    mat->vertexColors = true;
    mat->lit = false;
    mat->castShadows = false;
    mat->receiveShadows = false;
    addMesh(o, eng::MeshFactory::extrudedStrip(hills, 40, style), mat);
}

eng::GameObject& TrackBuilder::build(const LevelSpec& level, int index, eng::GameObject* fuelBurst) {
    eng::GameObject& root = world_.createObject("Level" + std::to_string(index + 1));
    buildGround(root, level);
    int k = 0;
    for (const auto& can : level.fuelCans) buildFuelCan(root, level, can, k++, fuelBurst);
    // Numbering restarts for the zones, and mud and boost share it: a boost followed by mud gives
    // BoostZone0 and MudZone1.
    k = 0;
    for (const auto& zone : level.speedZones) buildSpeedZone(root, level, zone, k++);
    buildScenery(root, level, index);
    buildBackdrop(root, level, index);
    root.setActive(false);
    return root;
}

// Call this before build(), which passes the template on to the cans; one template can serve all
// levels.
eng::GameObject& TrackBuilder::buildFuelBurstTemplate(const EffectSettings& effect) {
    eng::GameObject& t = world_.createTemplate("FuelBurst");
    applyEffect(effect, t.addComponent<eng::ParticleSystem>());
    t.transform().setRotation(eng::Quat::euler(-90, 0, 0));  // the cone opens upwards
    return t;
}

}  // namespace td
