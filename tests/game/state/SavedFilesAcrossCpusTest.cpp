// A player's saved files move between devices (backups, a new phone): the
// preference database, the ghosts and the profile photo written by the game on one CPU
// must read back the same on every other. The sets under saves/<cpu>/ were
// written by tests/support/save_fixture_writer on x86-64 and on 32-bit ARM
// (armhf, through qemu); this test reads each of them on whatever CPU it is
// built for, and checks that this CPU writes the ghost and the photo byte for
// byte alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/SaveFixtures.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSaves = fs::path(TRUCKDUEL_SOURCE_DIR) / "tests/game/state/saves";

std::vector<char> bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct SavedFiles : ::testing::TestWithParam<const char*> {
    fs::path dir = fs::temp_directory_path() / ("truckduel_saves_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path from() const { return kSaves / GetParam(); }
};

std::string describe(const eng::Prefs::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    return "string " + std::get<std::string>(v);
}

}  // namespace

TEST_P(SavedFiles, PreferencesReadBackEveryKeyWithItsTypeAndExactValue) {
    // The game opens its database for writing: work on a copy.
    fs::copy_file(from() / savefix::kPrefsFile, dir / savefix::kPrefsFile);
    eng::Prefs prefs((dir / savefix::kPrefsFile).string());
    ASSERT_TRUE(prefs.persistent());
    const auto want = savefix::entries();
    const auto got = prefs.all();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key);
        // Variant equality compares floats bit-exactly enough here: no NaNs stored.
        EXPECT_TRUE(got[i].value == want[i].value)
            << want[i].key << ": " << describe(got[i].value) << " instead of " << describe(want[i].value);
    }
    EXPECT_EQ(prefs.getInt("TotalCash"), 2147483647);
    EXPECT_EQ(prefs.getInt("TotalCashLow"), -2147483647 - 1);
}

TEST_P(SavedFiles, ProfilePhotoReadsBackPixelForPixelAndIsWrittenAlikeHere) {
    eng::Texture back;
    ASSERT_TRUE(eng::ImageIO::load((from() / savefix::kPhotoFile).string(), back));
    const eng::Texture want = savefix::photo();
    EXPECT_EQ(back.width, want.width);
    EXPECT_EQ(back.height, want.height);
    EXPECT_EQ(back.rgba, want.rgba);
    ASSERT_TRUE(eng::ImageIO::savePng((dir / savefix::kPhotoFile).string(), want));
    EXPECT_EQ(bytes(dir / savefix::kPhotoFile), bytes(from() / savefix::kPhotoFile));
}

TEST_P(SavedFiles, GhostReadsBackEverySampleBitForBitAndIsWrittenAlikeHere) {
    td::GhostTrack back;
    ASSERT_EQ(td::GhostFile::read((from() / savefix::kGhostFile).string(), back), td::GhostReadResult::Ok);
    const td::GhostTrack want = savefix::ghost();
    EXPECT_EQ(back.level, want.level);
    EXPECT_EQ(back.truck, want.truck);
    EXPECT_EQ(back.trackLength, want.trackLength);
    EXPECT_EQ(back.finishTime, want.finishTime);
    ASSERT_EQ(back.samples.size(), want.samples.size());
    // Bit for bit: the file's bytes are the floats' bytes.
    EXPECT_EQ(td::GhostFile::encode(back), td::GhostFile::encode(want));
    EXPECT_EQ(back.samples.back().chassis.position.x, want.samples.back().chassis.position.x);
    std::vector<char> file = bytes(from() / savefix::kGhostFile);
    const std::string here = td::GhostFile::encode(want);
    EXPECT_EQ(std::string(file.begin(), file.end()), here);
}

INSTANTIATE_TEST_SUITE_P(WrittenOn, SavedFiles, ::testing::Values("x86_64", "armhf"));
