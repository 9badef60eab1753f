// The music each scene picks, headless on the null device (the same
// synthesiser and stream as with a sound card): the menu's song, the race's
// by level band, the bike park's; the stored switch and the result jingles.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/SoundManager.h"
#include "game/state/GameLoader.h"
#include "tests/game/e2e/RaceTestWorld.h"

namespace {
// Runs the scenes on the null audio device and checks which score the world's music player holds,
// and how loud, across scene changes, the stored switch and the end of a race. Scores are compared
// by pointer with those of the shared content, so it is the very object that counts. A change of
// song fades the old one out before the new one starts, so what is playing can trail behind what
// is wanted.
const td::MusicSettings& music() { return e2e::shippedContent().music; }
const eng::MusicPlayer& player(eng::HeadlessWorld& h) { return h.world.get<eng::AudioSystem>().music(); }
}  // namespace

TEST(SceneMusic, EachSceneFadesItsOwnSongInAndTheLastOneOut) {
    eng::World::resetStatics();
    eng::HeadlessWorld h(3);
    registerGameScenes(h.world, e2e::shippedContent());
    GameLoader::gamefrom = 1;  // straight to the garage
    h.world.loadScene(1);
    h.runSeconds(2);
    ASSERT_NE(music().menu, nullptr);
    EXPECT_EQ(player(h).playing(), music().menu.get());
    EXPECT_NEAR(player(h).gain(), music().volume, 0.01f) << "faded in after 1.5 s";

    ASSERT_TRUE(eng::UiSystem::findByName(h.world, "DriveNowButton")->getComponent<eng::Button>()->click());
    h.runSeconds(3.2);
    ASSERT_EQ(h.world.activeSceneIndex(), 2);
    // The race opened about 3 s after the click, so this is roughly 0.5 s into the change of song,
    // with the menu's song still audible but falling.
    h.runSeconds(0.3);
    EXPECT_EQ(player(h).playing(), music().menu.get()) << "the menu's song fades out first";
    EXPECT_LT(player(h).gain(), music().volume);
    h.runSeconds(1);
    EXPECT_EQ(player(h).playing(), music().raceSong(0).get());
    // Longer than the 1.5 s fade-in, so the gain has reached the set volume.
    h.runSeconds(2);
    EXPECT_NEAR(player(h).gain(), music().volume, 0.01f);

    h.world.loadScene(3);
    h.runSeconds(3);
    EXPECT_EQ(player(h).playing(), music().bikePark.get());
    eng::World::resetStatics();
}

TEST(SceneMusic, TheSongsRunAMinuteBeforeTheyRepeatAndTheJinglesOnce) {
    for (const eng::MusicScoreRef& s : {music().menu, music().bikePark, music().raceSong(0), music().raceSong(15)}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->loops()) << s->name();
        EXPECT_GE(s->loopSeconds(), 60) << s->name();
    }
    // Levels 0 and 15 must fall into different bands, each with a score object of its own.
    EXPECT_NE(music().raceSong(0), music().raceSong(15)) << "the last levels' race plays higher and faster";
    for (const eng::MusicScoreRef& j : {music().win, music().lose}) {
        ASSERT_NE(j, nullptr);
        EXPECT_FALSE(j->loops());
        EXPECT_LT(j->lengthSeconds(), 8);
    }
}

TEST(SceneMusic, TheStoredSwitchSilencesTheNextRunAndTheFinishPlaysItsJingle) {
    eng::World::resetStatics();
    eng::HeadlessWorld h(3);
    // The stored value is inverted: 1 means silent, 0 means music on. It is set before the scene
    // loads, as if left over from an earlier run.
    h.prefs.setInt("Music", 1);  // switched off in an earlier run
    registerGameScenes(h.world, e2e::shippedContent());
    GameLoader::gamefrom = 1;
    h.world.loadScene(1);
    h.runSeconds(2);
    EXPECT_EQ(player(h).playing(), nullptr);
    EXPECT_EQ(player(h).gain(), 0);
    h.prefs.setInt("Music", 0);  // the button, or a script
    // The player follows the stored value while running; no scene load is needed to bring the song
    // back.
    h.runSeconds(0.1);
    EXPECT_EQ(player(h).playing(), music().menu.get());
    ASSERT_NE(SoundManager::sm, nullptr);
    SoundManager::sm->Play_resultJingle(true);
    h.runSeconds(0.5);
    EXPECT_EQ(player(h).playing(), music().win.get());
    // Jingles last less than 8 s, so 10 s is enough for it to end. The menu's song does not come
    // back by itself afterwards.
    h.runSeconds(10);
    EXPECT_EQ(player(h).playing(), nullptr) << "silence once the jingle has rung out";
    eng::World::resetStatics();
}

TEST(SceneMusic, ARaceEndsWithTheJingleOfItsWinner) {
    e2e::RaceWorld w(0, 0, 5);
    w.autoplay();
    ASSERT_TRUE(w.runUntil([&] { return w.gcs().levelClearUI->activeInHierarchy() ||
                                        w.gcs().levelFailedUI->activeInHierarchy(); }, 200));
    const eng::MusicScore* jingle = (w.gcs().levelwinnerid == 0 ? music().win : music().lose).get();
    // Asks for the wanted score, not the playing one: the loop stops on the first frame that shows
    // a result screen, when the race song may still be fading out. Winner 0 is the player.
    EXPECT_EQ(player(w.h).wanted(), jingle) << "winner " << w.gcs().levelwinnerid;
}
