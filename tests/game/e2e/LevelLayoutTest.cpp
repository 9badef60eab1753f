// Where a level puts the rival and its zones: a head start ahead of the
// player, start points raised clear of a slope under the waiting truck, and
// a zone in the player's lane that the rival's lane does not touch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "game/content/LevelCatalog.h"
#include "game/race/AISpeedController.h"
#include "tests/game/e2e/RaceTestWorld.h"

namespace {

td::LevelSpec slopedStart() {
    td::LevelSpec l;
    l.length = 200;
    l.rivalStart = 40;
    l.hills = {{30, 40, -8}};  // the rival waits on the valley's wall
    l.speedZones = {{60, 10, 3000, td::Lane::Player}};
    return l;
}

}  // namespace

TEST(LevelLayout, RivalStartsAheadClearOfTheSlopeAndZonesKeepToTheirLane) {
    eng::HeadlessWorld h(1);
    const auto& s = e2e::shippedContent().settings;
    td::TrackBuilder tracks(h.world, s.layout);
    const td::LevelSpec level = slopedStart();
    const eng::Vec3 player = tracks.playerStart(level), rival = tracks.opponentStart(level);
    EXPECT_FLOAT_EQ(rival.x - player.x, level.rivalStart);
    for (float d = -s.layout.startFootprint; d <= s.layout.startFootprint; d += 0.25f)
        EXPECT_GE(rival.y - s.layout.startClearance + 1e-3f, tracks.groundY(level, rival.x + d)) << "at " << d;

    eng::GameObject& root = tracks.build(level, 0, nullptr);
    std::vector<AISpeedController*> zones;
    root.getComponentsInChildren(zones, true);
    for (AISpeedController* zone : zones) {
        auto* box = zone->gameObject().getComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const float z = zone->gameObject().transform().position().z, half = box->size().z * 0.5f;
        EXPECT_LE(z - half, s.layout.playerLaneZ) << "covers the player's lane";
        EXPECT_GE(z + half, s.layout.playerLaneZ);
        EXPECT_LT(z + half, s.layout.opponentLaneZ - 0.5f) << "reaches into the rival's lane";
    }
    EXPECT_EQ(zones.size(), 1u);
}

TEST(LevelLayout, ARivalStartInTheFinishRunInIsMovedBackWithALine) {
    td::LevelSpec l = slopedStart();
    l.rivalStart = l.length;
    eng::LogCapture log;
    td::LevelCatalog::validate(l, "level", 1.0f);
    EXPECT_LT(l.rivalStart, l.length - 20);
    EXPECT_TRUE(log.containsSubstring("the rival's start lies in the finish run-in"));
}
