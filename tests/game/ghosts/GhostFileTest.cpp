// The ghost file: a run survives the round trip bit for bit, and every kind
// of damage is told apart and refused without touching what was read before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/FileWrite.h"
#include "game/ghosts/GhostFile.h"

namespace {

// Builds synthetic runs and puts the ghost encoder, decoder, file access and blending through
// them. sampleRun derives every value from the sample index, so two calls with the same count give
// equal tracks, and the file test can tell by the count (90, 10 or 12 samples) which write it
// reads back. The decoding tests work on bytes in memory and damage a good encoding, while the
// file test uses a ScratchDir because it needs real links, FIFOs and folders.
td::GhostTrack sampleRun(size_t samples = 90) {
    td::GhostTrack t;
    t.level = 3;
    t.truck = 17;
    t.trackLength = 182.5f;
    t.finishTime = 21.37f;
    for (size_t i = 0; i < samples; ++i) {
        td::GhostSample s;
        s.time = static_cast<float>(i) / 30;
        s.chassis = {{static_cast<float>(i) * 0.3f, 1.2f, -1.5f}, eng::Quat::euler(static_cast<float>(i), 90, 0)};
        for (size_t w = 0; w < 4; ++w)
            s.wheels[w] = {{w < 2 ? -0.9f : 0.9f, -0.55f, w % 2 ? 1.35f : -1.35f},
                           eng::Quat::euler(static_cast<float>(i * 20 + w), 0, 0)};
        t.samples.push_back(s);
    }
    return t;
}

// The process id and the test name keep parallel runs and tests apart. Create it only inside a
// running test, because current_test_info() is null elsewhere.
struct ScratchDir {
    ScratchDir() : path(std::filesystem::temp_directory_path() / ("ghost-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // The folder is cleared but not created, so the file test also depends on the ghost code
        // making the missing folders before its first write.
        std::filesystem::remove_all(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace

TEST(GhostFile, RoundTripKeepsEveryValueAndTheLayoutIsFixed) {
    const td::GhostTrack t = sampleRun();
    const std::string bytes = td::GhostFile::encode(t);
    // A sample is one float for the time and five poses (chassis and four wheels) of seven floats
    // each: 4 + 5 * 28 = 144 bytes, so 90 samples take 12960 bytes after the header.
    EXPECT_EQ(bytes.size(), td::GhostFile::kHeaderBytes + t.samples.size() * 144);
    EXPECT_EQ(bytes.substr(0, 4), "TDGH");
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 3);  // level, little-endian
    td::GhostTrack back;
    ASSERT_EQ(td::GhostFile::decode(bytes, back), td::GhostReadResult::Ok);
    EXPECT_EQ(back.level, 3);
    EXPECT_EQ(back.truck, 17);
    EXPECT_EQ(back.trackLength, t.trackLength);
    EXPECT_EQ(back.finishTime, t.finishTime);
    ASSERT_EQ(back.samples.size(), t.samples.size());
    EXPECT_EQ(back.samples[45].chassis.rotation, t.samples[45].chassis.rotation);
    EXPECT_EQ(back.samples[89].wheels[3].position, t.samples[89].wheels[3].position);
    EXPECT_EQ(td::GhostFile::crc32("123456789", 9), 0xCBF43926u);  // the standard CRC-32 check value
}

TEST(GhostFile, DamageIsRecognisedAndLeavesTheOutputAlone) {
    const std::string good = td::GhostFile::encode(sampleRun());
    // Works on a copy, so each row starts from the same undamaged bytes.
    auto with = [&](size_t at, char c) {
        std::string b = good;
        b[at] = c;
        return b;
    };
    std::string nanTime = good;
    const uint32_t nanBits = 0x7fc00000u;
    // Overwrites the first float of sample 5, 720 bytes into the payload, with a quiet NaN in
    // little-endian order: 00 00 c0 7f.
    for (int i = 0; i < 4; ++i) nanTime[td::GhostFile::kHeaderBytes + 144 * 5 + i] = static_cast<char>(nanBits >> (8 * i));
    // The rows also fix the order of the checks. Version 2 and the huge sample count leave the old
    // checksum in place, yet they must be reported as BadVersion and Invalid, so both are looked
    // at before the checksum. The count must also be refused before it is compared with the file's
    // length, or the answer would be Truncated.
    const struct {
        const char* what;
        std::string bytes;
        td::GhostReadResult expected;
    } cases[] = {
        {"empty", "", td::GhostReadResult::Truncated},
        {"header cut", good.substr(0, 30), td::GhostReadResult::Truncated},
        {"last sample cut", good.substr(0, good.size() - 5), td::GhostReadResult::Truncated},
        {"trailing bytes", good + "x", td::GhostReadResult::Invalid},
        {"one payload bit", with(good.size() - 3, static_cast<char>(good[good.size() - 3] ^ 1)), td::GhostReadResult::BadChecksum},
        {"finish time changed", with(21, static_cast<char>(good[21] ^ 0x10)), td::GhostReadResult::BadChecksum},
        {"version 2", with(4, 2), td::GhostReadResult::BadVersion},
        {"another file", "PNG\x0d\x0a and so on, long enough to hold a whole header here", td::GhostReadResult::BadMagic},
        {"sample count beyond the limit", with(27, 0x7f), td::GhostReadResult::Invalid},
        {"NaN with a matching checksum", nanTime, td::GhostReadResult::Invalid},
    };
    for (const auto& c : cases) {
        // Two samples beforehand make a change visible: a decoder that cleared or partly filled
        // its output would leave another count.
        td::GhostTrack out = sampleRun(2);
        std::string bytes = c.bytes;
        // The row is found by the start of its label. Without the new checksum it would end as
        // BadChecksum and never reach the value check.
        if (std::string(c.what).rfind("NaN", 0) == 0) {
            // Re-sign the damaged payload so that only the value check can catch it.
            const uint32_t crc = td::GhostFile::crc32(bytes.data() + td::GhostFile::kHeaderBytes,
                                                      bytes.size() - td::GhostFile::kHeaderBytes,
                                                      td::GhostFile::crc32(bytes.data(), td::GhostFile::kHeaderBytes - 4));
            // The checksum runs over the header without its last four bytes and goes on over the
            // payload, the first result being the start value of the second call. It is stored
            // little-endian from offset 40.
            for (int i = 0; i < 4; ++i) bytes[40 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
        }
        EXPECT_EQ(td::GhostFile::decode(bytes, out), c.expected) << c.what;
        EXPECT_EQ(out.samples.size(), 2u) << c.what;
    }
}

TEST(GhostFile, WritesThroughATemporaryFileAndReadsOnlyRegularFiles) {
    ScratchDir dir;
    const std::string path = td::GhostFile::pathFor(dir.path.string(), 3, 17);
    EXPECT_EQ(path, dir.path.string() + "/ghosts/level3-truck17.ghost");
    td::GhostTrack out;
    EXPECT_EQ(td::GhostFile::read(path, out), td::GhostReadResult::Missing);

    ASSERT_TRUE(td::GhostFile::write(path, sampleRun()));
    ASSERT_EQ(td::GhostFile::read(path, out), td::GhostReadResult::Ok);
    EXPECT_EQ(out.samples.size(), 90u);

    // A link planted at the temporary name is not followed (the file it
    // points at keeps its bytes), a FIFO there does not hang the write.
    const std::string victim = (dir.path / "victim").string();
    std::ofstream(victim) << "keep me";
    // Creating the link, and later the FIFO, fails if the name is already taken, so these asserts
    // also show that the write before them left no temporary file behind.
    ASSERT_EQ(::symlink(victim.c_str(), eng::temporaryNameFor(path).c_str()), 0);
    ASSERT_TRUE(td::GhostFile::write(path, sampleRun(10)));
    ASSERT_EQ(::mkfifo(eng::temporaryNameFor(path).c_str(), 0600), 0);
    ASSERT_TRUE(td::GhostFile::write(path, sampleRun(12)));
    ASSERT_EQ(td::GhostFile::read(path, out), td::GhostReadResult::Ok);
    EXPECT_EQ(out.samples.size(), 12u);
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");

    const std::string fifo = (dir.path / "ghosts" / "fifo.ghost").string();
    // Opening a FIFO for reading normally waits for a writer, so a plain open in read() would hang
    // the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(td::GhostFile::read(fifo, out), td::GhostReadResult::Unreadable);  // no blocking on a FIFO
    EXPECT_EQ(td::GhostFile::read(dir.path.string(), out), td::GhostReadResult::Unreadable);
}

TEST(GhostTrack, SamplesBlendBetweenNeighboursAndHoldAtTheEnds) {
    td::GhostTrack t = sampleRun(3);
    td::GhostSample s;
    ASSERT_TRUE(t.sampleAt(0.5f / 30, s));
    // Halfway between sample 0 at x = 0 and sample 1 at x = 0.3 gives 0.15.
    EXPECT_NEAR(s.chassis.position.x, 0.15f, 1e-5f);
    ASSERT_TRUE(t.sampleAt(-1, s));
    EXPECT_EQ(s.chassis.position, t.samples[0].chassis.position);
    ASSERT_TRUE(t.sampleAt(99, s));
    EXPECT_EQ(s.chassis.position, t.samples[2].chassis.position);
    // An empty track has no end to hold at, so the call reports failure.
    EXPECT_FALSE(td::GhostTrack{}.sampleAt(0, s));
}
