// The best-run ghost in the real race scene: a first win keeps a ghost, a
// faster second win replaces it and shows the difference, a slower third
// win keeps it, and the ghost truck runs along the player's lane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/ghosts/GhostFile.h"
#include "game/ghosts/GhostPlayer.h"
#include "game/ghosts/GhostRecorder.h"
#include "tests/game/e2e/RaceTestWorld.h"

namespace {

struct GhostRace {
    e2e::RaceWorld w{0, 0};

    GhostPlayer& ghost() const { return *w.h.world.findObjectOfType<GhostPlayer>(); }
    GhostRecorder& recorder() const { return *w.h.world.findObjectOfType<GhostRecorder>(); }
    std::string path() const { return td::GhostFile::pathFor(w.h.dataDir, 0, 0); }

    // Drives one race to its result, pressing the pedal `lateBy` s after the
    // countdown; returns the recorded finish time.
    float race(double lateBy) {
        EXPECT_TRUE(w.runUntil([&] { return w.gcs().StartRace; }, 10));
        w.runUntil([] { return false; }, lateBy);
        w.autoplay();
        EXPECT_TRUE(w.runUntil([&] { return w.gcs().levelClearUI->activeInHierarchy(); }, 120));
        return recorder().run().finishTime;
    }
    void again() {
        w.h.world.loadScene(2);
        w.h.run(1);
    }
};

}  // namespace

TEST(GhostRace, AFasterWinReplacesTheGhostAndASlowerOneKeepsIt) {
    eng::LogCapture log;
    GhostRace r;
    EXPECT_FALSE(r.ghost().hasGhost());
    const float first = r.race(2.0);
    EXPECT_TRUE(r.recorder().savedNewBest());
    EXPECT_FALSE(r.recorder().differenceText->gameObject().activeSelf());  // nothing to compare with yet
    td::GhostTrack stored;
    ASSERT_EQ(td::GhostFile::read(r.path(), stored), td::GhostReadResult::Ok);
    EXPECT_FLOAT_EQ(stored.finishTime, first);
    EXPECT_NEAR(static_cast<float>(stored.samples.size()), first * 30, 3);

    r.again();
    ASSERT_TRUE(r.ghost().hasGhost());
    EXPECT_FLOAT_EQ(r.ghost().bestTime(), first);
    EXPECT_EQ(r.ghost().bestTimeText->text(), "BEST " + GhostPlayer::formatTime(first, false));
    EXPECT_FALSE(r.ghost().ghostBody()->activeSelf());  // waits for the countdown
    EXPECT_TRUE(r.w.runUntil([&] { return r.w.gcs().StartRace; }, 10));
    r.w.h.run(2);
    EXPECT_TRUE(r.ghost().ghostBody()->activeSelf());
    // The ghost stands where the player's truck stood at the start, on its lane.
    EXPECT_NEAR(r.ghost().ghostBody()->transform().position().z, r.w.player().gameObject().transform().position().z, 0.05f);
    const float second = r.race(0);
    EXPECT_LT(second, first - 1);
    EXPECT_TRUE(r.recorder().savedNewBest());
    EXPECT_EQ(r.recorder().differenceText->text(), GhostPlayer::formatTime(second - first, true));
    EXPECT_EQ(r.recorder().differenceText->text()[0], '-');

    r.again();
    EXPECT_FLOAT_EQ(r.ghost().bestTime(), second);
    const float third = r.race(1.0);
    EXPECT_GT(third, second);
    EXPECT_FALSE(r.recorder().savedNewBest());
    EXPECT_EQ(r.recorder().differenceText->text()[0], '+');
    ASSERT_EQ(td::GhostFile::read(r.path(), stored), td::GhostReadResult::Ok);
    EXPECT_FLOAT_EQ(stored.finishTime, second);
    EXPECT_EQ(log.count("winner is 0"), 3);
}

TEST(GhostRace, DamagedOrOutdatedGhostsAreSetAsideWithOneLine) {
    GhostRace r;
    td::GhostTrack run;
    run.level = 0;
    run.truck = 0;
    run.trackLength = e2e::shippedContent().levels.level(0).length + 5;  // the level was made longer since
    run.finishTime = 20;
    run.samples.resize(3);
    ASSERT_TRUE(td::GhostFile::write(r.path(), run));
    {
        eng::LogCapture log;
        r.again();
        EXPECT_FALSE(r.ghost().hasGhost());
        EXPECT_EQ(log.count("ghost: dropping " + r.path() + " (recorded on a track of another length)"), 1);
        EXPECT_FALSE(std::filesystem::exists(r.path()));
    }
    std::filesystem::create_directories(std::filesystem::path(r.path()).parent_path());
    std::ofstream(r.path()) << "TDGH but cut short";
    eng::LogCapture log;
    r.again();
    EXPECT_FALSE(r.ghost().hasGhost());
    EXPECT_EQ(log.count("ghost: ignoring " + r.path() + " (truncated)"), 1);
    r.race(0);
    EXPECT_TRUE(r.recorder().savedNewBest());  // the next winning run takes its place
}
