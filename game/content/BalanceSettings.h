// The balance report's set-up (content/balance.json): which races the
// report runs and how its two human-like player models drive. Every value is
// range-checked on the way in; a bad or missing one logs an error and keeps
// its default below.
#pragma once
#include <string>
#include <vector>

namespace td {

// How a person-like player model drives (the holder, who keeps the pedal
// down from GO to the finish, needs no settings). Both the careful and the
// median player lift over crests and on descents that the screen shows
// ahead, brake before the truck goes over backwards, and act a reaction
// time late, drawn for every action. The median player also lifts now and
// then for no reason and sometimes keeps the pedal down over a crest; only
// the careful player watches its speed against what the engine gives and
// keeps the pedal held once the tank runs low (a lifted pedal on an empty
// tank is not accepted again).
struct PlayerModelSettings {
    float flipPitch = 65;          // deg nose up at which the truck is about to go over: brake, default 65
    float risingPitch = 45;        // deg nose up that counts as rising fast when pitching faster than risingRate, default 45
    float risingRate = 70;         // deg/s nose-up rotation that, above risingPitch, lifts the pedal, default 70
    float lookAhead = 12;          // m of track ahead the driver reads the slope from, default 12
    float descentSlope = 0.25f;    // drop over run ahead (0.25 = 14 deg) that counts as a descent to coast, default 0.25
    float runawaySpeed = 16;       // m/s on a descent above which the driver brakes, default 16
    float crestSpeed = 100;        // m/s above which a drop showing ahead is braked for before the top, default 100 (never)
    bool coastAboveCruise = false; // lift while faster than the truck's own top speed on the flat, default off
    bool easeOffInAir = true;      // lift the pedal while airborne (over a crest), default true
    float crestHoldChance = 0;     // 0..1, chance per crest of keeping the pedal down, default 0
    float reactionMin = 0.2f;      // s, shortest reaction time (one is drawn for every action), default 0.2
    float reactionMax = 0.2f;      // s, longest reaction time, default 0.2
    float liftRate = 0;            // 1/s, random short lifts per second of racing, default 0
    float liftMin = 0.2f;          // s, shortest random lift, default 0.2
    float liftMax = 0.6f;          // s, longest random lift, default 0.6
    float fuelReserve = -1;        // tank (0..100) below which the pedal stays down to the finish, -1: never, default -1
    float groundProbe = 2.2f;      // m below the chassis within which the truck counts as on the ground, default 2.2
};

struct BalanceSettings {
    bool enabled = true;                           // the report can run (false: tools/balance refuses), default on
    std::vector<float> upgradeLevels{0.1f, 0.5f, 1.0f};  // value of all six upgrades per run, 0..2, default 0.1, 0.5, 1
    int seeds = 10;                                // seeds per combination, 1..100, default 10
    float raceSeconds = 120;                       // s of game time after which a race counts as not finished, default 120
    std::vector<int> trucks{0, 10, 20, 30, 39};    // trucks raced by default (one per band of the garage), default 0, 10, 20, 30, 39
    PlayerModelSettings careful = carefulDefaults();  // the careful player
    PlayerModelSettings median = medianDefaults();    // the median player

    static PlayerModelSettings carefulDefaults();
    static PlayerModelSettings medianDefaults();

    static BalanceSettings load(const std::string& path);
};

}  // namespace td
