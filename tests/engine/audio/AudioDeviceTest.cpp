#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestWorld.h"

using namespace eng;

namespace {
// The real OpenAL path, through OpenAL Soft's file-writing back-end so it
// runs without a sound card. OpenAL reads its configuration once per
// process, so each such test runs before anything else opens a device.
std::unique_ptr<OpenAlDevice> openFileBackEnd(const std::string& name, std::string& why) {
    const std::string dir = ::testing::TempDir();
    const std::string conf = dir + "/alsoft-" + name + ".conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << dir << "/alsoft-" << name << "-out.wav\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    return OpenAlDevice::open(&why);
}
}  // namespace

TEST(OpenAlDevice, PlaysThroughTheFileBackEnd) {
    std::string why;
    auto dev = openFileBackEnd("test", why);
    if (!dev)
        GTEST_SKIP() << "OpenAL could not open its file back-end (" << why
                     << "); it reads its configuration once, so run this test in a fresh process";

    ClipRef clip = ClipSynth::tone(440, 1.0f);
    VoiceId a = dev->createVoice(), b = dev->createVoice();
    ASSERT_NE(a, kNoVoice);
    ASSERT_NE(b, a);
    dev->setClip(a, clip);
    dev->setClip(b, clip);  // one buffer for both
    EXPECT_EQ(dev->bufferCount(), 1);
    dev->setPitch(a, 2);
    dev->setGain(a, 0.5f);
    dev->setLooping(a, true);
    dev->setListenerGain(0.8f);
    dev->play(a);
    EXPECT_EQ(dev->state(a), VoiceState::Playing);
    EXPECT_EQ(dev->state(b), VoiceState::Stopped);
    EXPECT_FLOAT_EQ(dev->pitch(a), 2);
    EXPECT_FLOAT_EQ(dev->gain(a), 0.5f);
    EXPECT_TRUE(dev->looping(a));
    EXPECT_FLOAT_EQ(dev->listenerGain(), 0.8f);
    dev->seek(a, 0.5f);
    EXPECT_NEAR(dev->time(a), 0.5f, 0.05f);
    dev->pause(a);
    EXPECT_EQ(dev->state(a), VoiceState::Paused);
    dev->resume(a);
    EXPECT_EQ(dev->state(a), VoiceState::Playing);
    dev->stop(a);
    EXPECT_EQ(dev->state(a), VoiceState::Stopped);
    // Buffers of clips nobody holds go away.
    dev->setClip(a, nullptr);
    dev->setClip(b, nullptr);
    clip.reset();
    dev->update(2.5f);
    EXPECT_EQ(dev->bufferCount(), 0);
    dev->destroyVoice(a);
    dev->destroyVoice(b);
    EXPECT_EQ(dev->voiceCount(), 0);
}

TEST(AudioDeviceOpen, FallsBackToNullWithOneLineNeverACrash) {
    LogCapture log;
    auto headless = AudioSystem::openDevice(true);
    ASSERT_TRUE(headless);
    EXPECT_TRUE(headless->isNull());
    EXPECT_TRUE(log.lines().empty());
    // Whether this machine has a sound card or not, a device comes back and
    // exactly one line says which.
    auto dev = AudioSystem::openDevice(false);
    ASSERT_TRUE(dev);
    EXPECT_EQ(log.lines().size(), 1u);
    VoiceId v = dev->createVoice();
    ASSERT_NE(v, kNoVoice);
    dev->setClip(v, ClipSynth::click());
    dev->play(v);
    dev->update(0.01f);
    dev->destroyVoice(v);
}

TEST(NullAudioDevice, CaptureMixesAtPitchAndGain) {
    NullAudioDevice dev;
    VoiceId v = dev.createVoice();
    dev.setClip(v, ClipSynth::tone(220, 2.0f, Waveform::Sine, Envelope{0, 0}, 1.0f));
    dev.setPitch(v, 2);
    dev.setGain(v, 0.5f);
    dev.setListenerGain(0.5f);
    dev.startCapture(44100);
    dev.play(v);
    for (int i = 0; i < 30; ++i) dev.update(1.0f / 60);
    const auto& out = dev.captured();
    EXPECT_NEAR(static_cast<float>(out.size()), 0.5f * 44100, 2);
    EXPECT_NEAR(audiotest::zeroCrossingHz(out, 44100), 440, 3);
    EXPECT_NEAR(audiotest::rms(out), 0.25f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(dev.time(v), 1.0f, 0.01f);  // two seconds of clip per second at pitch 2
    ClipRef clip = dev.capturedClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), out.size());
}

TEST(NullAudioDevice, StaleAndUnknownVoicesAreHarmless) {
    NullAudioDevice dev(1);
    VoiceId v = dev.createVoice();
    EXPECT_EQ(dev.createVoice(), kNoVoice);
    dev.destroyVoice(v);
    dev.destroyVoice(v);
    for (VoiceId bad : {kNoVoice, v, VoiceId(77)}) {
        dev.setGain(bad, 1);
        dev.play(bad);
        EXPECT_EQ(dev.state(bad), VoiceState::Stopped);
        EXPECT_FALSE(dev.clip(bad));
    }
    dev.update(std::nanf(""));
    dev.update(-1);
    EXPECT_NE(dev.createVoice(), kNoVoice);
}

// A stream through the real OpenAL path: blocks queued, played, taken back
// when played; stopped, it drops its queue and starts again from new blocks.
TEST(OpenAlDevice, StreamsBlocksThroughTheFileBackEnd) {
    std::string why;
    auto dev = openFileBackEnd("stream", why);
    if (!dev) GTEST_SKIP() << "OpenAL could not open its file back-end (" << why << ")";
    VoiceId s = dev->createStream(44100, 1024, 4);
    ASSERT_NE(s, kNoVoice);
    std::vector<float> block(1024, 0.25f);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(dev->streamFreeBlocks(s), 4);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(dev->queueStreamBlock(s, block.data()));
        EXPECT_FALSE(dev->queueStreamBlock(s, block.data())) << "all four are queued";
        dev->play(s);
        EXPECT_EQ(dev->state(s), VoiceState::Playing) << "round " << round;
        // The file back-end plays in real time: after 0.2 s at least two blocks are back.
        for (int waited = 0; waited < 100 && dev->streamFreeBlocks(s) < 2; ++waited) usleep(5000);
        EXPECT_GE(dev->streamFreeBlocks(s), 2);
        dev->stop(s);
        EXPECT_EQ(dev->state(s), VoiceState::Stopped);
    }
    dev->destroyVoice(s);
    EXPECT_EQ(dev->voiceCount(), 0);
}
