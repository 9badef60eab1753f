// The game's log file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/Log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// "[   12.345] ": the seconds since the start in front of every line of the file.
constexpr size_t kTimeWidth = 12;

// Keeps whitespace and newlines as they are, because the stream buffer is read directly. A file
// that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id in the folder name keeps test programs running at the same time apart. The log is
// shared by the whole process, so whatever a test opens or silences has to be undone before the
// next one.
struct LogFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("truckduel_log_" + std::to_string(::getpid()));
    std::string file = (dir / "truckduel.log").string();
    void SetUp() override {
        // An earlier process with the same id may have left its folder behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::setQuiet(true);
    }
    void TearDown() override {
        // Closes the log before its folder is deleted, also for tests that stop early or never
        // close it themselves.
        Log::closeFile();
        Log::setQuiet(false);
        fs::remove_all(dir);
    }
};

TEST_F(LogFiles, RotatesAtItsCapKeepingOnePreviousFile) {
    ASSERT_TRUE(Log::openFile(file, 4096));
    const std::string line(99 - kTimeWidth, 'x');  // 100 bytes with the time and the newline
    for (int i = 0; i < 200; ++i) Log::info(line);  // 20 KB: several rotations
    Log::info("last line");
    Log::closeFile();
    // A rotation happens on the line that reaches the cap, so the current file stays below it, and
    // the previous file ends within one 100-byte line of 4096 on either side.
    EXPECT_LT(fs::file_size(file), 4096u);
    EXPECT_GE(fs::file_size(file + ".1"), 4096u - 100);
    EXPECT_LT(fs::file_size(file + ".1"), 4096u + 100);
    EXPECT_FALSE(fs::exists(file + ".2")) << "one previous file only";
    EXPECT_NE(readAll(file).find("last line"), std::string::npos);
}

TEST_F(LogFiles, AFileAlreadyOverTheCapIsRotatedOnOpening) {
    {
        std::ofstream big(file);
        big << std::string(5000, 'y') << "\n";
    }
    ASSERT_TRUE(Log::openFile(file, 4096));
    Log::info("fresh start");
    Log::closeFile();
    // The 12 characters of the time, 11 of "fresh start" and the newline: 24 bytes, with nothing
    // left of the old content.
    EXPECT_EQ(fs::file_size(file), kTimeWidth + 12);
    EXPECT_EQ(fs::file_size(file + ".1"), 5001u);
}

TEST_F(LogFiles, DefaultCapIsFourMebibytes) {
    ASSERT_TRUE(Log::openFile(file));
    // 1024 bytes a line with the time and the newline. 4095 lines stop 1024 bytes short of 4 MiB;
    // one more reaches exactly 4194304 bytes, which already has to rotate the file.
    const std::string line(1023 - kTimeWidth, 'z');
    for (int i = 0; i < 4095; ++i) Log::info(line);
    EXPECT_FALSE(fs::exists(file + ".1"));
    Log::info(line);
    EXPECT_TRUE(fs::exists(file + ".1"));
}

TEST_F(LogFiles, EveryLineOfTheFileStartsWithTheSecondsSinceTheStart) {
    ASSERT_TRUE(Log::openFile(file));
    Log::info("first");
    usleep(20000);
    Log::error("second");
    Log::closeFile();
    std::smatch m;
    const std::string text = readAll(file);
    // The expression must match the whole text, so an extra line would fail too. Only the error
    // carries a tag after its time.
    ASSERT_TRUE(std::regex_match(text, m, std::regex(R"(\[ *(\d+\.\d{3})\] first\n\[ *(\d+\.\d{3})\] \[error\] second\n)")))
        << text;
    // The sleep is 20 ms, but both times are cut to milliseconds in the file, so their difference
    // may come out 1 ms short.
    EXPECT_GE(std::stod(m[2]) - std::stod(m[1]), 0.019);
}

// A FIFO (with or without a reader), a device or a folder in place of the
// log is refused at once with one line; a link to a regular file is followed.
TEST_F(LogFiles, OnlyARegularFileServesAsTheLog) {
    const std::string fifo = (dir / "fifo.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "null.log");
    fs::create_directories(dir / "folder.log");
    // Creates the empty target, so that the link leads to an existing regular file.
    std::ofstream(dir / "real.txt") << "";
    fs::create_symlink(dir / "real.txt", dir / "link.log");
    for (const char* bad : {"fifo.log", "null.log", "folder.log"}) {
        LogCapture log;
        EXPECT_FALSE(Log::openFile((dir / bad).string())) << bad;
        ASSERT_EQ(log.lines().size(), 1u) << bad;
        EXPECT_NE(log.lines()[0].text.find("not a regular file"), std::string::npos) << log.lines()[0].text;
    }
    // O_NONBLOCK lets the read end open at once although nobody writes. With a reader present,
    // opening the FIFO for writing would succeed without waiting, so the refusal has to come from
    // the type of the file.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(Log::openFile(fifo)) << "a FIFO with a reader";
    ::close(reader);
    ASSERT_TRUE(Log::openFile((dir / "link.log").string()));
    Log::info("through the link");
    Log::closeFile();
    EXPECT_NE(readAll((dir / "real.txt").string()).find("through the link"), std::string::npos);
}

}  // namespace
