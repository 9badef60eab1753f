/*
 * Appends events as JSON lines to one file in a data folder and reports whether that file can be
 * opened. The check and logEvent use the same two helpers, so the check exercises the folder and
 * open steps that logging depends on. Checks wait in pending_ until frameBegin answers them;
 * logging does its file work inside the call, opening and closing the file per event, and never
 * consults the check's result.
 */
#include "engine/services/AnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

namespace eng {

namespace {

constexpr const char* kEventsFile = "analytics.jsonl";
constexpr const char* kDefaultAppName = "[DEFAULT]";

// Wall clock time, so timestamps can step back when the system clock is set.
int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Creates the folder when missing; false (with the reason) when it cannot be.
bool ensureFolder(const std::string& folder, std::string& why) {
    if (folder.empty()) return true;  // the working directory
    std::error_code ec;
    // With an error_code this overload reports failure there instead of throwing, and a folder
    // that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    return true;
}

// The events file, for appending: a regular file only (a FIFO in its place
// would hang the game, a folder or device would swallow the events).
int openEvents(const std::string& path, std::string& why) {
    return openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, why, 0644);
}

}  // namespace

const char* toString(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "available";
        case DependencyStatus::UnavailableMissing: return "unavailable (missing)";
        case DependencyStatus::UnavailableInvalid: return "unavailable (invalid)";
        case DependencyStatus::UnavailableOther: return "unavailable";
    }
    return "unavailable";
}

// The path is fixed here: "save" gives "save/analytics.jsonl", an empty folder the bare file name.
// The body reads folder_ because dataFolder has been moved from.
AnalyticsService::AnalyticsService(std::string dataFolder) : folder_(std::move(dataFolder)) {
    app_.name = kDefaultAppName;
    app_.eventsPath = folder_.empty() ? std::string(kEventsFile) : folder_ + "/" + kEventsFile;
}

void AnalyticsService::checkDependencies(DependencyCallback done) {
    pending_.push_back(std::move(done));
}

void AnalyticsService::frameBegin(World&) {
    if (pending_.empty()) return;
    // Callbacks may ask again; those wait for the next frame.
    std::vector<DependencyCallback> batch;
    batch.swap(pending_);
    // One check serves the whole batch, and lastStatus_ is set before the first callback runs.
    DependencyStatus status = runCheck();
    for (auto& cb : batch)
        if (cb) cb(status);
}

DependencyStatus AnalyticsService::runCheck() {
    std::string why;
    if (!ensureFolder(folder_, why)) {
        Log::error("analytics: cannot create the data folder " + folder_ + ": " + why);
        return lastStatus_ = DependencyStatus::UnavailableMissing;
    }
    // Opening for append creates the file without touching what is in it.
    const int fd = openEvents(app_.eventsPath, why);
    if (fd < 0) {
        Log::error("analytics: cannot open " + app_.eventsPath + " for writing: " + why);
        return lastStatus_ = DependencyStatus::UnavailableInvalid;
    }
    ::close(fd);
    return lastStatus_ = DependencyStatus::Available;
}

std::string AnalyticsService::isoTimestamp(int64_t unixMillis) {
    int64_t secs = unixMillis / 1000;
    int64_t ms = unixMillis % 1000;
    // For -1 ms the division gives 0 s and -1 ms, which becomes -1 s and 999 ms:
    // 1969-12-31T23:59:59.999Z.
    if (ms < 0) {  // before 1970: floor, keep the milliseconds positive
        ms += 1000;
        --secs;
    }
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

std::string AnalyticsService::formatLine(int64_t unixMillis, std::string_view name, std::string_view paramName,
                                         int value) {
    // The ordered variant keeps insertion order; plain json would sort the keys by name.
    nlohmann::ordered_json j;
    j["timestamp"] = isoTimestamp(unixMillis);
    j["event"] = std::string(name);
    j["parameter"] = std::string(paramName);
    j["value"] = value;
    // Bytes that are not UTF-8 become U+FFFD instead of failing the event.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsService::setCollectionEnabled(bool on) {
    if (on == collecting_) return;
    collecting_ = on;
    Log::info(on ? "analytics: collection on" : "analytics: collection off; events are not recorded");
}

void AnalyticsService::logEvent(std::string_view name, std::string_view paramName, int value) {
    if (!collecting_) {
        // The count is not reset when collection is toggled, so later off periods drop events
        // without another line.
        if (eventsDropped_++ == 0) Log::info("analytics: collection is off; \"" + std::string(name) + "\" not recorded");
        return;
    }
    if (name.empty() || paramName.empty()) {
        Log::error("analytics: event refused, the event and parameter names must not be empty");
        return;
    }
    std::string line = formatLine(nowMillis(), name, paramName, value);
    // The newline joins the buffer first so that it goes out in the same write as the object. Line
    // breaks inside names are escaped by the JSON dump, so one event stays one line.
    line += '\n';
    std::string why;
    // Repeated for each event, so a folder deleted during play is made again.
    if (!ensureFolder(folder_, why)) {
        Log::error("analytics: cannot create the data folder " + folder_ + ": " + why);
        throw std::runtime_error("analytics: cannot create " + folder_ + ": " + why);
    }
    const int fd = openEvents(app_.eventsPath, why);
    if (fd < 0) {
        Log::error("analytics: cannot open " + app_.eventsPath + " for writing: " + why);
        throw std::runtime_error("analytics: cannot open " + app_.eventsPath + ": " + why);
    }
    // One write of the whole line: appends never interleave half lines.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close stands first in the expression so that it runs even after a failed or short write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        Log::error("analytics: writing to " + app_.eventsPath + " failed");
        throw std::runtime_error("analytics: write to " + app_.eventsPath + " failed");
    }
    // Reached only when both write and close succeeded; refused and failed events are not counted.
    ++eventsWritten_;
}

}  // namespace eng
