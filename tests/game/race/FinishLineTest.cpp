// The finish zone, the celebration truck and what a finished race leaves
// behind: result screens, coins and analytics events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/race/FinishLineScript.h"
#include "game/race/GroundCheck.h"
#include "game/race/WinnerDisplay.h"
#include "tests/game/race/HazardFixture.h"

using eng::Vec3;

namespace {

// Plays whole races in a small scene and checks what reaching the finish sets off. A test builds a
// FinishScene, stores its prefs, moves a truck into the zone and lets frames or seconds pass. The
// zone's script settles one winner and the controller then works on a clock: the celebration truck
// comes after about one second, the result screen, coins and analytics event after about three.
// Outcomes are read back from active flags, prefs, the captured log and the analytics file.
constexpr int kBodies = 3;

class FinishTest : public HazardTest {};

// Two trucks, a finish zone at the origin and the race controller's banners,
// result screens and celebration truck.
struct FinishScene : HazardScene {
    eng::RigidBody* player;
    eng::RigidBody* opponent;
    eng::GameObject* zone;
    FinishLineScript* finish;
    eng::GameObject* playerFx;
    eng::GameObject* opponentFx;
    WinnerDisplay* display;
    std::vector<eng::GameObject*> bodies;

    // The default starts lie 40 units to either side, outside the zone, so a race begins without a
    // winner unless a test passes other positions.
    FinishScene(const Vec3& playerPos = {-40, 0, 0}, const Vec3& opponentPos = {40, 0, 0}) {
        player = &makeTruck("PlayerTruck", "Player", playerPos, {0, 90, 0});
        opponent = &makeTruck("OpponentTruck", "Opponent", opponentPos, {0, 90, 0});
        zone = &makeZone("Finish", {0, 0, 0}, {20, 4, 10});
        finish = &zone->addComponent<FinishLineScript>();
        // Effects start visible in the scene; the zone hides them when enabled.
        playerFx = &world.createObject("PlayerWinFx");
        opponentFx = &world.createObject("OpponentWinFx");
        finish->PlayerwinParticle = playerFx;
        finish->OpponentwinParticle = opponentFx;

        // Needs both trucks, so it comes after them.
        auto& c = makeController(*player, *opponent);
        c.LevelFailedTextUI = &hidden("LevelFailedText");
        c.LevelClearedTextUI = &hidden("LevelClearedText");
        c.levelClearUI = &hidden("LevelClearUI");
        c.levelFailedUI = &hidden("LevelFailedUI");
        auto& celebration = world.createObject("CelebrationCar");
        display = &celebration.addComponent<WinnerDisplay>();
        // Bodies go into both lists in the same order, so the index from shownBody() can be
        // compared directly with a stored car index.
        for (int i = 0; i < kBodies; ++i) {
            bodies.push_back(&celebration.createChild("Body" + std::to_string(i)));
            display->all_CarBodys.push_back(bodies.back());
        }
        // Hidden only after its parts are attached. The bodies keep their own active flags, so all
        // of them still count as on until WinnerCar picks one.
        celebration.setActive(false);
        c.CelebrationCar = &celebration;
    }
    eng::Prefs& prefs() { return world.prefs(); }
    std::string eventsPath() const { return h.dataDir + "/analytics.jsonl"; }
    // Reads one JSON object per line. A file that was never written gives an empty list, the same
    // as no events, and a malformed line throws and fails the test.
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(eventsPath());
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    // Returns the index of the only active body, -1 for none and -2 for several: with bodies 0 and
    // 2 on, shown goes 0, then -2. It reads activeSelf, so the answer does not depend on the
    // celebration truck being visible.
    int shownBody() const {
        int shown = -1;
        for (int i = 0; i < kBodies; ++i)
            if (bodies[i]->activeSelf()) shown = shown == -1 ? i : -2;  // -2: more than one
        return shown;
    }
};

// Which truck wins is left open, since both enter in the same step. The test takes the winner from
// the visible effect and requires the id and both banners to agree with it.
TEST_F(FinishTest, BothTrucksInTheZoneInOneStepMakeOneWinner) {
    FinishScene s({-3, 0, 0}, {3, 0, 0});  // both inside from the first step
    s.frames(3);
    ASSERT_TRUE(s.finish->finished());
    EXPECT_FALSE(s.gcs->StartRace);
    // Exactly one winner: its effect and banner, and nobody overwrote it.
    EXPECT_NE(s.playerFx->activeSelf(), s.opponentFx->activeSelf());
    int winner = s.playerFx->activeSelf() ? 0 : 1;
    EXPECT_EQ(s.gcs->levelwinnerid, winner);
    EXPECT_EQ(s.gcs->LevelClearedTextUI->activeSelf(), winner == 0);
    EXPECT_EQ(s.gcs->LevelFailedTextUI->activeSelf(), winner == 1);
    // The loser is still in the zone during these frames and must not take the win.
    s.frames(30);
    EXPECT_EQ(s.gcs->levelwinnerid, winner);
}

TEST_F(FinishTest, UntaggedEntriesAreIgnoredAndOnlyTheFirstTruckCounts) {
    FinishScene s;
    // Built like a truck, so that only the tag sets it apart from a real entry.
    s.makeTruck("Crate", "Untagged", {0, 0, 0});
    s.frames(3);
    EXPECT_FALSE(s.playerFx->activeSelf());  // hidden when the zone was enabled
    EXPECT_FALSE(s.opponentFx->activeSelf());
    EXPECT_FALSE(s.finish->finished());
    EXPECT_TRUE(s.gcs->StartRace);

    s.opponent->setPosition({5, 0, 0});
    s.frames(3);
    EXPECT_TRUE(s.finish->finished());
    EXPECT_EQ(s.gcs->levelwinnerid, 1);
    EXPECT_TRUE(s.opponentFx->activeSelf());

    // The player arrives second: neither the id nor the player's effect may change.
    s.player->setPosition({-5, 0, 0});
    s.frames(3);
    EXPECT_EQ(s.gcs->levelwinnerid, 1);
    EXPECT_FALSE(s.playerFx->activeSelf());
}

// A race won or lost on a level: celebration, result screen, coins, events.
TEST_F(FinishTest, ResultsTable) {
    // Stored levels count from 0 and event names from 1, so level 4 reports as "Level 5". Level 3
    // stands for the levels that report nothing.
    struct Case {
        int level;
        int winner;
        int coins;           // added to "TotalCash"
        const char* event;   // nullptr: nothing reported
        const char* param;
    } cases[] = {
        {3, 0, 150, nullptr, nullptr},
        {3, 1, 0, nullptr, nullptr},
        {4, 0, 150, "Level 5", "Level Success"},
        {4, 1, 0, "Level 5", "Level Failed"},
        {9, 0, 150, "Level 10", "Level Success"},
        {9, 1, 0, "Level 10", "Level Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " winner " + std::to_string(c.winner));
        // A fresh scene for each row, as a finished race does not start again.
        FinishScene s;
        s.prefs().setInt("SelectedLevel", c.level);
        s.prefs().setInt("TotalCash", 1000);
        // The two indices differ, and neither is 0, so the body shown later tells which pref was
        // read and that it was not a default.
        s.prefs().setInt("SelectedCar", 2);
        s.prefs().setInt("SelectedOpponentCar", 1);
        eng::LogCapture log;
        // Lets the race run with both trucks outside before the winner is moved in.
        s.frames(2);
        eng::RigidBody* winnerTruck = c.winner == 0 ? s.player : s.opponent;
        winnerTruck->setPosition({0, 0, 0});
        s.frames(2);
        ASSERT_TRUE(s.finish->finished());
        EXPECT_EQ(s.gcs->levelwinnerid, c.winner);

        // One second later the celebration truck stands where the winner was,
        // showing the winner's body.
        s.h.runSeconds(0.9);
        // The checks on either side of one second, at about 0.9 and 1.1, pin down the delay.
        EXPECT_FALSE(s.gcs->CelebrationCar->activeSelf());
        s.h.runSeconds(0.2);
        ASSERT_TRUE(s.gcs->CelebrationCar->activeSelf());
        EXPECT_FALSE(winnerTruck->gameObject().activeSelf());
        EXPECT_EQ(s.shownBody(), c.winner == 0 ? 2 : 1);
        // The hidden truck keeps its transform, so its place can still be compared.
        EXPECT_LT(eng::distance(s.gcs->CelebrationCar->transform().position(), winnerTruck->transform().position()),
                  1e-3f);
        EXPECT_FALSE(s.gcs->levelClearUI->activeSelf());
        EXPECT_FALSE(s.gcs->levelFailedUI->activeSelf());

        // Brings the time since the finish to about 3.1 seconds, just past the result screen.
        s.h.runSeconds(2.0);
        EXPECT_TRUE(log.contains("winner is " + std::to_string(c.winner)));
        EXPECT_EQ(s.gcs->levelClearUI->activeSelf(), c.winner == 0);
        EXPECT_EQ(s.gcs->levelFailedUI->activeSelf(), c.winner == 1);
        EXPECT_EQ(s.prefs().getInt("TotalCash"), 1000 + c.coins);
        EXPECT_EQ(s.shownBody(), c.winner == 0 ? 2 : 1);

        auto events = s.events();
        if (!c.event) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["event"], c.event);
        EXPECT_EQ(events[0]["parameter"], c.param);
        EXPECT_EQ(events[0]["value"], 1);
        s.h.runSeconds(3.0);
        EXPECT_EQ(s.events().size(), 1u);  // reported once
        // A win must stay at 1000 + 150 = 1150: three more seconds pay nothing again.
        EXPECT_EQ(s.prefs().getInt("TotalCash"), 1000 + c.coins);
    }
}

TEST_F(FinishTest, AnalyticsWriteFailureDoesNotStopTheResults) {
    FinishScene s;
    // Opening a folder for writing fails, which forces the error path without touching
    // permissions.
    std::filesystem::create_directories(s.eventsPath());  // a folder where the file should be
    s.prefs().setInt("SelectedLevel", 4);
    eng::LogCapture log;
    s.frames(2);
    s.player->setPosition({0, 0, 0});
    s.h.runSeconds(3.2);
    EXPECT_TRUE(s.gcs->levelClearUI->activeSelf());
    // No cash was stored, so the 150 coins of the win are the whole sum.
    EXPECT_EQ(s.prefs().getInt("TotalCash"), 150);
    EXPECT_TRUE(log.containsSubstring("analytics:"));
}

TEST_F(FinishTest, GivingUpAtTheWreckScreenFailsTheLevelWithoutCoins) {
    FinishScene s;
    s.prefs().setInt("SelectedLevel", 9);
    s.prefs().setInt("TotalCash", 300);
    // The player's truck lies on its roof 2 units above a slab, far from the finish.
    s.player->setRotation(eng::Quat::euler(0, 0, 180));
    s.player->gameObject().addComponent<GroundCheck>();
    auto& ground = s.makeGround(-2.0f, {10, 1, 10});
    // The slab is made around the origin and then moved under the player's start at x = -40.
    ground.transform().setPosition(ground.transform().position() + Vec3{-40, 0, 0});
    // The detector's timer is 100 when full, so 101 frames are enough for it to run out.
    s.frames(101);
    ASSERT_TRUE(s.gcs->playercarWrecked);
    ASSERT_TRUE(s.gcs->PlayerWreckedUI->activeSelf());
    ASSERT_EQ(s.world.time().timeScale, 0.0f);
    // Time stands still under the wreck screen.
    s.frames(60);
    EXPECT_FALSE(s.finish->finished());

    // Giving up names the opponent as winner without any truck reaching the zone, and the usual
    // three-second sequence follows.
    s.gcs->CloseWreckedUI();
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.gcs->PlayerWreckedUI->activeSelf());
    EXPECT_FALSE(s.gcs->StartRace);
    EXPECT_EQ(s.gcs->levelwinnerid, 1);
    s.h.runSeconds(3.1);
    EXPECT_TRUE(s.gcs->levelFailedUI->activeSelf());
    EXPECT_FALSE(s.gcs->levelClearUI->activeSelf());
    EXPECT_EQ(s.prefs().getInt("TotalCash"), 300);
    auto events = s.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "Level 10");
    EXPECT_EQ(events[0]["parameter"], "Level Failed");
    // The wreck flag stays; with the race over the detector only refills.
    EXPECT_TRUE(s.gcs->playercarWrecked);
    EXPECT_EQ(s.gcs->timer, 100);
}

TEST_F(FinishTest, CelebrationTruckWithoutABodyForTheStoredIndexStaysBare) {
    FinishScene s;
    s.frames(1);
    // Makes sure a body is on beforehand, so that a bare truck afterwards is the work of
    // WinnerCar.
    s.bodies[0]->setActive(true);
    // One past the last body and one before the first: both ends of the valid range.
    for (int stored : {kBodies, -1}) {
        s.prefs().setInt("SelectedOpponentCar", stored);
        eng::LogCapture log;
        s.display->WinnerCar(1);
        EXPECT_EQ(s.shownBody(), -1) << stored;
        EXPECT_TRUE(log.containsSubstring("WinnerDisplay: no truck body")) << stored;
    }
    // A valid index shows a body again, so the failed calls leave nothing stuck. Winner 0 reads
    // "SelectedCar" instead of the opponent's pref.
    s.prefs().setInt("SelectedCar", 0);
    s.display->WinnerCar(0);
    EXPECT_EQ(s.shownBody(), 0);
}

}  // namespace
