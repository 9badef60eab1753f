// The game binary's command line as the runner handles it: bad options end
// the run with exit code 2 before anything starts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/core/Log.h"
#include "tests/engine/render/VirtualDisplay.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Runs : ::testing::Test {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("truckduel_apprunner_" + std::to_string(::getpid()));
    void SetUp() override {
        // A folder left behind by an earlier process with the same id would otherwise leak its
        // files into this test.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        Log::setQuiet(true);
    }
    void TearDown() override {
        // The quiet setting belongs to the whole process, so it must be undone or later tests
        // would run with it.
        Log::setQuiet(false);
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    // A game with one empty scene, index 0.
    int run(std::vector<std::string> args) {
        // The array holds bare pointers into strings, so the data path and the arguments must stay
        // alive and unchanged until runApp returns. The empty third slot is filled with the path
        // just below.
        std::vector<const char*> argv{"truckduel", "--data-dir", nullptr};
        std::string data = path("data");
        argv[2] = data.c_str();
        for (auto& a : args) argv.push_back(a.c_str());
        GameDescription g;
        g.setUp = [](World& w, const AppOptions&) { w.registerScene(0, "Empty", [](World&) {}); };
        return runApp(AppOptions::parse(int(argv.size()), argv.data()), g);
    }
};

TEST_F(Runs, ASceneThatDoesNotExistEndsTheRunWithAnError) {
    LogCapture log;
    EXPECT_EQ(run({"--headless", "--scene", "77", "--frames", "2"}), 2);
    EXPECT_TRUE(log.contains("no scene with build index 77"));
    // The same command line with the registered scene succeeds, so the scene number alone caused
    // the error above.
    EXPECT_EQ(run({"--headless", "--scene", "0", "--frames", "2"}), 0);
}

TEST_F(Runs, AScriptMustBeARegularFileOfAtMostOneMebibyte) {
    fs::create_directories(dir / "folder.script");
    {
        std::ofstream(path("huge.script")) << "";
        // Resizing the empty file gives 1,048,577 bytes, one more than the limit, without writing
        // them out.
        fs::resize_file(path("huge.script"), (uint64_t{1} << 20) + 1);
    }
    // A plain open of a FIFO for reading waits until a writer appears, and none does here, so a
    // runner that simply opened it would hang instead of returning 2.
    ASSERT_EQ(::mkfifo(path("fifo.script").c_str(), 0600), 0);
    // The link leads to a device that never reaches an end of file, so the kind of file must be
    // judged by the link's target, and a read up to the end would not finish.
    fs::create_symlink("/dev/zero", dir / "zero.script");
    for (const char* bad : {"folder.script", "huge.script", "fifo.script", "zero.script", "missing.script"})
        EXPECT_EQ(run({"--headless", "--frames", "2", "--script", path(bad)}), 2) << bad;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the run reads it.
    std::ofstream(path("ok.script")) << "frame 1 log \"scripted\"\nframe 2 quit\n";
    EXPECT_EQ(run({"--headless", "--frames", "30", "--script", path("ok.script")}), 0);
}

TEST_F(Runs, AScreenshotIntoAMissingFolderCreatesIt) {
    std::string why;
    if (!testdisplay::ensureDisplay(why)) GTEST_SKIP() << "no display for a window: " << why;
    // SetUp starts from an emptied directory, so neither "new" nor "new/folder" exists yet.
    const std::string shot = path("new/folder/shot.png");
    EXPECT_EQ(run({"--scene", "0", "--frames", "3", "--width", "160", "--height", "90", "--screenshot", shot}), 0);
    EXPECT_TRUE(fs::is_regular_file(shot));
}

// Every option the same way: what is not understood stops the run before
// anything starts, with exit code 2 and one line naming the option.
TEST_F(Runs, AnOptionThatIsNotUnderstoodStopsTheRunWithOneLine) {
    // Each entry begins with the option that the error line must name. The cases cover unknown
    // options, missing and empty values, text that is not wholly a number, and values out of
    // range.
    const std::vector<std::vector<std::string>> bad = {
        {"--nosuch"},           {"--frames", "abc"},     {"--frames", "0"},       {"--frames"},
        {"--seed", "-1"},       {"--seconds", "nan"},    {"--scene", "1x"},       {"--frame-dt", "0.5"},
        {"--net", "wifi"},      {"--quality", "ultra"},  {"--data-dir", ""},      {"--script", ""},
        {"--width", "100000", "--height", "100000"},     {"--height", "63"},
    };
    for (const auto& args : bad) {
        std::vector<std::string> all = args;
        // The extra option goes in front, because behind a lone "--frames" it would follow as the
        // next argument and the value would no longer be missing at the end of the line.
        all.insert(all.begin(), "--headless");
        ::testing::internal::CaptureStderr();
        const int rc = run(all);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 2) << args[0];
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the line has to begin with, for example, "truckduel: --seed".
        EXPECT_EQ(err.rfind("truckduel: " + args[0], 0), 0u) << err;
    }
    // Accepted values next to refused ones: a seed of 0 passes where -1 fails, and a frame step of
    // 0.1 where 0.5 fails.
    EXPECT_EQ(run({"--headless", "--frames", "2", "--frame-dt", "0.1", "--seed", "0", "--net", "memory"}), 0);
}

// A player with a display who gets no window is told so; the run does not
// pass itself off as a headless demo that exits 0.
TEST_F(Runs, AWindowThatCannotOpenOnADisplayIsAnError) {
    std::string why;
    if (!testdisplay::ensureDisplay(why)) GTEST_SKIP() << "no display for a window: " << why;
    ::setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
    ::testing::internal::CaptureStderr();
    // SDL has been pointed at an OpenGL library that does not exist, so the window fails although
    // the display is there.
    const int rc = run({"--scene", "0", "--frames", "3", "--width", "160", "--height", "90"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("SDL_OPENGL_LIBRARY");
    // A window that fails gives 1, which keeps it apart from the 2 of a bad command line.
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("no 160x90 window could be opened on this display"), std::string::npos) << err;
    EXPECT_EQ(err.find("headless demo"), std::string::npos) << err;
}

// Runs without the network answer the game's own documents with what it
// shipped, every other address with an empty 200.
TEST_F(Runs, TheInMemoryWebAnswersTheGamesDocuments) {
    GameDescription g;
    g.memoryAnswers.push_back({"https://config.example/doc.json", R"({"a":"yes"})", "a test"});
    // The requests are made inside setUp but read after the run, so the list lives out here and
    // holds on to them.
    std::vector<WebRequestPtr> asked;
    g.setUp = [&asked](World& w, const AppOptions&) {
        w.registerScene(0, "Empty", [](World&) {});
        auto* web = w.findSystem<WebRequests>();
        for (const char* url : {"https://config.example/doc.json", "https://elsewhere.example/"}) asked.push_back(web->get(url));
    };
    const std::string data = path("data");
    const char* argv[] = {"truckduel", "--data-dir", data.c_str(), "--headless", "--frames", "5"};
    LogCapture log;
    // The count must match the six entries of argv. The run helper is not used because it builds a
    // game of its own, without the prepared answers.
    ASSERT_EQ(runApp(AppOptions::parse(6, argv), g), 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0]->succeeded());
    EXPECT_EQ(asked[0]->body(), R"({"a":"yes"})");
    EXPECT_TRUE(asked[1]->succeeded());
    EXPECT_EQ(asked[1]->body(), "");
    EXPECT_TRUE(log.containsSubstring("https://config.example/doc.json: a test"));
}

}  // namespace
