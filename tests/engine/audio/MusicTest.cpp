// The music engine: the score reader's checks, the synthesiser's sound, and
// the player's fades, switch and streaming on the null device.
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/MusicScore.h"
#include "engine/audio/MusicSynth.h"
#include "engine/audio/SoundAnalysis.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestWorld.h"

using namespace eng;

namespace {

// One bar of A3 on a sine (220 Hz) and a kick on every beat, looping.
std::string score(const std::string& lead = "\"A3 - - - - - - - - - - - - - - -\"", const std::string& extra = "") {
    // Both arguments are pasted in as raw JSON. A lead must bring its own quotes, and extra lands
    // just before the closing brace, so it has to begin with a comma. Other tests search this text
    // for exact fragments such as the order list, so a change of spacing here breaks them.
    return R"({"tempo": 120, "instruments": {"lead": {"wave": "sine", "sustain": 1, "gain": 0.8},
               "drums": {"pieces": {"k": {"toneStart": 120, "toneEnd": 50, "toneLevel": 1}}}},
              "patterns": {"lead": {"a": )" + lead + R"(}, "drums": {"beat": "k . . . k . . . k . . . k . . ."}},
              "sections": {"s": {"bars": 1, "play": {"lead": "a", "drums": "beat"}}},
              "order": ["s"], "loopTo": 0)" + extra + "}";
}

// Replaces the first occurrence only. The fragment must be present: find would otherwise return
// npos, and replace throws out_of_range for that position.
std::string swap(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

// Renders in blocks of 1024 samples, as a stream would be filled, with a shorter last block when
// the length is no multiple of 1024.
std::vector<float> render(const MusicScoreRef& s, float seconds) {
    MusicSynth synth;
    synth.start(s);
    std::vector<float> out(static_cast<size_t>(seconds * MusicSynth::kRate));
    for (size_t at = 0; at < out.size(); at += 1024)
        synth.render(out.data() + at, static_cast<int>(std::min<size_t>(1024, out.size() - at)));
    return out;
}

}  // namespace

TEST(MusicScore, ReadsTempoPatternsAndLoop) {
    MusicScoreRef s = MusicScore::parse(score(), "test");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instruments().size(), 2u);
    EXPECT_TRUE(s->loops());
    // Four beats at 60/120 s each make 2 s.
    EXPECT_NEAR(s->lengthSeconds(), 2.0, 1e-9);  // one bar of 4 beats at 120
    const MusicPattern& lead = *std::find_if(s->patterns().begin(), s->patterns().end(),
                                             [](const MusicPattern& p) { return p.name == "a"; });
    ASSERT_EQ(lead.cells.size(), 1u);
    // Notes are numbered as in MIDI, where A4 (440 Hz) is 69, so A3 lies twelve semitones lower at
    // 57.
    EXPECT_EQ(lead.cells[0].notes[0], 57);  // A3
    // The note's own step plus the 15 dashes after it give 16.
    EXPECT_EQ(lead.cells[0].length, 16) << "held to the end of the bar";
    MusicScoreRef up = s->variant(2, 1.5f);
    EXPECT_EQ(up->transpose(), 2);
    // The second argument of variant is a speed factor: 2 s at 1.5 times the tempo last 1.33 s.
    // The transposition leaves the length alone.
    EXPECT_NEAR(up->lengthSeconds(), 2.0 / 1.5, 1e-6);
}

TEST(MusicScore, ABadScoreIsOneErrorLineAndSilence) {
    // The why text must appear word for word in the logged line, so rewording a message of the
    // reader means changing it here too. In the second case the bar sign closes bar 1 after "A3 -
    // -", which is 3 tokens.
    struct Case {
        std::string json, why;
    } cases[] = {
        {"{not json", "parse error"},
        {score("\"A3 - - | - -\""), "bar 1 has 3 tokens, not 16"},
        {score("\"H3\""), "no note"},
        {score("\"A3+C4+E4+G4+B4\""), "more than 4 notes"},
        {score("\"A3\"", R"(, "tempo": 1000)"), "\"tempo\""},
        {R"({"instruments": {}, "patterns": {}, "sections": {}, "order": []})", "1 to 12 instruments"},
        {swap(score("\"A3\""), "\"order\": [\"s\"]", "\"order\": [\"t\"]"), "no section"},
        {swap(score("\"A3\""), "\"play\": {\"lead\": \"a\"", "\"play\": {\"lead\": \"b\""), "no pattern"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of one line covers this parse alone.
        LogCapture log;
        EXPECT_EQ(MusicScore::parse(c.json, "bad.json"), nullptr) << c.why;
        ASSERT_EQ(log.lines().size(), 1u) << c.why;
        EXPECT_NE(log.lines()[0].text.find("bad.json"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(c.why), std::string::npos) << log.lines()[0].text;
    }
}

TEST(MusicSynth, PlaysTheNotesAndBeatsOfTheScore) {
    MusicScoreRef s = MusicScore::parse(score(), "test");
    ASSERT_NE(s, nullptr);
    // Four seconds are two passes of the 2 s bar, so the loop point is part of the measured sound.
    std::vector<float> out = render(s, 4);
    std::vector<double> spec = SoundAnalysis::spectrum(out);
    // The search starts at 150 Hz to leave out the kick, whose tone runs from 120 down to 50 Hz.
    // The band for the kick in turn stops at 140 Hz, below the lead's 220.
    EXPECT_NEAR(SoundAnalysis::peakHz(spec, MusicSynth::kRate, {150, 1000}), 220, 3) << "A3";
    EXPECT_GT(SoundAnalysis::bandDb(spec, MusicSynth::kRate, {40, 140}), -40) << "the kick";
    for (float v : out) ASSERT_LE(std::abs(v), 1.0f);
    // Transposed up an octave, the same score sounds at 440 Hz.
    std::vector<float> up = render(s->variant(12, 1), 2);
    EXPECT_NEAR(SoundAnalysis::peakHz(SoundAnalysis::spectrum(up), MusicSynth::kRate, {150, 1000}), 440, 4);
}

TEST(MusicSynth, AJingleEndsAndASongLoops) {
    std::string once = score();
    // The 13 characters are exactly the text searched for. Without a loopTo the score ends after
    // its one bar.
    once.replace(once.find(", \"loopTo\": 0"), 13, "");
    MusicSynth synth;
    synth.start(MusicScore::parse(once, "once"));
    std::vector<float> block(1024);
    // 172 whole blocks, about 3.99 s: the bar ends at 2 s, and the rest leaves time for the sound
    // to die away. The buffer is overwritten each time, so the level below is that of the last
    // block.
    for (int i = 0; i < 44100 * 4 / 1024; ++i) synth.render(block.data(), 1024);
    EXPECT_TRUE(synth.finished());
    EXPECT_LT(SoundAnalysis::rmsDb(block), -90);
    // Starting the finished synth again must clear its finished state. The 215 blocks then reach
    // about 4.99 s, into the third pass of the bar.
    synth.start(MusicScore::parse(score(), "song"));
    for (int i = 0; i < 44100 * 5 / 1024; ++i) synth.render(block.data(), 1024);
    EXPECT_FALSE(synth.finished());
    EXPECT_GT(SoundAnalysis::rmsDb(block), -30);
}

// The base class is constructed first, so the initialisers here can already use its audio. The two
// songs differ only in the lead's note, and the player is expected to tell them apart by their
// score objects.
struct MusicWorld : audiotest::AudioWorld {
    MusicPlayer& music = audio.music();
    MusicScoreRef a = MusicScore::parse(score(), "a");
    MusicScoreRef b = MusicScore::parse(score("\"E4 - - - - - - - - - - - - - - -\""), "b");
};

TEST(MusicPlayer, FadesOneSongOutAndTheNextInAndKeepsTheSameSongGoing) {
    MusicWorld w;
    w.music.play(w.a, 1, 1);
    w.run(0.5f);
    EXPECT_EQ(w.music.playing(), w.a.get());
    EXPECT_GT(w.music.gain(), 0.1f);
    EXPECT_LT(w.music.gain(), 0.5f) << "still fading in";
    // 1.1 s in total, just past the 1 s fade-in, so the gain must have settled at exactly 1.
    w.run(0.6f);
    EXPECT_FLOAT_EQ(w.music.gain(), 1);
    // The step count shows a restart. At 8 steps a second about 8 have been played by now; a song
    // begun again would have only about 4 after the next half second.
    const long steps = w.music.synth().stepsPlayed();
    w.music.play(w.a, 1, 1);  // the next scene asks for the same song
    w.run(0.5f);
    EXPECT_GT(w.music.synth().stepsPlayed(), steps) << "it goes on, not from the start";
    // The second argument is the fade-out of the song before, the third the fade-in of the new
    // one. At 0.25 s the old song is halfway out; at 0.55 s its 0.5 s are over and the new one has
    // taken its place.
    w.music.play(w.b, 0.5f, 1);
    w.run(0.25f);
    EXPECT_EQ(w.music.playing(), w.a.get()) << "fading out";
    w.run(0.3f);
    EXPECT_EQ(w.music.playing(), w.b.get());
}

TEST(MusicPlayer, SwitchedOffIsSilentWithinAFifthOfASecondAndStartsAfreshWhenOn) {
    MusicWorld w;
    // Capturing starts before the music, so a sample's index divided by 44100 is its time in the
    // test.
    w.device->startCapture(44100, 5);
    w.music.play(w.a, 1, 0.1f);
    w.run(1);
    w.music.setEnabled(false);
    w.run(1);
    const auto& c = w.device->captured();
    // Samples 22050 to 44100 are the second half of the first second, well after the 0.1 s
    // fade-in.
    EXPECT_GT(audiotest::rms(c, 22050, 44100), 0.05f);
    EXPECT_LT(audiotest::rms(c, 44100 + 44100 / 4, 88200), 1e-6f) << "silent from 0.25 s after the switch";
    EXPECT_EQ(w.music.playing(), nullptr);
    w.music.setEnabled(true);
    // No new play call is made: the player has to remember which song was asked for while it was
    // off.
    w.run(0.2f);
    EXPECT_EQ(w.music.playing(), w.a.get());
    // The first second already played about 8 steps, so a count below 6 can only come from a new
    // start. 0.2 s make about 2.
    EXPECT_LT(w.music.synth().stepsPlayed(), 6) << "from the start (a bar has 16 steps)";
}

TEST(MusicPlayer, UnderAnAdTheStreamHoldsAndTheMasterVolumeScalesIt) {
    for (bool gameRuns : {false, true}) {
        MusicWorld w;
        w.music.play(w.a, 1, 0.1f);
        w.run(0.5f);
        const long steps = w.music.synth().stepsPlayed();
        // An ad that holds the game, or one the game runs on under.
        if (gameRuns) w.world.coverByOverlay();
        else w.world.holdForOverlay();
        w.run(1);
        EXPECT_EQ(w.audio.listenerGain(), 0);
        // The count must be exactly equal: the song is held at its place and does not run on
        // silently.
        EXPECT_EQ(w.music.synth().stepsPlayed(), steps) << "nothing rendered under the ad";
        if (gameRuns) w.world.releaseOverlayCover();
        else w.world.releaseOverlayHold();
        w.audio.setMasterVolume(0.3f);
        // Capturing begins only after the ad is gone, so the level measured below is that of the
        // resumed music.
        w.device->startCapture(44100, 2);
        w.run(0.5f);
        EXPECT_GT(w.music.synth().stepsPlayed(), steps);
        EXPECT_FLOAT_EQ(w.audio.listenerGain(), 0.3f);
        EXPECT_GT(audiotest::rms(w.device->captured()), 0.01f);
    }
}

TEST(MusicPlayer, AFrameOfMusicAllocatesNothing) {
    // Where the counter is not built in, the count would stay at zero and the test would pass
    // without checking anything.
    if (!frame_alloc::kCounting) GTEST_SKIP() << "the sanitizer's allocator does not count";
    MusicWorld w;
    w.music.play(w.a, 1, 1);
    // Fills the buffers and finishes the fade-in before counting starts. The 2 s counted
    // afterwards are as long as the looping bar, so the jump back to its start is covered as well.
    w.run(1);
    frame_alloc::Scope scope;
    w.run(2);
    EXPECT_EQ(scope.allocations(), 0);
}
