#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {

namespace {
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        Log::error(std::string("preference store: ") + (err ? err : "error") + " in " + sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

std::string formatFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(const std::string& path) : path_(path) { open(); }

Prefs::~Prefs() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
}

void Prefs::open() {
    if (tryOpen()) return;
    // Unreadable or corrupt: keep the bad file for inspection, start empty.
    if (upsert_) sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
    upsert_ = nullptr;
    db_ = nullptr;
    cache_.clear();
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    std::remove((path_ + "-wal").c_str());
    std::remove((path_ + "-shm").c_str());
    Log::error("preference store " + path_ + " is unreadable; " +
               (moved ? "moved it to " + aside : std::string("could not move it aside")) + " and started empty");
    if (!tryOpen()) {
        if (upsert_) sqlite3_finalize(upsert_);
        if (db_) sqlite3_close(db_);
        upsert_ = nullptr;
        db_ = nullptr;
        cache_.clear();
        Log::error("preference store " + path_ + " cannot be created; progress is kept in memory only");
    }
}

bool Prefs::tryOpen() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    if (!exec(db_, "PRAGMA journal_mode=WAL;") || !exec(db_, "PRAGMA synchronous=FULL;")) return false;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return false;
    if (!exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                   "value NOT NULL);"))
        return false;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs;", -1, &q, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        switch (sqlite3_column_int(q, 1)) {
            case kInt: cache_[key] = static_cast<int32_t>(sqlite3_column_int64(q, 2)); break;
            case kFloat: cache_[key] = static_cast<float>(sqlite3_column_double(q, 2)); break;
            case kString: {
                const unsigned char* t = sqlite3_column_text(q, 2);
                cache_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
                break;
            }
            default: Log::error("preference store: key " + key + " has an unknown type; ignored");
        }
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return false;
    return sqlite3_prepare_v2(db_,
                              "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                              -1, &upsert_, nullptr) == SQLITE_OK;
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
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int64(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(upsert_, 2, kFloat);
        sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_int(upsert_, 2, kString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        Log::error("preference store: could not save " + std::string(key) + ": " + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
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
