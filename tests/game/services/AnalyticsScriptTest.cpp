// The analytics start-up keeps the service's app handle once the dependency
// check reports it available, and lives on across scene loads.
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/services/AnalyticsScript.h"

TEST(AnalyticsScript, KeepsTheAppHandleAndSurvivesSceneLoads) {
    eng::LogCapture log;
    eng::HeadlessWorld h;
    h.world.registerScene(0, "First", [](eng::World& w) { w.createObject("Analytics").addComponent<AnalyticsScript>(); });
    h.world.registerScene(1, "Next", [](eng::World&) {});
    h.world.loadScene(0);
    h.run(3);
    auto* script = h.world.findObjectOfType<AnalyticsScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->hasApp());
    h.world.loadScene(1);
    h.run(2);
    EXPECT_EQ(h.world.findObjectOfType<AnalyticsScript>(), script);
    EXPECT_TRUE(log.lines().empty());  // the start-up writes nothing to the log
}

// Without an analytics service the start-up is silent and harmless: no log
// line, no handle, and the component still lives on across scene loads.
TEST(AnalyticsScript, WithoutTheServiceItStaysSilentAndStillSurvivesSceneLoads) {
    eng::World world;
    world.registerScene(0, "First", [](eng::World& w) { w.createObject("Analytics").addComponent<AnalyticsScript>(); });
    world.registerScene(1, "Next", [](eng::World&) {});
    eng::LogCapture log;
    world.loadScene(0);
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60);
    auto* script = world.findObjectOfType<AnalyticsScript>();
    ASSERT_NE(script, nullptr);
    world.loadScene(1);
    world.step(1.0f / 60);
    EXPECT_EQ(world.findObjectOfType<AnalyticsScript>(), script);
    EXPECT_FALSE(script->hasApp());
    EXPECT_TRUE(log.lines().empty());
}
