// The game's log file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct LogFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("truckduel_log_" + std::to_string(::getpid()));
    std::string file = (dir / "truckduel.log").string();
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::setQuiet(true);
    }
    void TearDown() override {
        Log::closeFile();
        Log::setQuiet(false);
        fs::remove_all(dir);
    }
};

TEST_F(LogFiles, RotatesAtItsCapKeepingOnePreviousFile) {
    ASSERT_TRUE(Log::openFile(file, 4096));
    const std::string line(99, 'x');  // 100 bytes with the newline
    for (int i = 0; i < 200; ++i) Log::info(line);  // 20 KB: several rotations
    Log::info("last line");
    Log::closeFile();
    EXPECT_LT(fs::file_size(file), 4096u);
    EXPECT_GE(fs::file_size(file + ".1"), 4096u - 100);
    EXPECT_LT(fs::file_size(file + ".1"), 4096u + 100);
    EXPECT_FALSE(fs::exists(file + ".2")) << "one previous file only";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("last line"), std::string::npos);
}

TEST_F(LogFiles, AFileAlreadyOverTheCapIsRotatedOnOpening) {
    {
        std::ofstream big(file);
        big << std::string(5000, 'y') << "\n";
    }
    ASSERT_TRUE(Log::openFile(file, 4096));
    Log::info("fresh start");
    Log::closeFile();
    EXPECT_EQ(fs::file_size(file), 12u);
    EXPECT_EQ(fs::file_size(file + ".1"), 5001u);
}

TEST_F(LogFiles, DefaultCapIsFourMebibytes) {
    ASSERT_TRUE(Log::openFile(file));
    const std::string line(1023, 'z');
    for (int i = 0; i < 4095; ++i) Log::info(line);
    EXPECT_FALSE(fs::exists(file + ".1"));
    Log::info(line);
    EXPECT_TRUE(fs::exists(file + ".1"));
}

}  // namespace
