// The preference store: ints (32-bit), floats (32-bit) and strings by
// case-sensitive key. Absent keys read 0, 0.0 and "". Reads come from an
// in-memory cache. Writes are queued and reach the SQLite file together, in
// one transaction, at commit(): the World commits at the end of every
// frame, so a frame's writes (the first start's seeding among them) are on
// disk before the next frame, all of them or none after a crash, with one
// sync instead of one per key. The destructor commits what is left.
// A failing commit (disk full) keeps the changes queued, logs one line per
// cause, and the next commit tries again.
// A missing, unreadable or corrupt file never stops the game:
// - a file SQLite reports as damaged (not a database, malformed) is moved
//   aside together with its -wal and -shm files, and the store starts empty;
// - a file another program holds locked (past the busy timeout) or that
//   cannot be written (a read-only folder, no write permission, a read-only
//   mount) is never touched: found when the store opens, its progress is
//   loaded from a read-only copy and this run's changes stay in memory;
// - a table without a unique key (made by another tool) is rebuilt with one;
// - what is not a regular file at the store's path or its journals' (a FIFO)
//   is refused with one line, the store starts empty in memory;
// - rows that cannot be read are skipped, values outside the 32-bit range
//   load as the nearest 32-bit value; each with one error line.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

struct PrefsSettings {
    float busyTimeout = 5;  // s a file locked by another program is waited for before falling back, default 5
};

class Prefs {
public:
    using Value = std::variant<int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    // In memory only (tests, benchmarks).
    Prefs();
    // Backed by a database file, created when missing.
    explicit Prefs(const std::string& path);
    Prefs(const std::string& path, PrefsSettings settings);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    // Reads a string into `out` without allocating when it fits (per-frame readers).
    void getString(std::string_view key, std::string& out) const;
    void setInt(std::string_view key, int32_t v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);

    // Writes everything queued since the last commit in one transaction.
    // False when it could not (the changes stay queued). Nothing to do for
    // a store in memory or read-only.
    bool commit();
    size_t pendingWrites() const { return pending_.size(); }
    int commits() const { return commits_; }  // successful commits that wrote something

    // Every stored key, sorted by key.
    std::vector<Entry> all() const;
    // One line per key: "key int 5", "key float 0.1", "key string text".
    std::string dump() const;
    bool persistent() const { return db_ != nullptr; }
    // The file's progress was loaded, but changes are not written back
    // (locked by another program, or a read-only folder).
    bool readOnly() const { return readOnly_; }
    const std::string& path() const { return path_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void open();
    bool filesAreRegular();
    int tryOpen();
    int ensureKeyIndex();
    int loadRows(sqlite3* db);
    bool loadSnapshot(std::string& why);
    void closeDb();
    void write(std::string_view key, const Value& v);
    bool bindAndStep(const std::string& key, const Value& v);
    const Value* lookup(std::string_view key) const;

    std::string path_;
    PrefsSettings settings_;
    bool readOnly_ = false;
    std::string lastError_;  // SQLite's message for the last failed open step
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> cache_;
    std::map<std::string, Value, std::less<>> pending_;  // written since the last commit
    std::set<std::string> failureCauses_;                // causes of failed commits already logged
    bool failing_ = false;
    int commits_ = 0;
};

}  // namespace eng
