// One race of the balance report: a headless race scene with the real
// content, the player's truck at a given upgrade level, driven by one of the
// drivers, run until a truck wins or the time runs out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/content/GameContent.h"

namespace balance {

// holder: the pedal down from GO to the finish; careful and median: person-like (HumanDriver).
enum class Driver { Holder, Careful, Median };
const char* toString(Driver d);
bool parseDriver(const std::string& s, Driver& out);

struct RaceJob {
    int level = 0;
    int truck = 0;
    float upgrade = 0.1f;  // value of all six upgrades
    Driver driver = Driver::Holder;
    uint64_t seed = 1;
};

struct RaceRow {
    RaceJob job;
    std::string winner;          // "player", "opponent" or "none" (time ran out)
    float playerTime = -1;       // s from the countdown's end to the finish, -1 when the player did not finish first
    float opponentTime = -1;     // the same for the opponent
    float playerProgress = 0;    // 0..1 of the track at the end
    float opponentProgress = 0;  // 0..1
    float fuelLeft = 0;          // tank at the end, 0..100
    int wrecks = 0;              // times the player's truck was wrecked (and reset)
    int resets = 0;              // times the opponent's truck was reset
    float margin = 0;            // s the loser was behind at the finish: its distance left at its own mean speed (0 with no winner)
    float dryAt = -1;            // s into the race at which the tank read empty, -1 when it never did

    static std::string csvHeader();
    std::string csv() const;
    static bool parseCsv(const std::string& line, RaceRow& out);
};

// Runs one race; `raceSeconds` of game time after the countdown at most.
// With `trace`, prints both progresses, the player's speed, tilt and fuel every
// tenth of a second of race time (for looking into one race).
RaceRow runRace(const GameContent& content, const RaceJob& job, float raceSeconds, bool trace = false);

}  // namespace balance
