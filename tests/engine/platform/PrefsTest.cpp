/*
 * Drives a small key-value store through real files in a scratch folder per test. Most tests write
 * with one store, let it go or commit it, then open a second one on the same path to see what the
 * disk holds. A raw SQLite connection, file modes, FIFOs and resource limits set up the states a
 * store can meet when it opens or saves. A captured log is checked beside the values, often down
 * to the exact number of lines. Checks that need lowered rights or limits run in a forked child,
 * which reports through its exit code alone.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

#include <cfloat>

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Scratch folder named after the process id and the running test, so test processes side by side
// do not share one. Declare it before any store or connection in the test: locals are destroyed in
// reverse order, so the files are closed before the folder goes.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("truckduel-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and process ids are reused, so the
        // folder is emptied before use as well as after.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    // File names only, not sizes or contents: comparing two of these sets shows files added,
    // removed or renamed, but not rewritten.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
        return out;
    }
};

// A second program's connection to the same file, for making rows the game
// never writes and for holding locks.
struct Sql {
    // Open to the tests so one can close the connection early; it must then set this to null,
    // which sqlite3_close accepts as nothing to do.
    sqlite3* db = nullptr;
    explicit Sql(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~Sql() { sqlite3_close(db); }
    void run(const char* sql) {
        char* err = nullptr;
        // One call may hold several statements separated by semicolons; SQLite stops at the first
        // that fails. err stays null on success, hence the guard before it is streamed.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
        sqlite3_free(err);
    }
};

// A file that is missing gives an empty string, so comparing with non-empty text also proves that
// the file exists.
std::string readAll(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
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
        // No commit() in this block: the values read below reach the disk when the store is
        // destroyed at its end.
        Prefs p(file);
        ASSERT_TRUE(p.persistent());
        p.setInt("TotalCash", 2147483647);
        p.setInt("Neg", -5);
        p.setFloat("Car0wheelradius", 0.1f);
        // Reads back the value still waiting to be written and replaces it, so the sum is built on
        // the store's own float and not on the file's.
        p.setFloat("Car0wheelradius", p.getFloat("Car0wheelradius") + 0.1f);
        // Quotes, a semicolon and a non-ASCII letter: this would break a statement that had the
        // text pasted into it.
        p.setString("PlayerName", "Zoë 'O\"Neil'; DROP TABLE prefs;");
        p.setString("Empty", "");
    }
    Prefs p(file);
    EXPECT_EQ(p.getInt("TotalCash"), 2147483647);
    EXPECT_EQ(p.getInt("Neg"), -5);
    EXPECT_EQ(p.getFloat("Car0wheelradius"), 0.1f + 0.1f) << "floats round-trip bit-exactly";
    EXPECT_EQ(p.getString("PlayerName"), "Zoë 'O\"Neil'; DROP TABLE prefs;");
    EXPECT_EQ(p.getString("Empty"), "");
    // Six set calls but five keys, since the second setFloat replaced the first.
    EXPECT_EQ(p.all().size(), 5u);
    // One line per key in sorted order, as key, type, value. Floats show nine significant digits,
    // enough to tell any two floats apart: 0.1f + 0.1f prints as 0.200000003.
    EXPECT_EQ(p.dump(),
              "Car0wheelradius float 0.200000003\nEmpty string \nNeg int -5\nPlayerName string Zoë "
              "'O\"Neil'; DROP TABLE prefs;\nTotalCash int 2147483647\n");
}

// Writes wait for commit() (the World's frame end) and then reach the disk
// together: a reader opening the file now (as after a crash) sees all of
// them, and before the commit none.
TEST(Prefs, WritesReachTheDiskTogetherAtTheCommit) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    Prefs writer(file);
    writer.setInt("TotalCash", 150);
    writer.setInt("TotalCash", 300);
    writer.setString("PlayerName", "Ana");
    EXPECT_EQ(writer.getInt("TotalCash"), 300) << "reads see a write at once";
    // Three set calls, two keys: the count is of changed keys, and the 300 took the place of the
    // 150.
    EXPECT_EQ(writer.pendingWrites(), 2u);
    // A temporary store, opened and closed within this statement while the writer still has the
    // file open.
    EXPECT_EQ(Prefs(file).getInt("TotalCash"), 0);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(writer.pendingWrites(), 0u);
    EXPECT_EQ(writer.commits(), 1);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(writer.commits(), 1) << "nothing to write, no transaction";
    Prefs reader(file);
    EXPECT_EQ(reader.getInt("TotalCash"), 300);
    EXPECT_EQ(reader.getString("PlayerName"), "Ana");
}

TEST(Prefs, CorruptFileIsMovedAsideWithItsJournalAndStoreStartsEmpty) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        std::ofstream out(file, std::ios::binary);
        // Starts like a SQLite header, but the format wants a zero byte after these 15 characters
        // and gets 0x7f, as in the rest of the file.
        out << "SQLite format 3" << std::string(4000, '\x7f');
        std::ofstream(file + "-wal", std::ios::binary) << "old journal";
        std::ofstream(file + "-shm", std::ios::binary) << "old index";
    }
    // Captures from before the store is built, because the message comes while it opens.
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(log.containsSubstring("unreadable"));
    EXPECT_EQ(p.getInt("TotalCash"), 0);
    p.setInt("TotalCash", 300);
    ASSERT_TRUE(p.commit());
    Prefs again(file);
    EXPECT_EQ(again.getInt("TotalCash"), 300);
    std::string aside;
    // Picks the moved database out from its two companions. The search for a further '-' starts 9
    // characters on, just past ".corrupt-": a name ending in "-wal" or "-shm" still has one there
    // and is passed over.
    for (auto& name : dir.names())
        if (name.find(".corrupt-") != std::string::npos && name.find('-', name.find(".corrupt-") + 9) == std::string::npos)
            aside = dir.file(name.c_str());
    ASSERT_FALSE(aside.empty());
    // The journal is moved with its database, never deleted.
    EXPECT_EQ(readAll(aside + "-wal"), "old journal");
    EXPECT_EQ(readAll(aside + "-shm"), "old index");
}

TEST(Prefs, UnreadableRowsAreSkippedAndTheRestLoads) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        // A table as an older or foreign writer may have left it: keys not
        // forced to be text or present.
        Sql other(file);
        // SQLite lets a TEXT primary key be NULL and stores a blob in a TEXT column unchanged, so
        // the first two rows are accepted. As the tests read them back, kind 0 is an int, 1 a
        // float and 2 a string; 9 is none of these.
        other.run("CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value NOT NULL);"
                  "INSERT INTO prefs VALUES (NULL, 0, 5), (x'00ff', 0, 1), ('Strange', 9, 1),"
                  " ('TotalCash', 0, 300), ('PlayerName', 2, 'Ana');");
    }
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(p.persistent());
    EXPECT_EQ(p.getInt("TotalCash"), 300);
    EXPECT_EQ(p.getString("PlayerName"), "Ana");
    EXPECT_EQ(p.all().size(), 2u);
    EXPECT_EQ(log.count("preference store: skipped a row with no key"), 1);
    EXPECT_EQ(log.count("preference store: skipped a row whose key is binary, not text"), 1);
    EXPECT_EQ(log.count("preference store: key Strange has an unknown type; skipped"), 1);
    // Five rows, three skipped with a line each and two loaded. An exact total also rules out any
    // other complaint about this table.
    EXPECT_EQ(log.lines().size(), 3u);
    p.setInt("TotalCash", 450);
    ASSERT_TRUE(p.commit());
    EXPECT_EQ(Prefs(file).getInt("TotalCash"), 450) << "the store still saves";
}

TEST(Prefs, ValuesOutsideThe32BitRangeLoadAsTheNearestOne) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    { Prefs(file).setInt("Fine", 5); }
    {
        Sql other(file);
        // The store opened just above has created the table, and these rows rely on its column
        // order of key, kind, value. Edge is one past the largest int: cut to 32 bits it would
        // turn into -2147483648, and Big into -1, so clamping must happen before narrowing. 1e300
        // would become infinity as a float.
        other.run("INSERT INTO prefs VALUES ('Big', 0, 9223372036854775807), ('Small', 0, -9223372036854775808),"
                  " ('Edge', 0, 2147483648), ('Huge', 1, 1e300);");
    }
    LogCapture log;
    Prefs p(file);
    EXPECT_EQ(p.getInt("Big"), INT32_MAX);
    EXPECT_EQ(p.getInt("Small"), INT32_MIN);
    EXPECT_EQ(p.getInt("Edge"), INT32_MAX);
    EXPECT_EQ(p.getInt("Fine"), 5);
    EXPECT_EQ(p.getFloat("Huge"), FLT_MAX);
    EXPECT_TRUE(log.contains("preference store: key Big holds 9223372036854775807, outside the 32-bit range; read as "
                             "2147483647"));
    // One line for each of the four values out of range, none for Fine.
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(Prefs, FileLockedByAnotherProgramIsReadButNeverMovedOrChanged) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        Prefs first(file);
        first.setInt("TotalCash", 450);
        first.setInt("SelectedLevel", 6);
    }
    Sql other(file);
    // BEGIN EXCLUSIVE takes the lock at once, and the locking mode keeps it beyond a single
    // transaction. The insert stays uncommitted while the store opens.
    other.run("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('Other', 0, 1);");
    // Taken once the lock is held, so files the other connection has made beside the database
    // belong to the baseline.
    const std::set<std::string> before = dir.names();
    {
        LogCapture log;
        // The lock is not released while this store lives, so a short timeout keeps the test from
        // waiting long.
        Prefs p(file, PrefsSettings{.busyTimeout = 0.2f});
        EXPECT_TRUE(log.containsSubstring("is locked by another program")) << "the player is told";
        // A locked file must not be treated like a corrupt one, which would be moved aside under
        // its owner.
        EXPECT_FALSE(log.containsSubstring("unreadable"));
        EXPECT_TRUE(p.readOnly());
        EXPECT_FALSE(p.persistent());
        EXPECT_EQ(p.getInt("TotalCash"), 450) << "the progress is there";
        EXPECT_EQ(p.getInt("SelectedLevel"), 6);
        EXPECT_EQ(p.getInt("Other"), 0) << "the other program's unfinished change is not";
        p.setInt("TotalCash", 600);
        EXPECT_EQ(p.getInt("TotalCash"), 600) << "changes play on in memory";
    }
    EXPECT_EQ(dir.names(), before) << "every file is left where it was";
    other.run("COMMIT; PRAGMA locking_mode=NORMAL;");
    sqlite3_close(other.db);
    // Without this the destructor of Sql would close the same handle a second time.
    other.db = nullptr;
    Prefs after(file);
    EXPECT_TRUE(after.persistent());
    // Still 450: the 600 set while the file was locked was not written, neither when that store
    // closed nor later.
    EXPECT_EQ(after.getInt("TotalCash"), 450);
    EXPECT_EQ(after.getInt("Other"), 1);
}

// Runs `check` where the folder's mode counts: in this process, or as root in
// a child that has given up root. Returns false when that cannot be arranged.
bool asUnprivilegedUser(const std::function<bool()>& check, bool& passed) {
    // Permission bits do not hold root back, so only another user can check here directly.
    if (::geteuid() != 0) {
        passed = check();
        return true;
    }
    // Text still in the buffer would be copied into the child and could come out twice.
    std::cout.flush();
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. 77 is
        // kept for "could not give up root"; the check itself yields 0 or 1. _exit leaves without
        // unwinding, so the child does not run the parent's cleanup.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // `passed` is left untouched on this path, so callers must look at the return value first.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return false;
    passed = WEXITSTATUS(status) == 0;
    return true;
}

// Opens the store where its mode stops the writer: read-only from the
// start with one "is read-only" line, the progress there (`cash`), and 30
// frames of changes playing on in memory without another line.
bool playsReadOnly(const std::string& file, int cash, bool& passed) {
    // In a forked child the captures are copies; nothing but the result of the lambda reaches
    // `passed`.
    return asUnprivilegedUser(
        [&] {
            LogCapture log;
            Log::setQuiet(true);
            Prefs p(file);
            bool ok = p.readOnly() && p.getInt("TotalCash") == cash && log.lines().size() == 1 &&
                      log.containsSubstring("is read-only");
            for (int frame = 0; frame < 30; ++frame) {
                p.setInt("TotalCash", frame);
                p.setInt("SelectedLevel", frame);
                // commit() stands first so that it still runs after an earlier failure. It is
                // expected to return true here: with a read-only store there is no save to fail.
                ok = p.commit() && ok;
            }
            ok = ok && p.getInt("TotalCash") == 29 && log.lines().size() == 1;
            // A forked child cannot hand its captured log to the parent, so the lines go to
            // stderr, which is unbuffered and so not lost at _exit.
            for (auto& l : log.lines()) std::cerr << "  log: " << l.text << "\n";
            return ok;
        },
        passed);
}

TEST(Prefs, ReadOnlyFolderLoadsTheProgressReadOnly) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        Prefs first(file);
        first.setInt("TotalCash", 450);
        first.setString("PlayerName", "Ana");
    }
    // When run as root the folder is made readable to everyone below, since the child is then a
    // different user; otherwise access for its owner is enough.
    const std::set<std::string> before = dir.names();
    ::chmod(file.c_str(), 0644);
    ::chmod(dir.path.c_str(), ::geteuid() == 0 ? 0555 : 0500);
    bool passed = false;
    bool ran = playsReadOnly(file, 450, passed);
    ::chmod(dir.path.c_str(), 0755);
    // The folder's mode is back to normal before this point, because a skip returns from the test
    // and TempDir could not delete files in a folder it may not write.
    if (!ran) GTEST_SKIP() << "running as root and cannot give up root: a folder's mode does not stop root";
    EXPECT_TRUE(passed) << "progress loaded read-only, said so, and played on in memory (log above)";
    EXPECT_EQ(dir.names(), before);
    // The frames counted TotalCash from 0 to 29 in memory; none of that is on disk.
    EXPECT_EQ(Prefs(file).getInt("TotalCash"), 450);
}

TEST(Prefs, UnwritableLocationKeepsPlayingInMemory) {
    LogCapture log;
    // Nobody, root included, can create folders under /proc, so this fails for whichever user runs
    // the test.
    Prefs p("/proc/definitely/not/here/prefs.sqlite");
    EXPECT_FALSE(p.persistent());
    p.setInt("TotalCash", 150);
    EXPECT_EQ(p.getInt("TotalCash"), 150);
    EXPECT_TRUE(log.containsSubstring("memory only"));
}

// SQLite would wait forever on a FIFO in place of the store or a journal.
TEST(Prefs, AFifoInPlaceOfTheStoreIsRefusedWithOneLine) {
    // First the store itself is a FIFO, then only its journal, with no database beside it.
    for (const char* end : {"", "-wal"}) {
        TempDir dir;
        std::string file = dir.file("prefs.sqlite");
        ASSERT_EQ(::mkfifo((file + end).c_str(), 0600), 0);
        LogCapture log;
        Prefs p(file);
        EXPECT_FALSE(p.persistent()) << end;
        p.setInt("TotalCash", 150);
        EXPECT_EQ(p.getInt("TotalCash"), 150);
        // Must stop the test on failure, because the next check indexes the first line.
        ASSERT_EQ(log.lines().size(), 1u) << end;
        EXPECT_EQ(log.lines()[0].text, "preference store " + file + end +
                                           " is not a regular file (a FIFO); left it as it is, progress is kept in "
                                           "memory only");
    }
}

// A file the game may read but not write (no write permission; the -wal and
// -shm left as a read-only mount holds them) is found read-only when the
// store opens, said once, and no save is ever tried.
TEST(Prefs, AFileThatCannotBeWrittenIsReadOnlyFromTheStart) {
    for (bool journals : {false, true}) {
        TempDir dir;
        std::string file = dir.file("prefs.sqlite");
        {
            Prefs first(file);
            first.setInt("TotalCash", 450);
        }
        if (journals) {
            Sql keep(file);  // leaves -wal and -shm behind when it closes
            // The UPDATE has no WHERE, but TotalCash is the only row. Its new value, 600, tells
            // this pass from the one without journals, which expects 450.
            keep.run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE prefs SET value = 600;");
            // The last connection to close normally deletes the -wal and -shm files; this setting
            // makes it leave them.
            int persist = 1;
            sqlite3_file_control(keep.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
        // A name that does not exist just makes chmod fail, which is of no concern here.
        for (const char* end : {"", "-wal", "-shm"}) ::chmod((file + end).c_str(), 0444);
        bool passed = false;
        bool ran = playsReadOnly(file, journals ? 600 : 450, passed);
        if (!ran) GTEST_SKIP() << "running as root and cannot give up root: a file's mode does not stop root";
        EXPECT_TRUE(passed) << "journals " << journals << ": read-only at open, one line (log above)";
    }
}

// A disk that fills: every frame's commit fails, one line for the cause
// however many keys and frames; the changes stay queued and reach the disk
// once there is room again.
TEST(Prefs, AFailingSaveIsLoggedOncePerCauseAndTriedAgain) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        Prefs first(file);
        first.setString("PlayerName", "Ana");
    }
    std::cout.flush();
    // Resource limits and signal handling belong to the whole process, so they are changed in a
    // child and the test runner keeps its own.
    pid_t child = ::fork();
    if (child == 0) {
        LogCapture log;
        Log::setQuiet(true);
        Prefs p(file);
        ::signal(SIGXFSZ, SIG_IGN);
        // Taken after the store has opened, so opening is not affected. Only the soft limit drops;
        // the hard one stays unlimited, so the process may raise it again without root. With
        // SIGXFSZ ignored, a write past the limit returns an error instead of killing the process.
        const rlimit small{static_cast<rlim_t>(fs::file_size(file)), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &small);  // the WAL cannot grow: "database or disk is full"
        bool ok = true;
        for (int frame = 0; frame < 20; ++frame) {
            for (int k = 0; k < 50; ++k) p.setString("Key" + std::to_string(k), std::string(500, 'x'));
            ok = !p.commit() && ok;
        }
        // 20 frames of 50 keys are 1000 set calls, yet the line says 50: a change queued again
        // under the same key replaces the waiting one.
        ok = ok && log.lines().size() == 1 && log.containsSubstring("could not save 50 changes");
        const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &room);
        // Nothing is set again before this commit, so what it writes are the changes left from the
        // failed ones.
        ok = p.commit() && ok && log.contains("preference store: saving works again; every change is on disk");
        for (auto& l : log.lines()) std::cerr << "  log: " << l.text << "\n";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "one line while full, saved once there was room (log above)";
    // The child left through _exit, so its store was never destroyed: this value can only have
    // come from the last commit.
    EXPECT_EQ(Prefs(file).getString("Key49"), std::string(500, 'x'));
}

// A table made without a unique key cannot take a save that replaces a
// row: it is rebuilt with one, keeping each key's last row, and plays on
// saving as usual (it used to be played read-only, its wins lost).
TEST(Prefs, ATableWithoutAKeyIsRebuiltAndSavesItsWins) {
    TempDir dir;
    std::string file = dir.file("prefs.sqlite");
    {
        Sql other(file);
        // Without a key constraint TotalCash can appear twice. The later row holds 300, and that
        // is the one expected to survive.
        other.run("CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
                  "INSERT INTO prefs VALUES ('TotalCash', 0, 150), ('TotalCash', 0, 300), ('PlayerName', 2, 'Ana'),"
                  " (NULL, 0, 1);");
    }
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(p.persistent());
    EXPECT_FALSE(p.readOnly());
    EXPECT_FALSE(log.containsSubstring("read-only"));
    EXPECT_EQ(p.getInt("TotalCash"), 300);
    EXPECT_EQ(p.getString("PlayerName"), "Ana");
    p.setInt("TotalCash", 450);
    ASSERT_TRUE(p.commit());
    Prefs again(file);
    EXPECT_EQ(again.getInt("TotalCash"), 450);
    // Of four rows two keys remain: the duplicate and the row without a key are gone, and saving
    // 450 replaced a row instead of adding one.
    EXPECT_EQ(again.all().size(), 2u);
}
