/*
 * Generates clips and judges them by measuring their samples: period by autocorrelation, pitch by
 * zero crossings, loudness by rms. No reference recordings are compared, so a change in timbre
 * passes as long as these properties hold. Engine loops come first, because they must repeat
 * exactly and mix evenly, then tones, short effects and unusable arguments. No world or device
 * runs here; only the measuring helpers are shared with the other audio tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestWorld.h"

using namespace eng;

namespace {
// Returns its own vector, so the samples outlive the temporary clip in calls such as
// samplesOf(*ClipSynth::ting()).
std::vector<float> samplesOf(const AudioClip& c) { return c.floatData(); }
}  // namespace

TEST(ClipSynthEngine, LoopHasTheFiringPeriodAndWholeCycles) {
    for (float hz : {26.7f, 33.3f, 100.0f, 200.0f, 347.0f}) {
        int cycles = 0;
        // Gives the loop length and, through the pointer, how many firing cycles fit in it. The
        // clip made below must have this very length.
        const int frames = ClipSynth::engineLoopFrames(hz, 1.0f, &cycles);
        ClipRef clip = ClipSynth::engineLoop(hz);
        ASSERT_TRUE(clip);
        ASSERT_EQ(static_cast<int>(clip->frames()), frames);
        // The loop holds whole cycles in whole frames, but a single cycle may be a fraction of a
        // sample long, hence the double.
        const double exactPeriod = static_cast<double>(frames) / cycles;
        EXPECT_NEAR(exactPeriod, ClipSynth::kRate / hz, 1.0) << hz;  // close to the asked frequency

        auto s = samplesOf(*clip);
        const size_t p = static_cast<size_t>(std::lround(exactPeriod));
        // The range excludes lag 0, which always matches perfectly, and half and double the
        // period, where another peak could win. For a period of 300 samples it searches 200 to
        // 450.
        size_t best = audiotest::bestPeriod(s, 0, static_cast<size_t>(frames / 2), p * 2 / 3, p * 3 / 2);
        // Integer lags on a broad peak: within a sample and a half.
        EXPECT_NEAR(static_cast<double>(best), exactPeriod, 1.5) << hz;
        EXPECT_GT(audiotest::autocorrelation(s, 0, static_cast<size_t>(frames / 2), p), 0.9) << hz;
        // A weak match at half the period shows that the loop does not really repeat at twice the
        // asked frequency.
        EXPECT_LT(audiotest::autocorrelation(s, 0, static_cast<size_t>(frames / 2), p / 2), 0.5) << hz;
    }
}

TEST(ClipSynthEngine, LoopsAQuarterTurnApartAreUncorrelated) {
    EngineTimbre a, b;
    b.phaseTurn = 1;
    b.brightness = 0.9f;
    auto sa = samplesOf(*ClipSynth::engineLoop(100, a));
    auto sb = samplesOf(*ClipSynth::engineLoop(100, b));
    // The product below pairs samples by index, so both loops need the same length.
    ASSERT_EQ(sa.size(), sb.size());
    double num = 0, ea = 0, eb = 0;
    for (size_t i = 0; i < sa.size(); ++i) {
        num += double(sa[i]) * sb[i];
        ea += double(sa[i]) * sa[i];
        eb += double(sb[i]) * sb[i];
    }
    // The quotient is a correlation from -1 to 1. Taking the absolute value also rejects loops
    // that are mirror images, which would cancel when mixed.
    EXPECT_LT(std::fabs(num / std::sqrt(ea * eb)), 0.05);
    // With equal rms and no correlation, the powers of two loops simply add. Equal-power
    // crossfades between engine layers depend on both.
    EXPECT_NEAR(audiotest::rms(sa), ClipSynth::kEngineLoopRms, 0.005f);
    EXPECT_NEAR(audiotest::rms(sb), ClipSynth::kEngineLoopRms, 0.005f);
}

TEST(ClipSynthEngine, LoopIsSeamless) {
    ClipRef clip = ClipSynth::engineLoop(73.0f, EngineTimbre{20, 1.0f, 0.3f, 0.5f, 3});
    auto s = samplesOf(*clip);
    // Playing the loop end-to-start, the jump across the seam is no bigger
    // than an ordinary step of the waveform.
    double maxStep = 0;
    // The largest step between neighbouring samples is the yardstick for the seam, so the limit
    // follows the waveform instead of being a fixed number.
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(double(s[i]) - s[i - 1]));
    EXPECT_LE(std::fabs(double(s.front()) - s.back()), maxStep);
    // And one cycle after the start matches one cycle after the seam.
    const size_t n = s.size();
    int cycles = 0;
    ClipSynth::engineLoopFrames(73.0f, 1.0f, &cycles);
    // Integer division drops the fraction, so the last and first cycles line up only to within a
    // sample. The mean difference below is therefore given some room instead of having to be zero.
    const size_t period = n / static_cast<size_t>(cycles);
    double diff = 0;
    for (size_t i = 0; i < period; ++i) diff += std::fabs(double(s[n - period + i]) - s[i]);
    EXPECT_LT(diff / period, 0.15);
}

TEST(ClipSynthTone, WaveformsHaveTheAskedFrequencyAndEnvelope) {
    struct Case {
        Waveform wave;
        float hz;
    };
    const Case cases[] = {
        {Waveform::Sine, 440}, {Waveform::Square, 220}, {Waveform::Saw, 880}, {Waveform::Sine, 3000}};
    for (const Case& c : cases) {
        ClipRef clip = ClipSynth::tone(c.hz, 0.5f, c.wave, Envelope{0.01f, 0.05f}, 0.7f);
        auto s = samplesOf(*clip);
        ASSERT_EQ(s.size(), static_cast<size_t>(ClipSynth::kRate / 2));
        // The allowed error is 1% of the frequency, 4.4 Hz for the 440 Hz case. The fades change
        // the height of the wave but not where it crosses zero.
        EXPECT_NEAR(audiotest::zeroCrossingHz(s, ClipSynth::kRate), c.hz, c.hz * 0.01f);
        EXPECT_NEAR(s.front(), 0, 1e-3f);  // fades in from silence
        EXPECT_NEAR(s.back(), 0, 0.01f);   // and out to silence
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.7f * 1.15f);  // band-limited edges overshoot only a little
        // Without a lower bound a nearly silent clip would pass the peak check. The upper one is
        // 0.7 * 1.15 = 0.805.
        EXPECT_GT(peak, 0.6f);
    }
}

TEST(ClipSynthShort, EffectsDecayAndStayInRange) {
    struct Case {
        const char* name;
        ClipRef clip;
        float maxSeconds;
    };
    const Case cases[] = {
        {"click", ClipSynth::click(), 0.05f}, {"noise", ClipSynth::noiseBurst(0.3f), 0.35f},
        {"ting", ClipSynth::ting(), 0.7f},    {"slide", ClipSynth::sweep(300, 1200, 0.25f), 0.3f},
        {"tup", ClipSynth::thump(), 0.2f},    {"coin", ClipSynth::coin(), 0.6f},
        {"jingle", ClipSynth::jingle(), 1.5f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.clip) << c.name;
        EXPECT_EQ(c.clip->channels(), 1);
        EXPECT_GT(c.clip->length(), 0.005f) << c.name;
        EXPECT_LE(c.clip->length(), c.maxSeconds) << c.name;
        auto s = samplesOf(*c.clip);
        const size_t tenth = s.size() / 10;
        float head = audiotest::rms(s, 0, s.size() / 2);
        // Leaving out the end measures up to the last sample, so this covers the final tenth,
        // while head covers the first half.
        float tail = audiotest::rms(s, s.size() - tenth);
        // Rules out a nearly silent clip, for which the ratio below would say little.
        EXPECT_GT(head, 0.02f) << c.name;
        EXPECT_LT(tail, head * 0.5f) << c.name << " should die away";
    }
}

TEST(ClipSynthShort, TingIsBrightAndNoiseCutoffDarkens) {
    auto ting = samplesOf(*ClipSynth::ting(1760));
    // Measures only the first 4000 samples. The tolerance is wide because counting crossings is
    // exact only for clean tones.
    EXPECT_NEAR(audiotest::zeroCrossingHz(ting, ClipSynth::kRate, 0, 4000), 1760, 400);
    auto dark = samplesOf(*ClipSynth::noiseBurst(0.3f, 300));
    auto bright = samplesOf(*ClipSynth::noiseBurst(0.3f, 8000));
    // Noise has no pitch, but its crossing rate grows with its high frequencies and so serves as a
    // measure of brightness.
    EXPECT_LT(audiotest::zeroCrossingHz(dark, ClipSynth::kRate) * 4,
              audiotest::zeroCrossingHz(bright, ClipSynth::kRate));
    // Seeded: the same call gives the same clip.
    EXPECT_EQ(samplesOf(*ClipSynth::noiseBurst(0.3f, 300)), dark);
}

TEST(ClipSynthInput, BadArgumentsGiveAUsableClipAndALine) {
    LogCapture log;
    EXPECT_TRUE(ClipSynth::tone(std::nanf(""), 0.1f));
    EXPECT_TRUE(ClipSynth::tone(440, -3));
    EXPECT_TRUE(ClipSynth::engineLoop(0));
    // The frequency and several timbre fields are out of range together, so each has to be handled
    // without relying on the others.
    EXPECT_TRUE(ClipSynth::engineLoop(1e9f, EngineTimbre{500, 9, -1, 3}));
    EXPECT_TRUE(ClipSynth::noiseBurst(0.1f, -10, 7));
    EXPECT_TRUE(log.containsSubstring("tone frequency nan out of range, using 440"));
    EXPECT_TRUE(log.containsSubstring("engine firing frequency"));
    // 6000 rpm is 100 turns a second, and the 4 gives two firings per turn: 200 Hz. A negative rpm
    // gives 0, not a negative frequency.
    EXPECT_FLOAT_EQ(ClipSynth::firingFrequency(6000, 4), 200);
    EXPECT_FLOAT_EQ(ClipSynth::firingFrequency(-10, 4), 0);
}
