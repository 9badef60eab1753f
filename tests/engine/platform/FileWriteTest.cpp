/*
 * Checks the file helpers against the real file system: replacing a file whole through a temporary
 * name, clearing out temporaries that ended runs left behind, and opening regular files only. Each
 * test works in its own Scratch folder, fills it with ordinary files, links or FIFOs, calls the
 * helper and then reads the folder back. Process ids matter to the cleanup, so that test builds
 * names from one dead and one living process. Log lines are captured where a helper must report
 * exactly once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/platform/FileWrite.h"

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so comparing with the expected text fails instead of
// throwing.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Owns a fresh folder for one test. The destructor removes it with all its contents, even when a
// failed ASSERT leaves the test early.
struct Scratch {
    fs::path dir;
    Scratch() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/truckduel-write-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Scratch() { fs::remove_all(dir); }
};

// Counts direct children only, hidden ones included, so a leftover temporary file shows up as an
// extra entry.
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A pid that surely runs no more: a child that has exited and been reaped.
long deadPid() {
    pid_t child = ::fork();
    // _exit skips exit handlers and stream flushing, so the child does not print the test
    // program's buffered output a second time.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Valid as a dead pid only after the wait: an unreaped child is a zombie, which the system
    // still counts as existing.
    return child;
}

TEST(FileWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    Scratch s;
    const fs::path target = s.dir / "photo.png";
    std::ofstream(target) << "old photo";
    const std::string fresh(100000, 'n');
    ASSERT_TRUE(eng::writeFileAtomically(target.string(), fresh));
    EXPECT_EQ(slurp(target), fresh);
    EXPECT_EQ(entries(s.dir), 1u);

    // A folder that cannot take the file: false, one line, nothing written.
    eng::LogCapture log;
    const std::string bad = (target / "inside.png").string();  // below a regular file
    EXPECT_FALSE(eng::writeFileAtomically(bad, std::string_view(fresh).substr(0, 3)));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(slurp(target), fresh);
}

// Whatever sits at the temporary name (a link to a file of the player's, a
// FIFO nobody reads, an older file) is neither followed, opened nor
// overwritten; the write takes the next name.
TEST(FileWrite, NeverOpensWhatIsAlreadyAtTheTemporaryName) {
    Scratch s;
    const std::string target = (s.dir / "ghost.ghost").string();
    const std::string victim = (s.dir / "victim.txt").string();
    std::ofstream(victim) << "the player's file";
    // The link takes the very name the next write would use. Following it would overwrite the
    // victim, which is compared at the end.
    ASSERT_EQ(::symlink(victim.c_str(), eng::temporaryNameFor(target).c_str()), 0);
    ASSERT_TRUE(eng::writeFileAtomically(target, std::string_view("first")));
    // The name is asked for again before each obstacle, as the earlier one may still be occupied,
    // and mkfifo fails on a name that exists.
    ASSERT_EQ(::mkfifo(eng::temporaryNameFor(target).c_str(), 0600), 0);
    ASSERT_TRUE(eng::writeFileAtomically(target, std::string_view("second")));
    std::ofstream(eng::temporaryNameFor(target)) << "older";
    ASSERT_TRUE(eng::writeFileAtomically(target, std::string_view("third")));
    EXPECT_EQ(slurp(target), "third");
    EXPECT_EQ(slurp(victim), "the player's file");
}

TEST(FileWrite, StaleTemporaryFilesOfEndedRunsGoAtStart) {
    Scratch s;
    fs::create_directories(s.dir / "truckpictures" / "v1");
    fs::create_directories(s.dir / "ghosts");
    const std::string dead = std::to_string(deadPid());
    // The parent process outlives this test and has a different pid from it, so it can stand for
    // another run.
    const std::string alive = std::to_string(::getppid());
    // Covers a pid alone, a pid with a counter, a ghost's bare .tmp ending, and folders up to two
    // levels down.
    const fs::path gone[] = {s.dir / ("profilepic.png.tmp-" + dead), s.dir / ("profilepic.png.tmp-" + dead + "-3"),
                             s.dir / "ghosts" / ("level1-truck0.ghost.tmp-" + dead + "-0"),
                             s.dir / "ghosts" / "level2-truck1.ghost.tmp",
                             s.dir / "truckpictures" / "v1" / ("truck3.png.tmp-" + dead + "-12")};
    // A bare .tmp on some other file and a suffix that is not purely a number stay, as do finished
    // files.
    const fs::path kept[] = {s.dir / ("profilepic.png.tmp-" + alive),  // another run still writing it
                             s.dir / "profilepic.png", s.dir / "notes.tmp", s.dir / "x.tmp-12abc",
                             s.dir / "ghosts" / "level1-truck0.ghost"};
    for (const fs::path& p : gone) std::ofstream(p) << "half";
    for (const fs::path& p : kept) std::ofstream(p) << "whole";
    eng::LogCapture log;
    EXPECT_EQ(eng::removeStaleTemporaries(s.dir.string()), 5);
    // One line for the whole sweep, not one per removed file.
    EXPECT_EQ(log.lines().size(), 1u);
    for (const fs::path& p : gone) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    // A folder that does not exist is nothing to clean, and counts as zero.
    EXPECT_EQ(eng::removeStaleTemporaries((s.dir / "missing").string()), 0);
}

// A plain open of a FIFO blocks until the other end is opened, so a helper that waited would hang
// this test rather than fail it.
TEST(RegularFile, RefusesFifosFoldersAndDevicesWithoutWaiting) {
    Scratch s;
    const std::string fifo = (s.dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = (s.dir / "plain").string();
    struct Case {
        std::string path;
        int flags;
        const char* why;  // empty: opens
    } cases[] = {
        {fifo, O_RDONLY, "not a regular file (a FIFO)"},
        {fifo, O_WRONLY | O_APPEND | O_CREAT, "not a regular file (a FIFO)"},
        {s.dir.string(), O_RDONLY, "not a regular file (a folder)"},
        {"/dev/null", O_WRONLY | O_APPEND, "not a regular file (a device)"},
        {plain, O_WRONLY | O_APPEND | O_CREAT, ""},
        {(s.dir / "none").string(), O_RDONLY, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string why;
        const int fd = eng::openRegularFile(c.path, c.flags, why);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(fd >= 0, std::string(c.why).empty()) << c.path;
        // The reason is compared on success too, where it must be empty. For an absent file it is
        // the system's own error text.
        EXPECT_EQ(why, c.why) << c.path;
    }
    std::string why;
    // The file exists by now: the O_CREAT row above made it. An absent path passes as well, since
    // nothing irregular is in the way.
    EXPECT_TRUE(eng::regularOrAbsent(plain, why));
    EXPECT_TRUE(eng::regularOrAbsent((s.dir / "none").string(), why));
    EXPECT_FALSE(eng::regularOrAbsent(fifo, why));
    EXPECT_EQ(why, "not a regular file (a FIFO)");
}

}  // namespace
