#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("truckduel-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};
}  // namespace

TEST(Prefs, AbsentKeysReadDefaults) {
    Prefs p;
    EXPECT_EQ(p.getInt("TotalCash"), 0);
    EXPECT_EQ(p.getFloat("Car3wheelradius"), 0.0f);
    EXPECT_EQ(p.getString("PlayerName"), "");
    p.setInt("Car1", 1);
    EXPECT_EQ(p.getInt("car1"), 0) << "keys are case-sensitive";
    EXPECT_EQ(p.getFloat("Car1"), 0.0f) << "a key read with another type reads the default";
}

TEST(Prefs, TypedValuesSurviveReopening) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        Prefs p(file);
        ASSERT_TRUE(p.persistent());
        p.setInt("TotalCash", 2147483647);
        p.setInt("Neg", -5);
        p.setFloat("Car0wheelradius", 0.1f);
        p.setFloat("Car0wheelradius", p.getFloat("Car0wheelradius") + 0.1f);
        p.setString("PlayerName", "Zoë 'O\"Neil'; DROP TABLE prefs;");
        p.setString("Empty", "");
    }
    Prefs p(file);
    EXPECT_EQ(p.getInt("TotalCash"), 2147483647);
    EXPECT_EQ(p.getInt("Neg"), -5);
    EXPECT_EQ(p.getFloat("Car0wheelradius"), 0.1f + 0.1f) << "floats round-trip bit-exactly";
    EXPECT_EQ(p.getString("PlayerName"), "Zoë 'O\"Neil'; DROP TABLE prefs;");
    EXPECT_EQ(p.getString("Empty"), "");
    EXPECT_EQ(p.all().size(), 5u);
    EXPECT_EQ(p.dump(),
              "Car0wheelradius float 0.200000003\nEmpty string \nNeg int -5\nPlayerName string Zoë "
              "'O\"Neil'; DROP TABLE prefs;\nTotalCash int 2147483647\n");
}

TEST(Prefs, WriteIsOnDiskBeforeTheCallReturns) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    Prefs writer(file);
    writer.setInt("TotalCash", 150);
    // A second reader opening the file now (as after a crash) sees the value.
    Prefs reader(file);
    EXPECT_EQ(reader.getInt("TotalCash"), 150);
}

TEST(Prefs, CorruptFileIsMovedAsideAndStoreStartsEmpty) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        std::ofstream out(file, std::ios::binary);
        out << "SQLite format 3" << std::string(4000, '\x7f');
    }
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(log.containsSubstring("unreadable"));
    EXPECT_EQ(p.getInt("TotalCash"), 0);
    p.setInt("TotalCash", 300);
    Prefs again(file);
    EXPECT_EQ(again.getInt("TotalCash"), 300);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir.path))
        aside += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(aside, 1);
}

TEST(Prefs, UnwritableLocationKeepsPlayingInMemory) {
    LogCapture log;
    Prefs p("/proc/definitely/not/here/prefs.sqlite");
    EXPECT_FALSE(p.persistent());
    p.setInt("TotalCash", 150);
    EXPECT_EQ(p.getInt("TotalCash"), 150);
    EXPECT_TRUE(log.containsSubstring("memory only"));
}
