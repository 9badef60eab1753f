/*
 * Runs AnalyticsService against a throwaway folder and reads back what reached the disk, so the
 * written file is the evidence. The fixture's folder does not exist when a test starts; a test
 * that needs earlier content or an obstacle puts it there before the service writes. The
 * formatting functions need no disk and are tested without the fixture. Dependency checks need a
 * World, because their answers are delivered by its frame step.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/services/AnalyticsService.h"

namespace fs = std::filesystem;
using eng::AnalyticsService;
using eng::DependencyStatus;

namespace {

// The test's name is part of the path, so two tests of this fixture never meet in one folder.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run may have left the same path behind. The service appends, so old lines
        // would upset the line counts below.
        fs::remove_all(dir);
        // This switch is static and outlives the test, hence the reset in TearDown. Quiet does not
        // blind LogCapture: the failure tests count captured lines while it is on.
        eng::Log::setQuiet(true);
    }
    void TearDown() override {
        eng::Log::setQuiet(false);
        fs::remove_all(dir);
    }
    // A file that cannot be opened gives an empty vector, so the callers' size checks are what
    // notice a missing file.
    std::vector<std::string> readLines(const std::string& path) const {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    fs::path dir;
};

TEST_F(AnalyticsServiceTest, EventsAreAppendedOneJsonObjectPerLine) {
    // An ofstream does not create folders. The braces around the next write close the stream, so
    // the line is on disk before the service appends.
    fs::create_directories(dir);
    { std::ofstream(dir / "analytics.jsonl") << "{\"earlier\":true}\n"; }
    AnalyticsService svc(dir.string());
    EXPECT_EQ(svc.eventsPath(), (dir / "analytics.jsonl").string());

    auto before = std::chrono::system_clock::now();
    svc.logEvent("Level 5", "Level Success", 1);
    svc.logEvent("Level 10", "Level Failed", -7);
    auto after = std::chrono::system_clock::now();
    // The counter covers this service's own events and not the line that was already there: 2
    // here, against 3 lines in the file.
    EXPECT_EQ(svc.eventsWritten(), 2u);

    auto lines = readLines(svc.eventsPath());
    // Fatal on purpose, since the indexing below would run past a shorter vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "{\"earlier\":true}");  // what was there stays
    auto a = nlohmann::json::parse(lines[1]);
    auto b = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(a["event"], "Level 5");
    EXPECT_EQ(a["parameter"], "Level Success");
    EXPECT_EQ(a["value"], 1);
    EXPECT_EQ(b["event"], "Level 10");
    EXPECT_EQ(b["parameter"], "Level Failed");
    EXPECT_EQ(b["value"], -7);

    // The stamp is ISO-8601 UTC with milliseconds and lies within the calls.
    std::string ts = a["timestamp"];
    ASSERT_TRUE(std::regex_match(ts, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << ts;
    // Cuts to whole milliseconds as the stamp does. With the raw clock value, an event logged in
    // the same millisecond as `before` could look earlier than it.
    auto ms = [](auto tp) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
    };
    // Plain string comparison works as time order because the format just matched has fixed-width,
    // zero-padded fields from year down to millisecond.
    EXPECT_GE(ts, AnalyticsService::isoTimestamp(ms(before)));
    EXPECT_LE(ts, AnalyticsService::isoTimestamp(ms(after)));
}

TEST_F(AnalyticsServiceTest, FolderIsCreatedOnFirstWrite) {
    // Three levels are missing here, as SetUp removed `dir` itself, so creating just the last
    // folder would not be enough.
    AnalyticsService svc((dir / "deeper" / "still").string());
    svc.logEvent("e", "p", 3);
    EXPECT_EQ(readLines(svc.eventsPath()).size(), 1u);
}

TEST(AnalyticsFormat, TimestampsTable) {
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1798021315123, "2026-12-23T10:21:55.123Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},  // leap day
        {-1, "1969-12-31T23:59:59.999Z"},             // floors, milliseconds stay positive
    };
    // The last row is the one that catches truncating division: -1 ms must split into second -1
    // plus 999 ms, not second 0 and -1 ms.
    for (auto& c : cases) EXPECT_EQ(AnalyticsService::isoTimestamp(c.ms), c.text) << c.ms;
}

TEST(AnalyticsFormat, NamesAreEscapedAndLinesStaySingle) {
    std::string tricky = "quote\" back\\slash\nnew line\ttab";
    std::string line = AnalyticsService::formatLine(0, tricky, "p\"", 42);
    // A raw newline inside a name would split one event over two lines and break any reader that
    // parses line by line. Parsing back then shows that escaping lost nothing.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["event"], tricky);
    EXPECT_EQ(j["parameter"], "p\"");
    // Keys come in a fixed order so the file reads well.
    EXPECT_EQ(line.rfind("{\"timestamp\":\"1970-01-01T00:00:00.000Z\",\"event\":", 0), 0u) << line;

    // Bytes that are not UTF-8 do not fail the event.
    std::string bad = "Level \xff\xfe";
    std::string l2;
    // By default nlohmann's dump throws on invalid UTF-8, and 0xff and 0xfe occur in no valid
    // sequence. The test asks for a parseable line and leaves open what replaces the bad bytes.
    ASSERT_NO_THROW(l2 = AnalyticsService::formatLine(0, bad, "p", 1));
    EXPECT_TRUE(nlohmann::json::accept(l2)) << l2;
}

TEST_F(AnalyticsServiceTest, WriteFailuresThrowAndAreLogged) {
    // A file where the folder should be, and a folder where the file should be.
    fs::create_directories(dir);
    { std::ofstream(dir / "plainfile") << "x"; }
    fs::create_directories(dir / "ok" / "analytics.jsonl");
    // A FIFO nobody reads used to hang the game at its first event.
    fs::create_directories(dir / "fifo");
    // Opening a FIFO for writing normally blocks until a reader appears, so this case must end in
    // an error rather than a wait.
    ASSERT_EQ(::mkfifo((dir / "fifo" / "analytics.jsonl").c_str(), 0600), 0);
    for (fs::path folder : {dir / "plainfile", dir / "plainfile" / "sub", dir / "ok", dir / "fifo"}) {
        AnalyticsService svc(folder.string());
        // A fresh capture for each folder, so the count of one line belongs to this failure alone.
        // The caller gets the exception as well as the log line, and the event is not counted.
        eng::LogCapture cap;
        EXPECT_THROW(svc.logEvent("Level 5", "Level Success", 1), std::runtime_error) << folder;
        EXPECT_EQ(cap.lines().size(), 1u) << folder;
        EXPECT_TRUE(cap.containsSubstring("analytics:")) << folder;
        EXPECT_EQ(svc.eventsWritten(), 0u);
    }
}

TEST_F(AnalyticsServiceTest, EmptyNamesAreRefusedWithoutWriting) {
    AnalyticsService svc(dir.string());
    eng::LogCapture cap;
    // An empty name is a caller's mistake and not a disk failure: it is logged as an error and
    // dropped without an exception.
    EXPECT_NO_THROW(svc.logEvent("", "p", 1));
    EXPECT_NO_THROW(svc.logEvent("e", "", 1));
    EXPECT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[0].level, eng::LogLevel::Error);
    // A missing file shows that the refusal came before anything was opened, as a first write
    // would have created it.
    EXPECT_FALSE(fs::exists(svc.eventsPath()));
}

TEST_F(AnalyticsServiceTest, DependencyCheckAnswersAtTheNextFrame) {
    eng::World world;
    auto& svc = world.emplaceSystem<AnalyticsService>(dir.string());
    ASSERT_EQ(world.findSystem<AnalyticsService>(), &svc);
    EXPECT_EQ(svc.defaultApp().name, "[DEFAULT]");

    // Both callbacks push into this vector, the inner one a frame after the outer has returned.
    // That works because the captured references lead to locals of the test, which outlive both
    // steps.
    std::vector<DependencyStatus> got;
    svc.checkDependencies([&](DependencyStatus s) {
        got.push_back(s);
        // Asking again from the callback is answered a frame later.
        if (got.size() == 1) svc.checkDependencies([&](DependencyStatus s2) { got.push_back(s2); });
    });
    EXPECT_TRUE(got.empty());  // asynchronous: nothing before the frame loop runs
    world.step(1.0f / 60);
    // Exactly one answer: a request made while answers are being delivered must wait for the next
    // step and not join the current round.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], DependencyStatus::Available);
    EXPECT_TRUE(fs::is_directory(dir));  // the check readied the folder
    world.step(1.0f / 60);
    ASSERT_EQ(got.size(), 2u);
    world.step(1.0f / 60);
    EXPECT_EQ(got.size(), 2u);  // each callback once
    EXPECT_EQ(svc.lastStatus(), DependencyStatus::Available);
}

TEST_F(AnalyticsServiceTest, DependencyCheckReportsAnUnwritableFolder) {
    fs::create_directories(dir);
    { std::ofstream(dir / "plainfile") << "x"; }
    fs::create_directories(dir / "ok" / "analytics.jsonl");
    // The wanted status depends on what is in the way: a folder that cannot exist below a plain
    // file counts as missing, while an existing folder whose event file is a directory or a FIFO
    // counts as invalid.
    struct Case {
        fs::path folder;
        DependencyStatus want;
    } cases[] = {
        {dir / "plainfile" / "sub", DependencyStatus::UnavailableMissing},
        {dir / "ok", DependencyStatus::UnavailableInvalid},
        {dir / "fifo", DependencyStatus::UnavailableInvalid},
    };
    // The table above holds just paths, so the FIFO may be made after it, as long as it exists
    // before the loop.
    fs::create_directories(dir / "fifo");
    ASSERT_EQ(::mkfifo((dir / "fifo" / "analytics.jsonl").c_str(), 0600), 0);
    eng::LogCapture cap;
    for (auto& c : cases) {
        eng::World world;
        auto& svc = world.emplaceSystem<AnalyticsService>(c.folder.string());
        // Starts at a value no case wants, so a callback that never ran fails the comparison too.
        DependencyStatus got = DependencyStatus::Available;
        int calls = 0;
        svc.checkDependencies([&](DependencyStatus s) {
            got = s;
            ++calls;
        });
        world.step(1.0f / 60);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.want) << c.folder;
    }
    // The capture spans all the cases, so the FIFO's line can still be looked up after its World
    // is gone.
    EXPECT_TRUE(cap.contains("analytics: cannot open " + (dir / "fifo" / "analytics.jsonl").string() +
                             " for writing: not a regular file (a FIFO)"));
}

}  // namespace
