/*
 * Plays one race without a screen and reports it as a CSV row that can be read back. runRace sets
 * the level, truck and upgrades in the preferences, loads the race scene, puts a driver on the
 * game controller's object and steps the world frame by frame until the race ends or its time is
 * up. It works through the game's static pointers, which are reset around each race, so races in
 * one process must run one after another. The row functions share one column order, which the
 * writer, the parser and the header must keep in step.
 */
#include "tools/balance/BalanceRace.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/app/HeadlessWorld.h"
#include "game/race/AutoPilot.h"
#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/GameScenes.h"
#include "tools/balance/HumanDriver.h"

namespace balance {

namespace {
constexpr float kFrame = 1.0f / 60;  // the frame rate players see: per-frame ramps and counters stay as in play
// The names follow "Car" and the truck number in the preferences, as in "Car3wheelradius". runRace
// gives all six the same value.
constexpr const char* kUpgradeKeys[] = {"wheelradius", "wheeloffset", "springlength", "springstrength",
                                        "fuelupgrade", "engineupgrade"};
// How long the loser would still need at the finish: the distance it has
// left at the mean speed it made so far, at most the race's time limit.
float timeBehind(float progress, double raceTime, float raceSeconds) {
    // Without any progress there is no mean speed to divide by, so the full time limit is
    // returned.
    if (progress <= 0) return raceSeconds;
    // A loser at 0.8 of the track after 60 s needs 60 * 0.2 / 0.8 = 15 s more. Capping progress at
    // 1 keeps the result from going negative.
    return static_cast<float>(std::min<double>(raceSeconds, raceTime * (1 - std::min(progress, 1.0f)) / progress));
}

// One line of --trace: both trucks' progress, the player's speed, place,
// tilt (up and forward axes' height), tank and pedal.
void traceLine(const GameControllerScript& gcs, double raceTime) {
    const eng::Transform& t = gcs.Playerrigidbody->gameObject().transform();
    // The input object may be missing, in which case the pedal prints as "-". Gas wins when both
    // pedals are down.
    const UserInputControl* in = UserInputControl::uic;
    const char* pedal = !in ? "-" : in->_Acceleration ? "gas" : in->_Brake ? "brake" : "-";
    std::printf("t %5.1f  player %.3f  opponent %.3f  speed %5.1f m/s  x %6.1f  up %5.2f  fwd %5.2f  fuel %5.1f  %s\n",
                raceTime, static_cast<double>(gcs.playerpos), static_cast<double>(gcs.opponentpos),
                static_cast<double>(gcs.Playerrigidbody->velocity().length()), static_cast<double>(t.position().x),
                static_cast<double>(t.up().y), static_cast<double>(t.forward().y), static_cast<double>(gcs.fuel), pedal);
}

}  // namespace

const char* toString(Driver d) {
    switch (d) {
    case Driver::Holder: return "holder";
    case Driver::Careful: return "careful";
    case Driver::Median: return "median";
    }
    return "?";
}

bool parseDriver(const std::string& s, Driver& out) {
    // Compares with the names toString prints, so both directions agree. A new driver has to be
    // added to this list as well, or its rows will not parse.
    for (Driver d : {Driver::Holder, Driver::Careful, Driver::Median})
        if (s == toString(d)) {
            out = d;
            return true;
        }
    return false;
}

std::string RaceRow::csvHeader() {
    // jobKey cuts a row after the fifth column, so level, truck, upgrade, driver and seed must
    // stay in front.
    return "level,truck,upgrade,driver,seed,winner,player_time,opponent_time,player_progress,opponent_progress,"
           "fuel_left,wrecks,resets,margin,dry_at";
}

std::string RaceRow::csv() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%d,%.2f,%s,%llu,%s,%.3f,%.3f,%.4f,%.4f,%.2f,%d,%d,%.2f,%.2f", job.level, job.truck,
                  static_cast<double>(job.upgrade), toString(job.driver), static_cast<unsigned long long>(job.seed),
                  winner.c_str(), static_cast<double>(playerTime), static_cast<double>(opponentTime),
                  static_cast<double>(playerProgress), static_cast<double>(opponentProgress),
                  static_cast<double>(fuelLeft), wrecks, resets, static_cast<double>(margin),
                  static_cast<double>(dryAt));
    return buf;
}

bool RaceRow::parseCsv(const std::string& line, RaceRow& r) {
    std::stringstream in(line);
    // A line with fewer than fifteen fields is refused. Later failures can leave r partly filled,
    // so callers must drop it when the result is false.
    std::string f[15];
    for (auto& s : f)
        if (!std::getline(in, s, ',')) return false;
    try {
        r.job.level = std::stoi(f[0]);
        r.job.truck = std::stoi(f[1]);
        r.job.upgrade = std::stof(f[2]);
        if (!parseDriver(f[3], r.job.driver)) return false;
        r.job.seed = std::stoull(f[4]);
        r.winner = f[5];
        r.playerTime = std::stof(f[6]);
        r.opponentTime = std::stof(f[7]);
        r.playerProgress = std::stof(f[8]);
        r.opponentProgress = std::stof(f[9]);
        r.fuelLeft = std::stof(f[10]);
        r.wrecks = std::stoi(f[11]);
        r.resets = std::stoi(f[12]);
        r.margin = std::stof(f[13]);
        r.dryAt = std::stof(f[14]);
    } catch (...) {
        return false;
    }
    return true;
}

RaceRow runRace(const GameContent& content, const RaceJob& job, float raceSeconds, bool trace) {
    // Clears what an earlier race left in the statics before this world is built.
    eng::World::resetStatics();
    eng::HeadlessWorld h(job.seed);
    h.prefs.setInt("SelectedLevel", job.level);
    h.prefs.setInt("SelectedCar", job.truck);
    h.prefs.setInt("Music", 1);  // switched off: a headless race does not need its song synthesised
    for (const char* key : kUpgradeKeys) h.prefs.setFloat("Car" + std::to_string(job.truck) + key, job.upgrade);
    registerGameScenes(h.world, content);
    h.world.loadScene(2);
    h.run(1);

    RaceRow row;
    row.job = job;
    GameControllerScript* gcs = GameControllerScript::gcs;
    // Without a game controller there is nothing to drive, and the row goes back with no winner
    // and its other results at their defaults.
    if (!gcs) {
        row.winner = "none";
        return row;
    }
    eng::GameObject& driverObj = gcs->gameObject();
    if (job.driver == Driver::Holder) {
        driverObj.addComponent<AutoPilot>();
    } else {
        auto& m = driverObj.addComponent<HumanDriver>();
        m.settings = job.driver == Driver::Careful ? content.balance.careful : content.balance.median;
        // Mixes the cell into the driver's seed, so the same seed number does not repeat the same
        // driving on another level or truck. Level 4, truck 0 and seed 1 give 7919 + 256 = 8175.
        // The upgrade is left out, so races that differ only in upgrade share a driver seed.
        m.seed = job.seed * 7919 + static_cast<uint64_t>(job.level * 64 + job.truck);
    }

    // Up to the end of the countdown, then the race itself.
    for (int i = 0; i < 60 * 20 && !gcs->StartRace; ++i) h.run(1, kFrame);
    // Counts from the end of the countdown, so the waiting is not part of any reported time.
    double raceTime = 0;
    bool opponentWasReset = false;
    while (gcs->StartRace && raceTime < raceSeconds) {
        h.run(1, kFrame);
        raceTime += h.world.time().deltaTime;
        if (gcs->PlayerWreckedUI && gcs->PlayerWreckedUI->activeInHierarchy()) {
            ++row.wrecks;
            gcs->DisableWreckedUI();  // the player resets the truck and drives on
        }
        // Counts only the change from not wrecked to wrecked; otherwise each frame the rival stays
        // wrecked would add a reset.
        if (gcs->OpponentCarWrecked && !opponentWasReset) ++row.resets;
        // Prints when the tenths of a second change: going from 1.095 to 1.112 turns 10 into 11.
        // This gives about ten lines per second instead of sixty.
        if (trace && static_cast<int>(raceTime * 10) != static_cast<int>((raceTime - h.world.time().deltaTime) * 10))
            traceLine(*gcs, raceTime);
        opponentWasReset = gcs->OpponentCarWrecked;
        // A negative dryAt means the tank has not run dry yet, so only the first such moment is
        // kept.
        if (row.dryAt < 0 && gcs->fuel <= 0) row.dryAt = static_cast<float>(raceTime);
    }
    row.playerProgress = gcs->playerpos;
    row.opponentProgress = gcs->opponentpos;
    row.fuelLeft = gcs->fuel < 0 ? 0 : gcs->fuel;
    // StartRace still set means the loop ended on the time limit, with no one at the finish.
    if (gcs->StartRace) {
        row.winner = "none";
    } else if (gcs->levelwinnerid == 0) {
        row.winner = "player";
        row.playerTime = static_cast<float>(raceTime);
        // The margin is the loser's remaining time whichever side wins, so it has to be read
        // together with the winner column.
        row.margin = timeBehind(gcs->opponentpos, raceTime, raceSeconds);
    } else {
        row.winner = "opponent";
        row.opponentTime = static_cast<float>(raceTime);
        row.margin = timeBehind(gcs->playerpos, raceTime, raceSeconds);
    }
    eng::World::resetStatics();
    return row;
}

}  // namespace balance
