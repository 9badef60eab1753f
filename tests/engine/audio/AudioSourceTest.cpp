/*
 * Drives AudioSource components through stepped frames and checks two sides of each sound: what
 * the source reports, and what the null device's voices and listener hold. Most tests share one
 * fixture with a world, a speaker object and its source. The usual order is to write settings,
 * step the world so they take effect, then read back. Expected positions come from adding up the
 * stepped seconds, so an extra step changes the numbers. The last groups leave the fixture to
 * cover template copies, stopped time, a device short of voices, and a world with no audio system.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/audio/AudioTestWorld.h"

using namespace eng;
using audiotest::AudioWorld;

namespace {

// The length matters more than the sound: tests compare it with the stepped time to know whether a
// clip should have ended.
ClipRef beep(float seconds) { return ClipSynth::tone(440, seconds); }

// Members initialise in declaration order, so aw must stay first: obj and src are references into
// its world.
struct SourceFixture : ::testing::Test {
    AudioWorld aw;
    GameObject& obj = aw.world.createObject("speaker");
    AudioSource& src = obj.addComponent<AudioSource>();

    // Runs before any step, so the source wakes with this off and only an explicit play() starts a
    // sound.
    void SetUp() override { src.playOnAwake = false; }
};

}  // namespace

TEST_F(SourceFixture, DeviceReportsPitchAndVolumeAsSet) {
    src.clip = beep(1);
    src.loop = true;
    aw.world.step(1.0f / 60);
    src.pitch = 2;
    src.volume = 0.5f;
    src.play();
    aw.world.step(1.0f / 60);

    EXPECT_FLOAT_EQ(src.effectivePitch(), 2);
    EXPECT_FLOAT_EQ(src.effectiveGain(), 0.5f);
    ASSERT_EQ(aw.device->playingCount(), 1);
    // The device itself holds the same values.
    int found = 0;
    // The source does not tell which voice it got, so the ids are scanned. The found counter makes
    // sure the checks inside the loop really ran.
    for (VoiceId v = 1; v <= 8; ++v)
        if (aw.device->state(v) == VoiceState::Playing) {
            EXPECT_FLOAT_EQ(aw.device->pitch(v), 2);
            EXPECT_FLOAT_EQ(aw.device->gain(v), 0.5f);
            EXPECT_TRUE(aw.device->looping(v));
            ++found;
        }
    EXPECT_EQ(found, 1);
    // A pitch of 2 runs through the clip twice as fast.
    float before = src.time();
    // The clip is only about 0.03 s in, so 0.1 s at pitch 2 takes it to about 0.23 s, well short
    // of wrapping at 1 s. A wrap would make the subtraction negative.
    aw.world.step(0.1f);
    EXPECT_NEAR(src.time() - before, 0.2f, 1e-3f);
}

TEST_F(SourceFixture, OneShotOverlapsThePlayingClipAndItself) {
    src.clip = beep(2);
    aw.world.step(1.0f / 60);
    src.play();
    src.playOneShot(ClipSynth::ting(), 0.5f);
    src.playOneShot(ClipSynth::ting(), 1.0f);
    aw.world.step(1.0f / 60);

    EXPECT_TRUE(src.clipPlaying());
    EXPECT_EQ(src.oneShotsPlaying(), 2);
    // One voice for the main clip plus one for each of the two one-shots.
    EXPECT_EQ(aw.device->playingCount(), 3);
    // The one-shots end on their own; the main clip plays on and never restarted.
    aw.run(0.7f);
    EXPECT_TRUE(src.clipPlaying());
    EXPECT_EQ(src.oneShotsPlaying(), 0);
    EXPECT_TRUE(src.isPlaying());
    // One step of 1/60 s and the 0.7 s run both come after play(). The tolerance leaves room for
    // one frame more if run() overshoots through float rounding.
    EXPECT_NEAR(src.time(), 0.7f + 1.0f / 60, 0.02f);
    // Finished one-shots went back to the pool.
    EXPECT_EQ(aw.device->playingCount(), 1);
    EXPECT_GE(aw.audio.freeVoices(), 2);
}

TEST_F(SourceFixture, OneShotScalesWithSourceVolumeAndOldestGivesWay) {
    aw.world.step(1.0f / 60);
    src.volume = 0.5f;
    // Asks for two more than the limit. The beeps last 1 s, so none can end by itself before the
    // count, and the limit alone explains the number still playing.
    for (int i = 0; i < AudioSource::kMaxOneShots + 2; ++i) src.playOneShot(beep(1), 0.5f);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(src.oneShotsPlaying(), AudioSource::kMaxOneShots);
    for (VoiceId v = 1; v <= 16; ++v)
        if (aw.device->state(v) == VoiceState::Playing) {
            // Source volume 0.5 times one-shot scale 0.5 gives 0.25.
            EXPECT_FLOAT_EQ(aw.device->gain(v), 0.25f);
        }
    src.stop();
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(SourceFixture, NonLoopingClipStopsAfterItsLength) {
    src.clip = beep(0.5f);
    aw.world.step(1.0f / 60);
    src.play();
    // Leaves about 0.05 s of the 0.5 s clip. The next run of 0.1 s passes the end.
    aw.run(0.45f);
    EXPECT_TRUE(src.isPlaying());
    aw.run(0.1f);
    EXPECT_FALSE(src.isPlaying());
    // A clip that ends by itself goes back to position 0, so a later play() does not begin at the
    // end.
    EXPECT_FLOAT_EQ(src.time(), 0);
    // It can be played again, here from 0.4 s in: 0.1 s are left.
    src.setTime(0.4f);
    // play() keeps a position set while stopped. From 0.4 s, three frames reach 0.45 s and the
    // clip still sounds; the following run passes 0.5 s and ends it.
    src.play();
    EXPECT_NEAR(src.time(), 0.4f, 1e-4f);
    aw.run(0.05f);
    EXPECT_TRUE(src.isPlaying());
    aw.run(0.07f);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(SourceFixture, LoopingClipWrapsAround) {
    src.clip = beep(0.5f);
    src.loop = true;
    aw.world.step(1.0f / 60);
    src.play();
    // 1.2 s through a 0.5 s clip is two full passes and 0.2 s of the third.
    aw.run(1.2f, 0.05f);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.2f, 0.01f);
}

TEST_F(SourceFixture, MasterVolumeScalesEffectiveGain) {
    // The expected gain is master times volume, as in 0.3 * 0.5 = 0.15, and 0 when muted.
    struct Case {
        float master, volume, gain;
        bool mute;
    };
    const Case cases[] = {{1, 1, 1, false},
                          {0.5f, 1, 0.5f, false},
                          {0.3f, 0.5f, 0.15f, false},
                          {0, 1, 0, false},
                          {1, 0.8f, 0, true}};
    src.clip = beep(1);
    src.loop = true;
    aw.world.step(1.0f / 60);
    src.play();
    // play() was called once, before the loop. Each row changes the settings of the same running
    // sound, which shows they apply without a restart.
    for (const Case& c : cases) {
        aw.audio.setMasterVolume(c.master);
        src.volume = c.volume;
        src.mute = c.mute;
        aw.world.step(1.0f / 60);
        EXPECT_NEAR(src.effectiveGain(), c.gain, 1e-6f) << "master " << c.master << " volume " << c.volume;
        // The master volume sits on the listener, not on the voice. In the muted row it stays 1
        // while the source's own gain is 0.
        EXPECT_FLOAT_EQ(aw.device->listenerGain(), c.master);
    }
    EXPECT_TRUE(src.clipPlaying());  // muting never stops a sound
}

TEST_F(SourceFixture, BadSettingsAreClampedWithOneLogLine) {
    LogCapture log;
    src.clip = beep(1);
    src.pitch = 10;
    src.volume = 4;
    aw.audio.setMasterVolume(-1);
    aw.world.step(1.0f / 60);
    src.play();
    // Several more frames run with the bad values still set, so a warning repeated per frame would
    // break the counts below.
    aw.run(0.1f);
    EXPECT_FLOAT_EQ(src.effectivePitch(), AudioSource::kMaxPitch);
    EXPECT_FLOAT_EQ(aw.audio.masterVolume(), 0);
    // With the master still at 0 the effective gain would be 0 whatever the volume is, so it goes
    // back to 1 before the volume clamp from 4 to 1 can be seen.
    aw.audio.setMasterVolume(1);
    aw.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(src.effectiveGain(), 1);
    int pitchLines = 0, volumeLines = 0;
    for (const auto& l : log.lines()) {
        // The comparison adds 1 for each captured line that holds the text.
        pitchLines += l.text.find("pitch out of") != std::string::npos;
        volumeLines += l.text.find("volume out of") != std::string::npos;
    }
    EXPECT_EQ(pitchLines, 1);
    EXPECT_EQ(volumeLines, 1);
    // NaN has no nearest limit, so it falls back to the normal pitch of 1 instead of being
    // clamped.
    src.pitch = std::nanf("");
    aw.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(src.effectivePitch(), 1);
}

TEST_F(SourceFixture, PauseHoldsPositionAndUnPauseGoesOn) {
    src.clip = beep(2);
    aw.world.step(1.0f / 60);
    src.play();
    src.playOneShot(beep(1));
    aw.run(0.5f, 0.05f);
    src.pause();
    float at = src.time();
    // The one-shot has 0.5 s left when paused. Waiting 1 s would finish it if it kept running, so
    // finding it again after unPause() proves that it was held too.
    aw.run(1.0f, 0.05f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.time(), at);
    EXPECT_EQ(aw.device->playingCount(), 0);
    src.unPause();
    EXPECT_EQ(src.oneShotsPlaying(), 1);
    aw.run(0.5f, 0.05f);
    EXPECT_NEAR(src.time(), at + 0.5f, 0.01f);
}

TEST_F(SourceFixture, SwappingTheClipStopsAndPlayRestartsFromTheStart) {
    src.clip = beep(2);
    aw.world.step(1.0f / 60);
    src.play();
    aw.run(0.5f, 0.05f);
    src.clip = ClipSynth::click();
    // The swap is noticed in the step: the old clip stops and the new one does not start by
    // itself.
    aw.world.step(1.0f / 60);
    EXPECT_FALSE(src.clipPlaying());
    src.clip = beep(2);
    // No step lies between the assignment and play(), so play() has to pick up the new clip
    // itself. The position is then 0.05 s, with nothing carried over from the old clip's 0.5 s.
    src.play();
    aw.world.step(0.05f);
    EXPECT_NEAR(src.time(), 0.05f, 1e-3f);
}

TEST_F(SourceFixture, DisableStopsAndReEnablePlaysOnAwake) {
    src.clip = beep(2);
    src.playOnAwake = true;
    obj.setActive(false);
    aw.world.step(1.0f / 60);
    // An inactive object never registers its source as an emitter, even with playOnAwake set.
    EXPECT_EQ(aw.audio.emitterCount(), 0);
    {
        LogCapture log;
        src.play();  // disabled: refused with a line, no crash
        EXPECT_TRUE(log.containsSubstring("cannot play while disabled"));
    }
    obj.setActive(true);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.audio.emitterCount(), 1);
    EXPECT_TRUE(src.clipPlaying());
    // Disabling the component alone, with its object still active, must also stop the sound and
    // drop the emitter.
    src.setEnabled(false);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.device->playingCount(), 0);
    EXPECT_EQ(aw.audio.emitterCount(), 0);
    // From here on only aw is read, since src and obj refer to the destroyed object.
    aw.world.destroy(obj);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.device->voiceCount(), aw.audio.freeVoices());  // nothing leaked
}

TEST_F(SourceFixture, PlayBeforeTheSourceWokeStartsWhenItWakes) {
    GameObject& other = aw.world.createObject("late");
    AudioSource& late = other.addComponent<AudioSource>();
    late.playOnAwake = false;
    late.clip = beep(1);
    // With playOnAwake off, the sound heard after the step can only come from this early request,
    // which has to be kept until the source wakes.
    late.play();  // still pending: wakes at the next flush
    aw.world.step(1.0f / 60);
    EXPECT_TRUE(late.clipPlaying());
}

TEST(AudioSourceCopy, TemplateCopyKeepsSettingsAndPlaysOnItsOwn) {
    AudioWorld aw;
    GameObject& tpl = aw.world.createTemplate("horn");
    AudioSource& s = tpl.addComponent<AudioSource>();
    s.clip = beep(1);
    s.pitch = 1.5f;
    s.loop = true;
    // Copies take the settings the template has at this moment, so they are set first. playOnAwake
    // is left at its default, which starts both copies in the step without a play().
    GameObject& a = aw.world.instantiate(tpl);
    GameObject& b = aw.world.instantiate(tpl);
    aw.world.step(1.0f / 60);
    auto* sa = a.getComponent<AudioSource>();
    auto* sb = b.getComponent<AudioSource>();
    EXPECT_TRUE(sa->clipPlaying());
    EXPECT_TRUE(sb->clipPlaying());
    EXPECT_FLOAT_EQ(sa->effectivePitch(), 1.5f);
    EXPECT_EQ(aw.device->playingCount(), 2);  // the template itself stays silent
    sa->stop();
    EXPECT_TRUE(sb->clipPlaying());
}

TEST(AudioSystemPause, SoundRunsThroughStoppedTimeUnlessAskedToMute) {
    AudioWorld aw;
    AudioSource& s = aw.world.createObject("music").addComponent<AudioSource>();
    s.clip = beep(3);
    aw.world.step(1.0f / 60);
    // Scaled time stands still, yet the position below still advances by the full 0.5 s of steps.
    aw.world.time().timeScale = 0;
    aw.run(0.5f, 0.05f);
    EXPECT_NEAR(s.time(), 0.5f + 1.0f / 60, 0.01f);
    EXPECT_FLOAT_EQ(s.effectiveGain(), 1);
    aw.audio.setMuteWhenPaused(true);
    aw.world.step(0.05f);
    EXPECT_FLOAT_EQ(s.effectiveGain(), 0);
    aw.world.time().timeScale = 1;
    aw.world.step(0.05f);
    EXPECT_FLOAT_EQ(s.effectiveGain(), 1);
    aw.audio.setPaused(true);
    // Read without a step and with timeScale back at 1, so setPaused() alone silences the source
    // at once.
    EXPECT_FLOAT_EQ(s.effectiveGain(), 0);
}

TEST(AudioSystemVoices, ExhaustedDeviceLogsAndStaysSilent) {
    World world;
    // A device limited to two voices, which is why this test builds its own world.
    auto& audio = world.emplaceSystem<AudioSystem>(std::make_unique<NullAudioDevice>(2));
    LogCapture log;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"s0", "s1", "s2"};
        auto& s = world.createObject(names[i]).addComponent<AudioSource>();
        s.clip = beep(1);
        // The pointers are used after more objects are created, so components must keep their
        // addresses.
        sources.push_back(&s);
    }
    world.step(1.0f / 60);
    EXPECT_TRUE(sources[0]->clipPlaying());
    EXPECT_TRUE(sources[1]->clipPlaying());
    EXPECT_FALSE(sources[2]->clipPlaying());
    EXPECT_TRUE(log.containsSubstring("no voice left"));
    sources[2]->playOneShot(beep(1));  // still no voice: a line, no crash
    EXPECT_EQ(audio.device().voiceCount(), 2);
}

TEST(AudioSystemVoices, NoAudioSystemMeansSilenceNotACrash) {
    World world;
    LogCapture log;
    auto& s = world.createObject("lonely").addComponent<AudioSource>();
    s.clip = beep(1);
    world.step(1.0f / 60);
    s.play();
    s.playOneShot(beep(1));
    EXPECT_FALSE(s.isPlaying());
    // Waking, play() and playOneShot() all meet the missing system, but the source logs it once.
    EXPECT_EQ(log.count("audio source on 'lonely': no audio system, silent"), 1);
}

TEST_F(SourceFixture, AFullScreenOverlaySilencesEverythingUntilItGoes) {
    src.clip = beep(1);
    src.loop = true;
    aw.world.step(1.0f / 60);
    src.play();
    aw.world.step(1.0f / 60);
    aw.world.holdForOverlay();
    aw.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(aw.device->listenerGain(), 0);
    aw.world.releaseOverlayHold();
    aw.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(aw.device->listenerGain(), 1);
    // The overlay only turns the listener gain to 0. The voice keeps playing, so nothing has to be
    // restarted.
    EXPECT_TRUE(src.clipPlaying());
}
