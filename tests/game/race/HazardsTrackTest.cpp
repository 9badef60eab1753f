// Fuel cans and speed zones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/race/AISpeedController.h"
#include "engine/audio/AudioSource.h"
#include "game/race/FuelCanScript.h"
#include "game/audio/SoundManager.h"
#include "tests/game/race/HazardFixture.h"

using eng::Vec3;

namespace {

struct CanScene : HazardScene {
    eng::GameObject* burst;
    eng::GameObject* can;
    CanScene() {
        burst = &world.createTemplate("Burst");
        burst->transform().setRotation(eng::Quat::euler(-90, 0, 0));
        can = &makeZone("FuelCan", {0, 0, 20}, {1, 1, 1});
        can->addComponent<FuelCanScript>().Particle = burst;
        world.createObject("Sound").addComponent<SoundManager>();
    }
    int tings() const { return SoundManager::sm->m_AudioSource->oneShotsPlaying(); }
};

TEST_F(HazardTest, FuelCanBurstsForTrucksAndVanishesForAnything) {
    struct Case {
        const char* tag;
        int bursts;
    } cases[] = {{"Player", 1}, {"Opponent", 1}, {"Untagged", 0}, {"Finish", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CanScene s;
        auto& truck = s.makeTruck("Toucher", c.tag, {0, 0, 20});
        auto& other = s.makeTruck("Other", "Player", {50, 0, 0});
        s.makeController(truck, other);
        s.frames(6);  // a few physics steps with the truck inside the can
        EXPECT_FALSE(s.can->activeSelf());
        ASSERT_EQ(s.liveCount("Burst"), c.bursts);
        EXPECT_EQ(s.tings(), c.bursts);
        if (c.bursts) {
            for (auto& o : s.world.objects()) {
                if (o->isTemplate() || o->name().rfind("Burst", 0) != 0) continue;
                EXPECT_EQ(o->transform().position(), s.can->transform().position());
                EXPECT_LT(eng::angleBetween(o->transform().rotation(), s.burst->transform().rotation()), 0.01f);
            }
            s.h.runSeconds(2.8);
            EXPECT_EQ(s.liveCount("Burst"), 1);
            s.h.runSeconds(0.3);
            EXPECT_EQ(s.liveCount("Burst"), 0);  // the burst lives 3 s
        }
    }
}

TEST_F(HazardTest, TwoTrucksInOneCanGetOneBurst) {
    CanScene s;
    auto& a = s.makeTruck("A", "Player", {0, 0, 19});
    auto& b = s.makeTruck("B", "Opponent", {0, 0, 21.5f});
    s.makeController(a, b);
    s.frames(10);
    EXPECT_FALSE(s.can->activeSelf());
    EXPECT_EQ(s.liveCount("Burst"), 1);
    EXPECT_EQ(s.tings(), 1);
}

// Both trucks side by side in one zone, and an untagged crate.
struct ZoneScene : HazardScene {
    eng::RigidBody* player;
    eng::RigidBody* opponent;
    eng::RigidBody* crate;
    explicit ZoneScene(float force) {
        player = &makeTruck("PlayerTruck", "Player", {-3, 0, 0});                   // heading +Z
        opponent = &makeTruck("OpponentTruck", "Opponent", {3, 0, 0}, {0, 90, 0});  // heading +X
        crate = &makeTruck("Crate", "Untagged", {-7, 0, 0});
        makeZone("SpeedZone", {0, 0, 0}, {20, 4, 10}).addComponent<AISpeedController>().inputValue = force;
        makeController(*player, *opponent);
    }
};

TEST_F(HazardTest, SpeedZonePushesBothTrucksAlongTheirHeading) {
    const float mass = 1000.0f;
    for (float force : {2000.0f, -2000.0f, 0.0f}) {
        SCOPED_TRACE(force);
        ZoneScene s(force);
        eng::LogCapture log;
        s.frames(30);  // 0.5 s
        double t = s.world.time().time;
        // Continuous force: a = F / m over the steps the trucks spent inside
        // (the push starts one step after they were found in the zone).
        float full = force / mass * static_cast<float>(t);
        float late = force / mass * static_cast<float>(t - 0.06);
        auto between = [&](float v) {
            EXPECT_LE(std::min(full, late) - 1e-4f, v);
            EXPECT_GE(std::max(full, late) + 1e-4f, v);
        };
        between(s.player->velocity().z);
        between(s.opponent->velocity().x);
        EXPECT_NEAR(s.player->velocity().x, 0, 1e-3f);
        EXPECT_NEAR(s.opponent->velocity().z, 0, 1e-3f);
        EXPECT_NEAR(s.crate->velocity().length(), 0, 1e-5f);  // untagged: left alone
        // The opponent's collider name is logged every step it is pushed, even
        // with no force; the player's never is.
        EXPECT_GE(log.count("OpponentTruck"), 20);
        EXPECT_EQ(log.count("PlayerTruck"), 0);
        EXPECT_EQ(log.count("Crate"), 0);
    }
}

TEST_F(HazardTest, SpeedZoneForceDependsOnMass) {
    ZoneScene s(3000.0f);
    s.player->setMass(3000.0f);  // before the world wakes it
    s.frames(30);
    EXPECT_NEAR(s.player->velocity().z * 3, s.opponent->velocity().x, 1e-3f);
}

TEST_F(HazardTest, SpeedZoneWithAnUnusableForceActsAsZero) {
    eng::LogCapture log;
    ZoneScene s(std::nanf(""));
    s.frames(10);
    EXPECT_TRUE(log.containsSubstring("AISpeedController: force of SpeedZone is not a number"));
    EXPECT_EQ(s.player->velocity(), Vec3{});
    EXPECT_EQ(s.opponent->velocity(), Vec3{});
}

}  // namespace
