// A driver that plays like a person, for the balance report and tests: it
// presses the pedal once the reveal is over like the autopilot, then eases
// off on steep descents and over crests and brakes before the truck would
// flip. With a reaction time it acts on what it saw that long ago; with an
// over-rev chance it sometimes keeps the pedal down over a crest. Its random
// draws come from its own generator (seeded by the caller), so the race's
// own draws stay exactly as they are without it.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "game/content/BalanceSettings.h"

class PlayerModel : public eng::ComponentT<PlayerModel> {
public:
    td::PlayerModelSettings settings;  // how it drives
    uint64_t seed = 1;                 // its own random generator's seed, default 1

    enum class Pedal : uint8_t { Gas, Coast, Brake };

    void start() override;
    void update() override;

    // What the rules ask for in a situation (pitch in degrees, nose up
    // positive; pitch rate in deg/s, nose up positive; speed in m/s).
    static Pedal decide(const td::PlayerModelSettings& s, float pitch, float pitchRate, float speed, bool airborne,
                        bool overRevving);
    float reactionTime() const { return reaction_; }
    int crests() const { return crests_; }
    int overRevs() const { return overRevs_; }

private:
    struct Seen {
        double time = 0;
        Pedal pedal = Pedal::Gas;
    };
    void apply(Pedal p);
    Pedal observe();

    eng::Random rng_;
    float reaction_ = 0;
    bool raced_ = false;
    bool wasAirborne_ = false;
    bool overRev_ = false;
    int crests_ = 0;
    int overRevs_ = 0;
    std::array<Seen, 512> seen_{};  // ring of decisions, newest at head_
    size_t head_ = 0;
    size_t count_ = 0;
};
