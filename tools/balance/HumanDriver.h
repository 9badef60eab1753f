// A driver that plays like a person, for the balance report and the climb
// tests: the careful or the median player of content/balance.json. It sees
// only what a player sees (the truck's tilt and how fast it turns, the speed
// read-out, whether the truck is in the air, the fuel gauge, and the slope
// of the track ahead on screen) and works the two pedals of the race
// controller. Every action comes a reaction time late, drawn anew for each
// action, and its random draws come from its own generator (seeded by the
// caller), so the race's own draws stay as they are and different seeds
// give different races.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "game/content/BalanceSettings.h"

namespace balance {

class HumanDriver : public eng::ComponentT<HumanDriver> {
public:
    td::PlayerModelSettings settings;  // how it drives
    uint64_t seed = 1;                 // its own random generator's seed, default 1

    enum class Pedal : uint8_t { Gas, Coast, Brake };

    // What a player sees in one frame.
    struct View {
        float pitch = 0;        // deg, nose up positive
        float pitchRate = 0;    // deg/s, nose up positive
        float speed = 0;        // m/s
        float slopeAhead = 0;   // rise over run of the track from under the truck to lookAhead m ahead
        bool airborne = false;  // no ground within the probe below the truck
        float fuel = 100;       // the gauge, 0..100
        float cruise = 0;       // m/s, the top speed the truck has shown on the flat so far
    };

    void start() override;
    void update() override;

    // What the rules ask for in a situation (the random lifts and the
    // reaction time come on top). `holdCrest`: this crest is taken on the gas.
    static Pedal decide(const td::PlayerModelSettings& s, const View& v, bool holdCrest);

    int crests() const { return crests_; }
    int randomLifts() const { return lifts_; }

private:
    View look();
    Pedal wanted(const View& v);
    void apply(Pedal p);

    eng::Random rng_;
    bool raced_ = false;
    bool wasAirborne_ = false;
    bool holdCrest_ = false;
    bool heldToFinish_ = false;   // the tank is low: the pedal stays down
    float cruise_ = 0;            // m/s, the truck's top speed on the flat as the driver has seen it
    float steadySpeed_ = 0;
    double steadySince_ = 0;
    struct Seen {
        double time = 0;
        Pedal pedal = Pedal::Gas;
    };
    std::array<Seen, 256> seen_{};  // what the driver wanted, newest at head_ (4 s at 60 frames/s)
    size_t head_ = 0, count_ = 0;
    float reaction_ = 0;          // s, the current reaction time
    Pedal acting_ = Pedal::Gas;   // what the feet do now
    double liftUntil_ = -1, nextLift_ = 0;
    int crests_ = 0, lifts_ = 0;
};

}  // namespace balance
