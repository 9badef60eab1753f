// Driving the physical truck on its own: every truck stays on its wheels on
// flat ground through full throttle, full brake and coasting, and both the
// opponent at its table values climbs every level to the finish.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/race/UserInputControl.h"
#include "game/vehicles/MonsterTruckController.h"
#include "tests/game/e2e/RaceTestWorld.h"

using e2e::ProvingGround;

namespace {

td::LevelSpec flatGround() {
    td::LevelSpec l;
    l.length = 300;
    return l;
}

// The worst case of the upgrades: every pair at its top value.
void maxUpgrades(eng::Prefs& prefs, int n) {
    for (const char* k : {"wheelradius", "wheeloffset", "springlength", "springstrength", "fuelupgrade",
                          "engineupgrade"})
        prefs.setFloat("Car" + std::to_string(n) + k, 1.0f);
}

}  // namespace

class EveryTruck : public ::testing::TestWithParam<int> {};

TEST_P(EveryTruck, StaysUprightOnFlatGroundThroughThrottleBrakeAndCoasting) {
    const int n = GetParam();
    for (bool upgraded : {false, true}) {
        ProvingGround g(flatGround(), n);
        if (upgraded) maxUpgrades(g.h.prefs, n);
        g.h.run(30);  // settle on the suspension
        auto* input = g.truck_.rig.root->getComponent<UserInputControl>();
        ASSERT_NE(input, nullptr);
        float worst = 1;
        auto phase = [&](bool accel, bool brake, int frames) {
            input->_Acceleration = accel;
            input->_Brake = brake;
            for (int i = 0; i < frames; ++i) {
                g.h.run(1);
                worst = std::min(worst, g.uprightness());
            }
        };
        phase(true, false, 360);
        float speed = g.truck_.rig.body->velocity().length();
        phase(false, true, 180);
        phase(false, false, 120);
        EXPECT_GT(speed, 6) << "truck " << n << (upgraded ? " upgraded" : "");
        EXPECT_GT(worst, 0.8f) << "truck " << n << (upgraded ? " upgraded" : "") << " tipped";
    }
}

INSTANTIATE_TEST_SUITE_P(Garage, EveryTruck, ::testing::Range(0, 40));

class EveryLevel : public ::testing::TestWithParam<int> {};

// The rival reaches the finish of every level upright at the race's table
// values for the level (the careful player's climb is raced in the balance
// tool's tests; a held pedal is meant to come to grief on the later tracks).
TEST_P(EveryLevel, IsClimbedToTheFinishByTheRival) {
    const int L = GetParam();
    const auto& level = e2e::shippedContent().levels.level(L);
    ProvingGround g(level, 0);
    MonsterTruckController& mtc = *g.truck_.controller;
    g.h.run(1);
    mtc.AIControl = true;
    bool early = L <= 6, slow = L == 11 || L == 12;
    mtc.aiInput = early ? 0.65f : (slow ? 0.45f : 0.55f);
    mtc.Raydistance = early ? 10 : 0.5f;
    mtc.angularSpeed = early ? 800 : 1000;
    while (g.chassis().position().x < g.finishX && g.h.world.time().time < 100) g.h.run(1);
    EXPECT_GE(g.chassis().position().x, g.finishX) << "rival stuck at x " << g.chassis().position().x;
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryLevel, ::testing::Range(0, 16));

// The garage order shows on the road: at equal upgrades a later truck's motors
// turn faster, and an upgraded truck outruns its untuned self.
TEST(Driving, LaterAndUpgradedTrucksAreFaster) {
    auto topSpeed = [](int n, bool upgraded) {
        ProvingGround g(flatGround(), n);
        if (upgraded) maxUpgrades(g.h.prefs, n);
        g.h.run(1);
        g.truck_.rig.root->getComponent<UserInputControl>()->_Acceleration = true;
        g.h.run(360);
        return g.truck_.rig.body->velocity().length();
    };
    float first = topSpeed(0, false), middle = topSpeed(20, false), last = topSpeed(39, false);
    EXPECT_LT(first, middle);
    EXPECT_LT(middle, last);
    EXPECT_NEAR(last / first, (800 + 5 * 39) / 800.0f, 0.05f) << "speed follows the motors' target";
    EXPECT_GT(topSpeed(0, true), first * 1.15f);
}
