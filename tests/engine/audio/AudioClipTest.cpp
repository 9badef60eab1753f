/*
 * Checks how sound clips are built from raw samples and how they pass through WAV files. Clips
 * made from integers or floats are read back sample by sample to pin down scaling, clamping and
 * dropped half frames. A synthesised tone then goes to disk and back, and a WAV built by hand in
 * memory is parsed whole, cut short and replaced by junk. Refused input yields an empty reference
 * and a log line, which the tests capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

using namespace eng;

TEST(AudioClip, LayoutAndSamples) {
    // Five samples in two channels make two frames, and the lone 5 is left over. Integers are
    // divided by 32768, so 16384 reads as 0.5, and the mono value is the average: (0.5 - 1) / 2 =
    // -0.25.
    ClipRef stereo = AudioClip::fromInt16("st", 2, 22050, {16384, -32768, 0, 32767, 5});
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->frames(), 2u);  // the half frame was dropped
    EXPECT_EQ(stereo->format(), SampleFormat::Int16);
    EXPECT_FLOAT_EQ(stereo->sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(stereo->sample(0, 1), -1.0f);
    EXPECT_FLOAT_EQ(stereo->monoSample(0), -0.25f);
    EXPECT_FLOAT_EQ(stereo->sample(9, 0), 0);  // out of range reads silence
    EXPECT_NEAR(stereo->length(), 2.0f / 22050, 1e-9f);

    ClipRef f = AudioClip::fromFloat("f", 1, 44100, {2.0f, std::nanf(""), -0.25f});
    ASSERT_TRUE(f);
    // Floats are clamped to the range -1 to 1, and NaN becomes silence.
    EXPECT_EQ(f->floatData(), (std::vector<float>{1.0f, 0.0f, -0.25f}));
    EXPECT_NE(f->id(), stereo->id());
}

TEST(AudioClip, BadLayoutIsRefusedWithALine) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::fromFloat("six", 6, 44100, {0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(AudioClip::fromInt16("slow", 1, 10, {0}));
    EXPECT_TRUE(log.containsSubstring("6 channels are not supported"));
    EXPECT_TRUE(log.containsSubstring("sample rate 10 Hz is out of range"));
}

TEST(WavFile, SavesAndLoadsBack) {
    const std::string path = ::testing::TempDir() + "/audio_roundtrip.wav";
    ClipRef tone = ClipSynth::tone(440, 0.1f);
    ASSERT_TRUE(WavFile::save(*tone, path));
    ClipRef back = WavFile::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "audio_roundtrip.wav");
    EXPECT_EQ(back->sampleRate(), tone->sampleRate());
    EXPECT_EQ(back->frames(), tone->frames());
    // Samples are stored in 16 bits, so the tolerance allows about two steps of 1/32768.
    for (size_t i = 0; i < tone->frames(); i += 97)
        EXPECT_NEAR(back->sample(i), tone->sample(i), 1.0f / 16000);
    std::remove(path.c_str());
}

TEST(WavFile, FloatWavAndBrokenFiles) {
    // A float WAV written by hand: RIFF, fmt (format 3, 32 bits), data.
    std::vector<unsigned char> wav = {
        'R', 'I', 'F',  'F',  0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 3, 0,
        1,   0,   0x44, 0xAC, 0, 0, 0, 0, 0,   0,   4,   0,   32,  0,   'd', 'a', 't', 'a', 8, 0, 0, 0};
    const float two[] = {0.5f, -0.5f};
    const auto* b = reinterpret_cast<const unsigned char*>(two);
    // The data chunk declares 8 bytes, exactly these two floats.
    wav.insert(wav.end(), b, b + 8);
    ClipRef f = WavFile::parse("f.wav", wav.data(), wav.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frames(), 2u);
    EXPECT_FLOAT_EQ(f->sample(1), -0.5f);

    LogCapture log;
    const unsigned char junk[] = "definitely not audio";
    EXPECT_FALSE(WavFile::parse("junk", junk, sizeof junk));
    EXPECT_FALSE(WavFile::parse("cut", wav.data(), 30));  // cut inside the format chunk
    EXPECT_FALSE(WavFile::parse("null", nullptr, 0));
    EXPECT_FALSE(WavFile::load("/nonexistent/dir/none.wav"));
    EXPECT_FALSE(WavFile::save(*f, "/nonexistent/dir/out.wav"));
    // One line for each of the five failures above.
    EXPECT_EQ(log.lines().size(), 5u);
    // A cut-off data chunk keeps the whole frames it has.
    ClipRef partial = WavFile::parse("partial", wav.data(), wav.size() - 4);
    // Without its last 4 bytes the data holds one float, though its header still promises two.
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->frames(), 1u);
}
