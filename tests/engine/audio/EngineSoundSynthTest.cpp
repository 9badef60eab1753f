/*
 * Checks how an engine sound is mixed from looping layers as the rpm changes. The fixture sets an
 * rpm, steps the world once and reads the gains and pitches that the step produced. Later tests
 * cover custom layers, voice reuse and the mixing function on its own. The last two capture what
 * the device renders and measure its pitch and loudness, so they also catch faults that the
 * reported numbers would not show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/audio/AudioTestWorld.h"

using namespace eng;
using audiotest::AudioWorld;

namespace {

struct SynthFixture : ::testing::Test {
    AudioWorld aw;
    EngineSoundSynth& synth = aw.world.createObject("engine").addComponent<EngineSoundSynth>();

    // The step is what turns the new rpm into gains and pitches. Reading a layer without it would
    // give the values of the previous rpm.
    void at(float rpm) {
        synth.rpm = rpm;
        aw.world.step(1.0f / 60);
    }
    // The sum of squared gains. It is 1 for an equal-power mix as long as volumes and trims are 1.
    float power() const {
        float p = 0;
        for (int i = 0; i < synth.layerCount(); ++i) p += synth.layerGain(i) * synth.layerGain(i);
        return p;
    }
    // On a tie the lower layer wins, since only a strictly greater gain replaces it.
    int loudest() const {
        int best = 0;
        for (int i = 1; i < synth.layerCount(); ++i)
            if (synth.layerGain(i) > synth.layerGain(best)) best = i;
        return best;
    }
};

}  // namespace

TEST_F(SynthFixture, IdleDominatesAtMinRpmAndHighAtMaxRpm) {
    at(synth.minRpm);
    // The layers exist only once the synth has been stepped, so the count is read after the first
    // at().
    ASSERT_EQ(synth.layerCount(), 3);
    EXPECT_EQ(loudest(), 0);
    EXPECT_FLOAT_EQ(synth.layerGain(0), 1);
    at(synth.maxRpm);
    EXPECT_EQ(loudest(), 2);
    EXPECT_FLOAT_EQ(synth.layerGain(2), 1);
    at(3000);  // the low layer's own rpm
    EXPECT_EQ(loudest(), 1);
    EXPECT_FLOAT_EQ(synth.layerPitch(1), 1);
}

TEST_F(SynthFixture, CrossfadeKeepsPowerConstantAndPitchRisesWithRpm) {
    float lastPitch[3] = {0, 0, 0};
    // Small steps visit the points where layers meet as well as the stretches between them.
    for (float rpm = 800; rpm <= 7000; rpm += 100) {
        at(rpm);
        EXPECT_NEAR(power(), 1.0f, 1e-4f) << rpm;
        int nonZero = 0;
        for (int i = 0; i < 3; ++i) {
            nonZero += synth.layerGain(i) > 1e-4f;
            // Pitch is the rpm relative to the layer's own. For the layer at 3000 it runs from 800
            // / 3000 = 0.27 up to 7000 / 3000 = 2.33.
            float expected = std::clamp(rpm / synth.layerBaseRpm(i), 0.1f, 3.0f);
            EXPECT_NEAR(synth.layerPitch(i), expected, 1e-5f);
            // Equal values are allowed because the clamp can hold a pitch at its limit over
            // several steps.
            EXPECT_GE(synth.layerPitch(i), lastPitch[i]);
            lastPitch[i] = synth.layerPitch(i);
            EXPECT_TRUE(synth.layerPlaying(i));  // silent layers keep running
        }
        EXPECT_LE(nonZero, 2) << "only neighbouring layers mix, rpm " << rpm;
    }
    // At the last rpm the top layer is pitched up, so its own rpm lies below maxRpm and it is not
    // only heard slowed down.
    EXPECT_GT(lastPitch[2], 1.1f);
}

TEST_F(SynthFixture, MasterVolumeMuteAndListenerScaleAllLayers) {
    at(2000);  // idle and low both sound
    float idle = synth.layerGain(0), low = synth.layerGain(1);
    synth.masterVolume = 0.5f;
    aw.audio.setMasterVolume(0.5f);
    at(2000);
    // The synth's 0.5 and the system's 0.5 multiply to 0.25. The rpm is the same as before, so the
    // crossfade itself adds no change.
    EXPECT_NEAR(synth.layerGain(0), idle * 0.25f, 1e-6f);
    EXPECT_NEAR(synth.layerGain(1), low * 0.25f, 1e-6f);
    synth.mute = true;
    at(2000);
    EXPECT_FLOAT_EQ(power(), 0);
}

TEST_F(SynthFixture, RpmOutsideTheRangeIsClampedAndNanIdles) {
    LogCapture log;
    struct Case {
        float rpm, used;
    };
    // Infinity counts as not a number and idles at 800 instead of being clamped to 7000 like
    // 20000.
    const Case cases[] = {{0, 800}, {-500, 800}, {20000, 7000}, {std::nanf(""), 800}, {INFINITY, 800}};
    for (const Case& c : cases) {
        at(c.rpm);
        EXPECT_FLOAT_EQ(synth.effectiveRpm(), c.used) << c.rpm;
        EXPECT_NEAR(power(), 1.0f, 1e-4f);
    }
    // Two cases in the table are not finite, yet the line appears once.
    EXPECT_EQ(log.count("engine sound on 'engine': rpm is not a number, idling"), 1);
}

TEST_F(SynthFixture, UnusableRangeFallsBackWithALine) {
    LogCapture log;
    synth.minRpm = 5000;
    synth.maxRpm = 100;
    // The minimum of 5000 is kept and the maximum of 100 is replaced by 7000. 6000 lies inside
    // that range and passes unchanged.
    at(6000);
    EXPECT_FLOAT_EQ(synth.effectiveRpm(), 6000);  // 5000..7000
    at(9000);
    EXPECT_FLOAT_EQ(synth.effectiveRpm(), 7000);
    EXPECT_TRUE(log.containsSubstring("is not usable"));
}

TEST(EngineSoundSynthLayers, CustomLayersAreSortedAndBadOnesLeftOut) {
    AudioWorld aw;
    LogCapture log;
    auto& synth = aw.world.createObject("v8").addComponent<EngineSoundSynth>();
    ClipRef loop = ClipSynth::engineLoop(100);
    // Given out of order on purpose. The entry at -1 is dropped, while the one without a clip
    // stays and takes its place by rpm, leaving 1500, 3000 and 5000.
    synth.layers = {{loop, 5000, 1}, {loop, -1, 1}, {nullptr, 1500, 1}, {loop, 3000, 0.5f}};
    synth.rpm = 3000;
    aw.world.step(1.0f / 60);
    ASSERT_EQ(synth.layerCount(), 3);
    EXPECT_FLOAT_EQ(synth.layerBaseRpm(0), 1500);
    EXPECT_FLOAT_EQ(synth.layerBaseRpm(1), 3000);
    EXPECT_FLOAT_EQ(synth.layerBaseRpm(2), 5000);
    // At exactly 3000 this layer has the whole mix, so its gain is 1 times the trim of 0.5.
    EXPECT_FLOAT_EQ(synth.layerGain(1), 0.5f);  // the trim
    // The 1 is the position in the list as given, not after sorting.
    EXPECT_TRUE(log.containsSubstring("layer 1 has no valid base rpm"));
}

TEST(EngineSoundSynthLayers, DisableReleasesVoicesAndEnableResumes) {
    AudioWorld aw;
    auto& synth = aw.world.createObject("engine").addComponent<EngineSoundSynth>();
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.device->playingCount(), 3);
    synth.setEnabled(false);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.device->playingCount(), 0);
    // Disabling hands the three voices back to the pool, so enabling again needs no new ones.
    EXPECT_EQ(aw.audio.freeVoices(), 3);
    synth.setEnabled(true);
    aw.world.step(1.0f / 60);
    EXPECT_EQ(aw.device->playingCount(), 3);
    EXPECT_EQ(aw.device->voiceCount(), 3);  // the pooled voices came back
}

TEST(EngineSoundSynthMix, PureMixHandlesFewLayers) {
    const float one[] = {2000};
    auto m = EngineSoundSynth::mixFor(4000, one, 1);
    // A single layer has nothing to fade with and keeps full gain at any rpm. Only its pitch
    // follows: 4000 / 2000 = 2.
    EXPECT_FLOAT_EQ(m.gain[0], 1);
    EXPECT_FLOAT_EQ(m.pitch[0], 2);
    const float two[] = {1000, 3000};
    m = EngineSoundSynth::mixFor(2000, two, 2);  // half way: equal gains
    // Half way between 1000 and 3000 each gain is sqrt(0.5), about 0.707, so the squares still add
    // up to 1.
    EXPECT_NEAR(m.gain[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(m.gain[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(EngineSoundSynth::mixFor(1000, two, 0).count, 0);
}

// The rendered output: whatever layers mix, the engine's fundamental is
// the firing frequency of the current rpm, so it rises with the rpm.
TEST(EngineSoundSynthOutput, RenderedFundamentalFollowsRpm) {
    AudioWorld aw;
    auto& synth = aw.world.createObject("engine").addComponent<EngineSoundSynth>();
    const int rate = 22050;
    aw.device->startCapture(rate, 4);
    const float rpms[] = {1000, 2000, 4500, 6500};
    float lastHz = 0;
    for (float rpm : rpms) {
        synth.rpm = rpm;
        // Everything captured so far belongs to earlier rpms, so the size before the run marks
        // where this one begins.
        size_t from = aw.device->captured().size();
        aw.run(0.4f, 0.02f);
        const auto& out = aw.device->captured();
        from += rate / 10;  // skip the frame where the rpm changed
        const float expectedHz = ClipSynth::firingFrequency(rpm);
        // A lag is the rate divided by a frequency, so the higher frequency gives the shorter lag.
        // For 200 Hz the search runs from 68 to 157 samples around the true 110, which leaves out
        // half and double the period.
        size_t period =
            audiotest::bestPeriod(out, from, 4096, static_cast<size_t>(rate / (expectedHz * 1.6f)),
                                  static_cast<size_t>(rate / (expectedHz * 0.7f)));
        float hz = static_cast<float>(rate) / period;
        // The period is a whole number of samples, so the frequency comes in steps: at 22050 Hz,
        // 110 samples give 200.5 Hz and 111 give 198.6 Hz.
        EXPECT_NEAR(hz, expectedHz, expectedHz * 0.04f) << rpm;
        EXPECT_GT(audiotest::rms(out, from, from + 4096), 0.1f) << rpm;
        EXPECT_GT(hz, lastHz);
        lastHz = hz;
    }
}

// Equal-power fades only keep the loudness even when neighbouring loops are
// uncorrelated; the synthesised layers are made so.
TEST(EngineSoundSynthOutput, LoudnessStaysEvenThroughCrossfades) {
    AudioWorld aw;
    auto& synth = aw.world.createObject("engine").addComponent<EngineSoundSynth>();
    const int rate = 22050;
    aw.device->startCapture(rate, 6);
    // Each starts at the far end, so the first measurement replaces both.
    float lo = 1, hi = 0;
    for (float rpm : {1000.0f, 1500.0f, 2000.0f, 2500.0f, 3000.0f, 4000.0f, 4500.0f, 6000.0f}) {
        synth.rpm = rpm;
        // Skips the first 0.1 s after the change, which is 2205 samples or five frames.
        size_t from = aw.device->captured().size() + rate / 10;
        aw.run(0.5f, 0.02f);
        float r = audiotest::rms(aw.device->captured(), from);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // Even the loudest mix stays at the level of one loop alone.
    EXPECT_NEAR(hi, ClipSynth::kEngineLoopRms, 0.02f);
    // 1.5 dB is a ratio of about 1.19. Two identical loops at 0.707 each would add up to 1.41,
    // which is 3 dB, and fail.
    EXPECT_LT(20 * std::log10(hi / lo), 1.5f) << "dB between loudest and quietest rpm";
}
