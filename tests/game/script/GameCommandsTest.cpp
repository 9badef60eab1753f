// The game's script verbs: the run-wide switches with strictly read
// numbers, and ad network A's app-open ad and periodic check.
#include "tests/game/ads/AdsFixture.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/script/ScriptDriver.h"
#include "game/script/GameCommands.h"

namespace {
// Runs one statement of a script with the game's verbs in `world`.
bool runStatement(eng::World& world, const std::string& statement) {
    auto* driver = world.findSystem<eng::ScriptDriver>();
    if (!driver) {
        driver = &world.emplaceSystem<eng::ScriptDriver>();
        driver->quitWhenDone = false;
        td::registerGameCommands(*driver);
    }
    driver->loadText("at 0 " + statement);
    world.step(1.0f / 60);
    return driver->complete() && driver->actionsFailed() == 0;
}
}  // namespace

TEST(GameCommands, GameloaderTakesOnlyWholeSecondsTheConfigurationAllows) {
    struct Case {
        const char* value;
        bool ok;
        int seconds;
    } cases[] = {{"5", true, 5},      {"0", true, 0},     {"600", true, 600}, {"-5", false, 0},
                 {"5abc", false, 0},  {"601", false, 0},  {"5.0", false, 0},  {"0x10", false, 0},
                 {"99999999999", false, 0}, {"\"\"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GameLoader::resetStatics();
        GameLoader::popupclosetime = 9;
        eng::World world;
        eng::LogCapture log;
        EXPECT_EQ(runStatement(world, std::string("gameloader popupclosetime ") + c.value), c.ok);
        EXPECT_EQ(GameLoader::popupclosetime, c.ok ? c.seconds : 9);  // a refused value changes nothing
        if (!c.ok) {
            EXPECT_TRUE(log.containsSubstring("gameloader popupclosetime needs whole seconds from 0 to 600"));
        }
    }
    eng::World world;
    EXPECT_TRUE(runStatement(world, "gameloader onlysornaads yes"));
    EXPECT_EQ(GameLoader::onlysornaads, "yes");
    EXPECT_FALSE(runStatement(world, "gameloader nosuch yes"));
    EXPECT_FALSE(runStatement(world, "gameloader onlysornaads"));
    GameLoader::resetStatics();
}

TEST(GameCommands, AdManagerShowsTheAppOpenAdAndStartsOneCheck) {
    AdsFixture f;
    eng::LogCapture log;
    EXPECT_TRUE(runStatement(f.world, "admanager appopen"));
    EXPECT_TRUE(log.contains("App open ad is not ready yet."));
    f.runSeconds(2.2);  // the retry loads it, the last attempt shows it
    EXPECT_EQ(f.ads->showingUnit(), f.a->_appopenadUnitId);
    EXPECT_TRUE(runStatement(f.world, "admanager checkads"));  // under the ad: the verbs still run
    EXPECT_TRUE(runStatement(f.world, "admanager checkads"));
    EXPECT_TRUE(f.a->checkingAds());
    EXPECT_EQ(log.count("AdManager: the periodic ad check already runs"), 1);
    EXPECT_FALSE(runStatement(f.world, "admanager banner"));
}
