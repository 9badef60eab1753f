// The analytics service: the game logs named events with one integer
// parameter. On this machine events are appended to
// <data folder>/analytics.jsonl, one JSON object per line:
//   {"timestamp":"2026-12-23T10:21:55.123Z","event":"Level 5","parameter":"Level Success","value":1}
//
// The game finds it with world().findSystem<eng::AnalyticsService>(). It first
// asks for the service's dependencies (checkDependencies); the answer arrives
// through a callback at the start of the next frame, like any asynchronous
// platform task. Logging does not wait for the check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/World.h"

namespace eng {

// What the dependency check found.
enum class DependencyStatus {
    Available,            // events can be written
    UnavailableMissing,   // the data folder is missing and cannot be created
    UnavailableInvalid,   // the data folder exists but the events file cannot be written
    UnavailableOther,     // anything else
};

const char* toString(DependencyStatus s);

// The handle of the service's default app; the game only keeps it.
struct AnalyticsApp {
    std::string name;        // "[DEFAULT]"
    std::string eventsPath;  // the file events go to
};

class AnalyticsService : public System {
public:
    using DependencyCallback = std::function<void(DependencyStatus)>;

    // dataFolder: where analytics.jsonl lives (created on the first write when missing).
    explicit AnalyticsService(std::string dataFolder);

    // Checks that the events file can be written (creating the folder when
    // needed) and reports the status to `done` at the next frame's start.
    void checkDependencies(DependencyCallback done);
    // The status of the last finished check (UnavailableOther before any).
    DependencyStatus lastStatus() const { return lastStatus_; }

    const AnalyticsApp& defaultApp() const { return app_; }

    // Whether events are collected at all, default on. The game turns it off
    // when the player declines consent; events logged meanwhile are dropped
    // (one info line the first time).
    void setCollectionEnabled(bool on);
    bool collectionEnabled() const { return collecting_; }
    uint64_t eventsDropped() const { return eventsDropped_; }

    // Appends one event (nothing while collection is off). An empty event or
    // parameter name is refused with an error line and nothing written. A write failure is logged and thrown as
    // std::runtime_error; callers decide whether to drop it.
    void logEvent(std::string_view name, std::string_view paramName, int value);

    const std::string& eventsPath() const { return app_.eventsPath; }
    uint64_t eventsWritten() const { return eventsWritten_; }

    // ---- System hooks ----
    void frameBegin(World& world) override;

    // One line of the events file for an event at `unixMillis` (ms since 1970, UTC).
    static std::string formatLine(int64_t unixMillis, std::string_view name, std::string_view paramName,
                                  int value);
    // "YYYY-MM-DDThh:mm:ss.mmmZ" for ms since 1970, UTC.
    static std::string isoTimestamp(int64_t unixMillis);

private:
    DependencyStatus runCheck();

    std::string folder_;
    AnalyticsApp app_;
    DependencyStatus lastStatus_ = DependencyStatus::UnavailableOther;
    std::vector<DependencyCallback> pending_;  // checks waiting for the next frame
    uint64_t eventsWritten_ = 0;
    uint64_t eventsDropped_ = 0;  // events logged while collection was off
    bool collecting_ = true;
};

}  // namespace eng
