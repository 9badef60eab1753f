// Opening addresses through the desktop's opener: started without a shell
// with the address as its one argument, only for http(s), and one line
// naming the address when no opener is installed or it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Points PATH at an empty scratch folder, so no real browser can start; a test that wants an
// opener installs a script there. The old PATH is read while the fixture is constructed, before
// SetUp changes it.
struct Opener : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("truckduel_opener_" + std::to_string(::getpid()));
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    Application app{(fs::temp_directory_path() / "unused").string(), "local.test"};

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        ::setenv("PATH", (dir / "bin").c_str(), 1);
        app.setLaunchUrls(true);
        Log::setQuiet(true);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        Log::setQuiet(false);
        fs::remove_all(dir);
    }
    // An opener that writes its arguments, one a line after their count, and exits with `code`.
    void installOpener(int code) {
        const fs::path p = dir / "bin" / "xdg-open";
        // Streaming a path puts it in double quotes, which the script needs around the file name.
        // The temporary stream closes at the end of the statement, as a file still open for
        // writing cannot be executed.
        std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << (dir / "args.txt") << "\nexit " << code << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    void waitForOpeners() {
        // Waits at most 500 times 10 ms, about 5 seconds, so an opener that hangs fails the test
        // instead of blocking it.
        for (int i = 0; i < 500 && app.openersRunning() > 0; ++i) {
            app.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(app.openersRunning(), 0u);
    }
    std::string args() const {
        std::ifstream in(dir / "args.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(Opener, TheAddressIsTheOpenersOneArgumentWithoutAShell) {
    installOpener(0);
    // A shell would split this at the space and the semicolon and expand $(id).
    const std::string url = "https://example.com/a b;touch " + (dir / "pwned").string() + "$(id)'\"&x=1";
    LogCapture log;
    EXPECT_TRUE(app.openURL(url));
    waitForOpeners();
    // The script writes its argument count first, so "1" shows that the address arrived whole.
    EXPECT_EQ(args(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Opener, OnlyHttpAndHttpsAddressesAreOpened) {
    installOpener(0);
    // A working opener is installed, so each refusal is due to the address. "-h" would reach the
    // opener as an option, and "HTTP//" lacks its colon.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x", "-h", "ftp://x/",
                            "HTTP//example.com", ""}) {
        LogCapture log;
        EXPECT_FALSE(app.openURL(bad)) << bad;
        EXPECT_EQ(log.lines().size(), 1u) << bad;
    }
    EXPECT_EQ(app.openersRunning(), 0u);
    EXPECT_FALSE(fs::exists(dir / "args.txt"));
}

TEST_F(Opener, NoOpenerOrAFailingOneIsOneLineNamingTheAddress) {
    const std::string url = "https://store.example.com/store/apps/details?id=com.truckduel.game";
    {
        LogCapture log;
        // Nothing is installed yet, so the search through PATH finds no opener.
        EXPECT_FALSE(app.openURL(url));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find(url), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find("xdg-utils"), std::string::npos) << log.lines()[0].text;
    }
    // A relative PATH entry is never searched (it would be the current folder).
    ::setenv("PATH", ("bin:" + (dir / "missing").string()).c_str(), 1);
    // With dir as the current folder, the relative entry "bin" would lead to this working script,
    // so a false result shows the entry was passed over.
    installOpener(0);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    EXPECT_FALSE(app.openURL(url));
    // The current folder is shared by the whole process, so it is put back at once.
    fs::current_path(here);
    ::setenv("PATH", (dir / "bin").c_str(), 1);

    installOpener(3);
    LogCapture log;
    // True means only that the opener was started. Its exit code 3 is known later, so the log must
    // still be capturing during the wait.
    EXPECT_TRUE(app.openURL(url));
    waitForOpeners();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(url), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("exit code 3"), std::string::npos) << log.lines()[0].text;
}

TEST_F(Opener, WithoutLaunchingTheAddressIsLoggedAndKept) {
    installOpener(0);
    // The opener stays installed, so it is this switch alone that keeps it from running.
    app.setLaunchUrls(false);
    LogCapture log;
    EXPECT_TRUE(app.openURL("https://truckduel.example.com/privacy"));
    EXPECT_TRUE(log.contains("open address https://truckduel.example.com/privacy"));
    EXPECT_EQ(app.openedURLs().back(), "https://truckduel.example.com/privacy");
    EXPECT_EQ(app.openersRunning(), 0u);
}

}  // namespace
