// Builds the level objects of the race scene: one root per level holding the
// ground strip (mesh and static collider), its fuel cans and speed zones and
// the scenery, plus the start points of both trucks. Every track ends at the
// race's finish line x; the start lies the level's length before it.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameSettings.h"
#include "game/content/LevelSpec.h"

namespace td {

class TrackBuilder {
public:
    TrackBuilder(eng::World& world, const RaceLayout& layout);

    // World x where the level's start line lies.
    float startX(const LevelSpec& level) const { return layout_.finishX - level.length; }
    // Height of a start point at `x`: clear of the ground under the waiting truck.
    float startY(const LevelSpec& level, float x) const;
    // Ground height under world x (flat before the start and past the finish).
    float groundY(const LevelSpec& level, float worldX) const;
    // Start points (truck origin positions) of both lanes.
    eng::Vec3 playerStart(const LevelSpec& level) const;
    eng::Vec3 opponentStart(const LevelSpec& level) const;

    // The ground profile as (x, y) points in world metres, run-up to run-out.
    void profile(const LevelSpec& level, std::vector<eng::Vec2>& out) const;

    // "Level<n>" with its ground, cans, zones and scenery; inactive when built.
    // `fuelBurst` is the template the cans burst into.
    eng::GameObject& build(const LevelSpec& level, int index, eng::GameObject* fuelBurst);

    // The fuel can's burst effect, as an object template.
    eng::GameObject& buildFuelBurstTemplate(const EffectSettings& effect);

private:
    void buildGround(eng::GameObject& root, const LevelSpec& level);
    void buildFuelCan(eng::GameObject& root, const LevelSpec& level, const FuelCanSpec& can, int k,
                      eng::GameObject* burst);
    void buildSpeedZone(eng::GameObject& root, const LevelSpec& level, const SpeedZoneSpec& zone, int k);
    void buildScenery(eng::GameObject& root, const LevelSpec& level, int index);
    void buildBackdrop(eng::GameObject& root, const LevelSpec& level, int index);
    float laneZ(Lane lane) const;

    eng::World& world_;
    RaceLayout layout_;
    eng::MeshPtr unitBox_, unitCylinder_, unitSphere_, cone_;
    eng::MaterialPtr canRed_, canCap_, boost_, mud_, trunk_, leaves_, rock_;
    std::vector<eng::Vec2> points_;  // scratch profile
};

}  // namespace td
