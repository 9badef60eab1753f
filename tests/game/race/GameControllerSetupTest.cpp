// Race set-up and the opponent reveal: what the store, the level and the
// random draws make of the race scene before the countdown.
#include <set>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/state/GameLoader.h"
#include "tests/game/race/RaceFixture.h"

// Checks how a race scene is prepared from the preference store, the level number and random
// draws, up to the end of the opponent reveal. Stored values have to be written before begin(),
// since the set-up reads them to pick the truck, level, start points and opponent strength. Tests
// that change the controller's own fields call loadScene() instead, which leaves a gap before the
// first step runs the set-up. The draws write their result back to the store, and the tests
// compare that stored index with what the scene shows.
TEST(GameControllerSetup, FreshInstallRacesLevelZeroWithTruckZeroFrozenAtItsStartPoints) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    EXPECT_EQ(GameControllerScript::gcs, &g);
    EXPECT_EQ(onlyActive(g.playerCars), 0);
    EXPECT_EQ(onlyActive(g.Levels), 0);
    EXPECT_EQ(f.player->transform().position(), g.StartingPoints[0]->transform().position());
    EXPECT_EQ(f.opponent->transform().position(), g.OpponentStartingPoints[0]->transform().position());
    EXPECT_TRUE(f.playerBody->isKinematic());
    EXPECT_TRUE(f.opponentBody->isKinematic());
    EXPECT_FALSE(f.playerCtl->enabled());
    EXPECT_FALSE(g.StartRace);
    EXPECT_TRUE(g.oneTime);
    EXPECT_FLOAT_EQ(g.fuel, 100);
    EXPECT_FALSE(shown(g.headlights[0]));
    EXPECT_TRUE(shown(g.verusUI));
    EXPECT_FALSE(shown(g.Acceltostarttxt));
    EXPECT_TRUE(shown(g.PlayerNameDisplay));
    EXPECT_TRUE(shown(g.OpponentNamedisplay));
    EXPECT_EQ(GameLoader::fromgameplay, 1);
    // Distances are taken at the start points, not where the scene put the trucks.
    EXPECT_FLOAT_EQ(g.DestinationDistance, eng::distance(g.StartingPoints[0]->transform().position(),
                                                         g.FinishLine->transform().position()));
}

TEST(GameControllerSetup, OpponentStrengthAndHeadlightsFollowTheLevel) {
    struct Case {
        int level;
        float aiInput, ray, speed;
    };
    // The rows sit at the edges of each band: 0 to 6, 7 to 10, 11 to 12, and 13 onwards, where the
    // AI input goes back up to 0.55 after its low of 0.45.
    const Case cases[] = {{0, 0.65f, 10, 800},    {6, 0.65f, 10, 800},    {7, 0.55f, 0.5f, 1000},
                          {10, 0.55f, 0.5f, 1000}, {11, 0.45f, 0.5f, 1000}, {12, 0.45f, 0.5f, 1000},
                          {13, 0.55f, 0.5f, 1000}, {14, 0.55f, 0.5f, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        RaceFixture f;
        f.prefs().setInt("SelectedLevel", c.level);
        f.begin();
        EXPECT_FLOAT_EQ(f.opponentCtl->aiInput, c.aiInput);
        EXPECT_FLOAT_EQ(f.opponentCtl->Raydistance, c.ray);
        EXPECT_FLOAT_EQ(f.opponentCtl->angularSpeed, c.speed);
        EXPECT_EQ(onlyActive(f.gcs->Levels), c.level);
        EXPECT_EQ(f.player->transform().position().x, RaceFixture::startX(c.level));
        // The two checks work as a pair: this one demands both lamps at level 10, and the next
        // rules out a single lamp being lit at any other tested level.
        EXPECT_EQ(shown(f.gcs->headlights[0]) && shown(f.gcs->headlights[1]), c.level == 10);
        EXPECT_EQ(shown(f.gcs->headlights[0]) || shown(f.gcs->headlights[1]), c.level == 10);
    }
}

TEST(GameControllerSetup, TestSwitchForcesItsLevelAndStoresIt) {
    RaceFixture f;
    f.prefs().setInt("SelectedLevel", 8);
    // The scene is loaded without a step, so the switch and its level are in place before the
    // set-up runs in f.step().
    f.world.loadScene(RaceFixture::kRaceScene);
    f.gcs->TestEnable = true;
    f.gcs->levelno = 3;
    f.step();
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 3);
    EXPECT_EQ(onlyActive(f.gcs->Levels), 3);
    EXPECT_EQ(f.player->transform().position().x, RaceFixture::startX(3));
}

TEST(GameControllerSetup, TheLastOpponentBodyIsNeverDrawn) {
    RaceFixture f;
    f.begin();
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        // Every call draws again, stores the index and must switch off the body shown before. With
        // two possible results, 200 draws leave practically no chance of missing one.
        f.gcs->KeepReadyForRace();
        int r = f.prefs().getInt("SelectedOpponentCar");
        drawn.insert(r);
        ASSERT_EQ(onlyActive(f.gcs->oppponentCars), r);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST(GameControllerSetup, RevealNeverDrawsTheLastProfileOrStatusAndKeepsTheLastFlip) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    std::set<int> profiles;
    std::set<std::string> statuses;
    // The loop normally ends when the reveal closes; 300 frames is a limit beyond its 3.5 s, and
    // the check after the loop tells the two endings apart.
    for (int i = 0; i < 300 && shown(g.verusUI); ++i) {
        f.step();
        // Until the first flip there is no picture, so there is nothing to compare with the store.
        if (!g.opponentprofilepic->sprite) continue;
        const int stored = f.prefs().getInt("opponentprofileno");
        // The picture and the name always show the stored profile.
        ASSERT_EQ(g.opponentprofilepic->sprite, g.profileIcons[static_cast<size_t>(stored)]);
        ASSERT_EQ(g.opponentname->text(), g.profileNames[static_cast<size_t>(stored)]);
        profiles.insert(stored);
        statuses.insert(g.opponentStatus->text());
    }
    EXPECT_FALSE(shown(g.verusUI));
    // The set is ordered, so its last element is the highest index drawn.
    EXPECT_LE(*profiles.rbegin(), 8);
    // The lower bounds make sure the reveal really flipped through entries; one stuck on a single
    // profile would pass the upper limit.
    EXPECT_GE(profiles.size(), 4u);
    EXPECT_EQ(statuses.count("Status5"), 0u);
    EXPECT_GE(statuses.size(), 2u);
}

TEST(GameControllerSetup, VersusScreenShowsLowerCaseLAsCapital) {
    RaceFixture f;
    f.world.loadScene(RaceFixture::kRaceScene);
    // All names are made equal so that the result does not depend on which profile is drawn.
    for (auto& n : f.gcs->profileNames) n = "Bill";
    f.runSeconds(0.5);
    EXPECT_EQ(f.gcs->opponentname->text(), "BiLL");
    // The replacement applies to the displayed text only; the name list keeps its spelling.
    EXPECT_EQ(f.gcs->profileNames[0], "Bill");
}

TEST(GameControllerSetup, StoredIndicesOutsideTheListsFallBackToZeroWithAnErrorLine) {
    struct Case {
        const char* key;
        int value;
    };
    // Both sides of the range are tried. Level 15 is the first value past the end, as levels run
    // from 0 to 14.
    for (const Case& c : {Case{"SelectedCar", 40}, Case{"SelectedCar", -1}, Case{"SelectedLevel", 15},
                          Case{"SelectedLevel", -2}}) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        eng::LogCapture log;
        RaceFixture f;
        f.prefs().setInt(c.key, c.value);
        f.begin();
        f.runSeconds(1);
        EXPECT_EQ(onlyActive(f.gcs->playerCars), 0);
        EXPECT_EQ(onlyActive(f.gcs->Levels), 0);
        EXPECT_EQ(f.player->transform().position().x, RaceFixture::startX(0));
        EXPECT_EQ(f.prefs().getInt(c.key), c.value);  // the store is left as it was
        // The message must be at Error level and name the offending key, so a general warning is
        // not enough.
        bool errored = false;
        for (const eng::LogLine& l : log.lines())
            errored |= l.level == eng::LogLevel::Error && l.text.find(c.key) != std::string::npos;
        EXPECT_TRUE(errored);
    }
}

TEST(GameControllerSetup, EmptySceneListsAreLoggedNotIndexed) {
    eng::LogCapture log;
    RaceFixture f;
    // The list sizes are set before begin(), which builds the scene from them.
    f.opponentBodies = 0;
    f.profiles = 0;
    f.statuses = 0;
    f.begin();
    f.runSeconds(5);
    EXPECT_TRUE(f.gcs->StartRace);  // the reveal and the countdown still run
    EXPECT_TRUE(log.containsSubstring("oppponentCars is empty"));
}
