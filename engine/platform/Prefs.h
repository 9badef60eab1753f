// The preference store: ints (32-bit), floats (32-bit) and strings by
// case-sensitive key. Absent keys read 0, 0.0 and "". Reads come from an
// in-memory cache; every write is committed to the SQLite file before the
// call returns, so a crash right after a write loses nothing.
// A missing, unreadable or corrupt file never stops the game:
// - a file SQLite reports as damaged (not a database, malformed) is moved
//   aside together with its -wal and -shm files, and the store starts empty;
// - a file another program holds locked (past the busy timeout) or that
//   cannot be written (a read-only folder) is never touched: its progress is
//   loaded from a read-only copy and this run's changes stay in memory;
// - rows that cannot be read are skipped, values outside the 32-bit range
//   load as the nearest 32-bit value; each with one error line.
#pragma once

#include <cstdint>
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
    int loadRows(sqlite3* db);
    bool loadSnapshot(std::string& why);
    void closeDb();
    void write(std::string_view key, const Value& v);
    const Value* lookup(std::string_view key) const;

    std::string path_;
    PrefsSettings settings_;
    bool readOnly_ = false;
    std::string lastError_;  // SQLite's message for the last failed open step
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> cache_;
};

}  // namespace eng
