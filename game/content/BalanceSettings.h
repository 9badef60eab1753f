// The balance report's set-up (content/balance.json): which races the
// report runs and how its two human-like player models drive. Every value is
// range-checked on the way in; a bad or missing one logs an error and keeps
// its default below.
#pragma once
#include <string>
#include <vector>

namespace td {

// How a player model drives. The careful player eases off on steep descents
// and crests and brakes before the truck would flip; the median player acts
// on the same rules a reaction time late and sometimes keeps the pedal down
// over a crest.
struct PlayerModelSettings {
    float flipPitch = 50;          // deg nose up at which the truck is about to flip: brake, default 50
    float risingPitch = 30;        // deg nose up that counts as rising fast when pitching faster than risingRate, default 30
    float risingRate = 70;         // deg/s nose-up rotation that, above risingPitch, also brakes, default 70
    float descentPitch = 18;       // deg nose down that counts as a steep descent, default 18
    float descentSpeed = 9;        // m/s above which a steep descent is taken off the pedal, default 9
    bool easeOffInAir = true;      // lift the pedal while airborne (over a crest), default true
    float reactionSeconds = 0;     // s between seeing and acting, default 0
    float reactionJitter = 0;      // s, each race draws its reaction time up to this much longer, default 0
    float overRevChance = 0;       // 0..1, chance per crest of keeping the pedal down, default 0
    float groundProbe = 2.2f;      // m below the chassis within which the truck counts as on the ground, default 2.2
};

struct BalanceSettings {
    bool enabled = true;                           // the report can run (false: tools/balance refuses), default on
    std::vector<float> upgradeLevels{0.1f, 0.5f, 1.0f};  // value of all six upgrades per run, 0..2, default 0.1, 0.5, 1
    int seeds = 3;                                 // seeds per combination, 1..100, default 3
    float raceSeconds = 120;                       // s of game time after which a race counts as not finished, default 120
    PlayerModelSettings careful{50, 30, 70, 14, 5, true, 0, 0, 0, 2.2f};  // the careful player
    PlayerModelSettings median{50, 30, 70, 30, 9, true, 0.35f, 0.35f, 0.5f, 2.2f};  // the median player

    static BalanceSettings load(const std::string& path);
};

}  // namespace td
