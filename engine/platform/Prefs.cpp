#include "engine/platform/Prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

namespace eng {

namespace {
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

namespace fs = std::filesystem;

// Runs one statement; on failure keeps SQLite's message in `why` and
// returns its (primary) result code.
int exec(sqlite3* db, const char* sql, std::string& why) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) why = std::string(err ? err : sqlite3_errstr(rc)) + " in " + sql;
    sqlite3_free(err);
    return rc & 0xff;
}

// Only SQLite's own verdict that the file is damaged lets the store move a
// player's progress out of the way; busy, locked, read-only or I/O errors
// never do.
bool damaged(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }

bool busy(int rc) { return rc == SQLITE_BUSY || rc == SQLITE_LOCKED; }

std::string describeBadKey(sqlite3_stmt* q) {
    switch (sqlite3_column_type(q, 0)) {
        case SQLITE_NULL: return "a row with no key";
        case SQLITE_BLOB: return "a row whose key is binary, not text";
        default: return "a row whose key is a number, not text";
    }
}

// SQLite removes a damaged database's -wal and -shm files as soon as it opens
// it. Asked without touching anything (an immutable read of the main file),
// does the file look damaged? Only a hint: the real open decides.
bool looksDamaged(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    sqlite3* db = nullptr;
    std::string uri = "file:";
    for (char c : file) {
        if (c == '?' || c == '#' || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    uri += "?mode=ro&immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(check, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return damaged(rc & 0xff) || (rc == SQLITE_OK && verdict != "ok");
}

constexpr const char* kCompanions[] = {"-wal", "-shm"};

// Copies of the -wal and -shm files taken before the real open, so they
// survive SQLite's clean-up of a damaged database.
void keepCompanions(const std::string& file) {
    for (const char* end : kCompanions) {
        std::error_code ec;
        fs::remove(file + end + ".kept", ec);
        if (fs::exists(file + end, ec)) fs::copy_file(file + end, file + end + ".kept", ec);
    }
}

void dropKeptCompanions(const std::string& file) {
    for (const char* end : kCompanions) {
        std::error_code ec;
        fs::remove(file + end + ".kept", ec);
    }
}

// Moves file and its -wal / -shm companions (still in place, or the copies
// kept before opening) to aside + the same ending; nothing is deleted.
// Returns false when the main file could not be moved.
bool moveWithCompanions(const std::string& file, const std::string& aside) {
    bool moved = std::rename(file.c_str(), aside.c_str()) == 0;
    for (const char* end : kCompanions) {
        std::error_code ec;
        const std::string from = fs::exists(file + end, ec) ? file + end : file + end + ".kept";
        if (!fs::exists(from, ec)) continue;
        if (std::rename(from.c_str(), (aside + end).c_str()) != 0)
            Log::error("preference store: could not move " + from + " aside; left it in place");
    }
    dropKeptCompanions(file);
    return moved;
}

std::string formatFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(const std::string& path) : Prefs(path, PrefsSettings{}) {}

Prefs::Prefs(const std::string& path, PrefsSettings settings) : path_(path), settings_(settings) { open(); }

Prefs::~Prefs() {
    commit();
    closeDb();
}

void Prefs::closeDb() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
    upsert_ = nullptr;
    db_ = nullptr;
}

// SQLite opens the database and its journals itself and would wait forever
// on a FIFO: anything but a regular file (or nothing) there is refused first.
bool Prefs::filesAreRegular() {
    for (const char* end : {"", "-wal", "-shm", "-journal"}) {
        std::string why;
        if (regularOrAbsent(path_ + end, why)) continue;
        Log::error("preference store " + path_ + end + " is " + why + "; left it as it is, progress is kept in memory only");
        return false;
    }
    return true;
}

void Prefs::open() {
    if (!filesAreRegular()) return;
    const bool suspect = looksDamaged(path_);
    if (suspect) keepCompanions(path_);
    int rc = tryOpen();
    if (suspect && !(damaged(rc))) dropKeptCompanions(path_);
    if (rc == SQLITE_OK) return;
    closeDb();
    cache_.clear();
    std::string why = lastError_;
    std::error_code ec;
    const bool exists = fs::exists(path_, ec);
    if (damaged(rc) && exists) {
        // Keep the bad file (and its journal) for inspection, start empty.
        std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        bool moved = moveWithCompanions(path_, aside);
        Log::error("preference store " + path_ + " is unreadable (" + why + "); " +
                   (moved ? "moved it to " + aside : std::string("could not move it aside")) + " and started empty");
        if (moved && tryOpen() == SQLITE_OK) return;
        closeDb();
        cache_.clear();
        Log::error("preference store " + path_ + " cannot be created (" + lastError_ +
                   "); progress is kept in memory only");
        return;
    }
    if (!exists) {
        Log::error("preference store " + path_ + " cannot be created (" + why + "); progress is kept in memory only");
        return;
    }
    // Locked by another program or not writable: the file stays exactly as it
    // is; play on what it holds.
    std::string snapshotWhy;
    if (!loadSnapshot(snapshotWhy)) {
        cache_.clear();
        Log::error("preference store " + path_ + " cannot be read (" + why + "; " + snapshotWhy +
                   "); left the file as it is and started empty, progress is kept in memory only");
        return;
    }
    readOnly_ = true;
    if (busy(rc))
        Log::error("preference store " + path_ + " is locked by another program (" + why +
                   "); loaded a read-only copy of it, this run's changes are kept in memory only");
    else
        Log::error("preference store " + path_ + " is read-only (" + why +
                   "); loaded it read-only, this run's changes are kept in memory only");
}

int Prefs::tryOpen() {
    lastError_.clear();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return rc & 0xff;
    }
    sqlite3_busy_timeout(db_, static_cast<int>(std::clamp(settings_.busyTimeout, 0.0f, 3600.0f) * 1000));
    if ((rc = exec(db_, "PRAGMA journal_mode=WAL;", lastError_)) != SQLITE_OK) return rc;
    if ((rc = exec(db_, "PRAGMA synchronous=FULL;", lastError_)) != SQLITE_OK) return rc;
    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr)) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        return rc & 0xff;
    }
    rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    std::string result = verdict ? reinterpret_cast<const char*>(verdict) : "";
    if (rc != SQLITE_ROW) lastError_ = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return rc & 0xff;
    if (result != "ok") {
        lastError_ = "integrity check: " + result;
        return SQLITE_CORRUPT;
    }
    if ((rc = exec(db_,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                   "value NOT NULL);",
                   lastError_)) != SQLITE_OK)
        return rc;
    if ((rc = ensureKeyIndex()) != SQLITE_OK) return rc;
    if ((rc = loadRows(db_)) != SQLITE_OK) return rc;
    // A file SQLite could only open for reading (no write permission, a
    // read-only mount still holding its -wal/-shm) is found here, before
    // the first save, by asking and by taking the write lock once.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        lastError_ = "the file cannot be written";
        return SQLITE_READONLY;
    }
    if ((rc = exec(db_, "BEGIN IMMEDIATE;", lastError_)) != SQLITE_OK) return rc;
    if ((rc = exec(db_, "ROLLBACK;", lastError_)) != SQLITE_OK) return rc;
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    return rc & 0xff;
}

// Saving replaces a key's row, which needs the key to be unique. A table
// made without that (by hand, another tool) is rebuilt with it, keeping the
// last row of every key, in one transaction: its progress then loads and
// saves like any other.
int Prefs::ensureKeyIndex() {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                "SELECT count(*) FROM pragma_index_list('prefs') AS l "
                                "WHERE l.\"unique\" = 1 AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 "
                                "AND (SELECT name FROM pragma_index_info(l.name)) = 'key';",
                                -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        return rc & 0xff;
    }
    rc = sqlite3_step(q);
    const bool keyed = rc == SQLITE_ROW && sqlite3_column_int(q, 0) > 0;
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) {
        lastError_ = sqlite3_errmsg(db_);
        return rc & 0xff;
    }
    if (keyed) return SQLITE_OK;
    rc = exec(db_,
              "BEGIN IMMEDIATE;"
              "CREATE TABLE prefs_keyed (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
              "INSERT INTO prefs_keyed SELECT key, kind, value FROM prefs WHERE rowid IN "
              "(SELECT max(rowid) FROM prefs WHERE key IS NOT NULL GROUP BY key) AND kind IS NOT NULL AND value IS NOT NULL;"
              "DROP TABLE prefs;"
              "ALTER TABLE prefs_keyed RENAME TO prefs;"
              "COMMIT;",
              lastError_);
    if (rc != SQLITE_OK) {
        std::string ignored;
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK;", ignored);
        return rc;
    }
    Log::info("preference store " + path_ + ": its table had no unique key; rebuilt it with one");
    return SQLITE_OK;
}

// Fills the cache from the prefs table. A row that cannot be read is skipped
// and a value outside the 32-bit range is pulled to the nearest one that
// fits, each with an error line; the rest of the progress loads.
int Prefs::loadRows(sqlite3* db) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs;", -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db);
        return rc & 0xff;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        if (sqlite3_column_type(q, 0) != SQLITE_TEXT) {
            Log::error("preference store: skipped " + describeBadKey(q));
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        const int kind = sqlite3_column_type(q, 1) == SQLITE_INTEGER ? sqlite3_column_int(q, 1) : -1;
        switch (kind) {
            case kInt: {
                const sqlite3_int64 v = sqlite3_column_int64(q, 2);
                const int32_t fit = static_cast<int32_t>(std::clamp<sqlite3_int64>(v, INT32_MIN, INT32_MAX));
                if (fit != v)
                    Log::error("preference store: key " + key + " holds " + std::to_string(v) +
                               ", outside the 32-bit range; read as " + std::to_string(fit));
                cache_[key] = fit;
                break;
            }
            case kFloat: {
                const double v = sqlite3_column_double(q, 2);
                float fit = std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
                if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
                    Log::error("preference store: key " + key + " holds " + std::to_string(v) +
                               ", outside the 32-bit float range; read as " + formatFloat(fit));
                cache_[key] = fit;
                break;
            }
            case kString: {
                const unsigned char* t = sqlite3_column_text(q, 2);
                cache_[key] = t ? std::string(reinterpret_cast<const char*>(t),
                                              static_cast<size_t>(sqlite3_column_bytes(q, 2)))
                                : std::string();
                break;
            }
            default: Log::error("preference store: key " + key + " has an unknown type; skipped");
        }
    }
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE ? SQLITE_OK : rc & 0xff;
}

// Reads the store from a private copy of its files (the database and any
// journal), so neither another program's lock nor a folder we cannot write
// to is in the way, and nothing of the original is touched.
bool Prefs::loadSnapshot(std::string& why) {
    static int serial = 0;
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec) /
                   ("truckduel-prefs-copy-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir, ec);
    if (!fs::create_directories(dir, ec)) {
        why = "no room for a copy: " + ec.message();
        return false;
    }
    const std::string copy = (dir / "prefs.sqlite").string();
    bool ok = fs::copy_file(path_, copy, ec);
    if (!ok) why = "cannot copy it: " + ec.message();
    for (const char* end : {"-wal", "-journal"}) {
        std::error_code e2;
        if (ok && fs::exists(path_ + end, e2)) fs::copy_file(path_ + end, copy + end, e2);
    }
    sqlite3* db = nullptr;
    if (ok) {
        int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = loadRows(db);
        else lastError_ = sqlite3_errstr(rc);
        if (rc != SQLITE_OK) {
            why = "its copy: " + lastError_;
            ok = false;
        }
    }
    if (db) sqlite3_close(db);
    fs::remove_all(dir, ec);
    return ok;
}

const Prefs::Value* Prefs::lookup(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

int32_t Prefs::getInt(std::string_view key) const {
    const Value* v = lookup(key);
    return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : 0;
}

float Prefs::getFloat(std::string_view key) const {
    const Value* v = lookup(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : 0.0f;
}

std::string Prefs::getString(std::string_view key) const {
    std::string out;
    getString(key, out);
    return out;
}

void Prefs::getString(std::string_view key, std::string& out) const {
    const Value* v = lookup(key);
    if (v && std::holds_alternative<std::string>(*v))
        out.assign(std::get<std::string>(*v));
    else
        out.clear();
}

void Prefs::setInt(std::string_view key, int32_t v) { write(key, Value{v}); }
void Prefs::setFloat(std::string_view key, float v) { write(key, Value{v}); }
void Prefs::setString(std::string_view key, std::string_view v) { write(key, Value{std::string(v)}); }

void Prefs::write(std::string_view key, const Value& v) {
    auto it = cache_.find(key);
    if (it == cache_.end())
        cache_.emplace(std::string(key), v);
    else
        it->second = v;
    if (!upsert_) return;
    auto p = pending_.find(key);
    if (p == pending_.end())
        pending_.emplace(std::string(key), v);
    else
        p->second = v;
}

bool Prefs::bindAndStep(const std::string& key, const Value& v) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int64(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(upsert_, 2, kFloat);
        sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_int(upsert_, 2, kString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return ok;
}

// One transaction for everything written since the last commit: all of it
// reaches the disk or none of it does. A failure keeps the changes queued
// for the next commit and is logged once for each cause.
bool Prefs::commit() {
    if (!upsert_ || pending_.empty()) return true;
    std::string why;
    bool ok = exec(db_, "BEGIN IMMEDIATE;", why) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        ok = bindAndStep(it->first, it->second);
        if (!ok) why = sqlite3_errmsg(db_);
    }
    if (ok && exec(db_, "COMMIT;", why) != SQLITE_OK) ok = false;
    if (!ok) {
        std::string ignored;
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK;", ignored);
        const std::string cause = why.substr(0, why.find(" in "));
        if (failureCauses_.insert(cause).second)
            Log::error("preference store: could not save " + std::to_string(pending_.size()) + " change" +
                       (pending_.size() == 1 ? "" : "s") + " (" + cause +
                       "); they are kept in memory and saving is tried again every frame");
        failing_ = true;
        return false;
    }
    ++commits_;
    pending_.clear();
    if (failing_) Log::info("preference store: saving works again; every change is on disk");
    failing_ = false;
    return true;
}

std::vector<Prefs::Entry> Prefs::all() const {
    std::vector<Entry> out;
    out.reserve(cache_.size());
    for (auto& [k, v] : cache_) out.push_back({k, v});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

std::string Prefs::dump() const {
    std::ostringstream os;
    for (auto& e : all()) {
        os << e.key << ' ';
        if (auto* i = std::get_if<int32_t>(&e.value))
            os << "int " << *i;
        else if (auto* f = std::get_if<float>(&e.value))
            os << "float " << formatFloat(*f);
        else
            os << "string " << std::get<std::string>(e.value);
        os << '\n';
    }
    return os.str();
}

}  // namespace eng
