// The balance tool's drivers on the shipped tracks: the careful player
// climbs every level to the finish with the starter truck and beats the
// rival there; the median player's seeds give different races; and the
// drivers' rules pick the pedal a person would.
#include <gtest/gtest.h>

#include <string>

#include "tools/balance/BalanceRace.h"
#include "tools/balance/HumanDriver.h"

namespace {

// The content is loaded on the first call and kept for the whole process, so the sixteen climbs
// and the driver tests share one copy and get it by const reference.
const GameContent& content() {
    static const GameContent c = loadGameContent(std::string(TRUCKDUEL_SOURCE_DIR) + "/content");
    return c;
}

// Levels are zero-based here. The fixed values are truck 0 and upgrade 0.1, and the time limit
// comes from the content's own balance settings.
balance::RaceRow race(int level, balance::Driver d, uint64_t seed) {
    return balance::runRace(content(), {level, 0, 0.1f, d, seed}, content().balance.raceSeconds);
}

}  // namespace

class CarefulClimb : public ::testing::TestWithParam<int> {};

TEST_P(CarefulClimb, ReachesTheFinishFirstWithTheStarterTruck) {
    // A race that hits the time limit comes back with the winner "none", so a truck stuck on a
    // climb fails this test just as a lost race does. The message adds 1 to give the level number
    // counted from one.
    const balance::RaceRow r = race(GetParam(), balance::Driver::Careful, 1);
    EXPECT_EQ(r.winner, "player") << "level " << GetParam() + 1 << ": progress " << r.playerProgress
                                  << ", rival " << r.opponentProgress;
    EXPECT_GT(r.playerTime, 0);
}

// Range leaves out its upper end, so this runs levels 0 to 15.
INSTANTIATE_TEST_SUITE_P(Tracks, CarefulClimb, ::testing::Range(0, 16));

TEST(BalanceDrivers, MedianSeedsGiveDifferentRaces) {
    const balance::RaceRow a = race(4, balance::Driver::Median, 1), b = race(4, balance::Driver::Median, 2);
    // The first race is repeated after a different one has run in the same process, so state left
    // behind by a race would show up as a differing row.
    const balance::RaceRow again = race(4, balance::Driver::Median, 1);
    EXPECT_NE(a.csv(), b.csv());
    EXPECT_EQ(a.csv(), again.csv()) << "a race is the same for the same seed";
}

TEST(BalanceDrivers, RulesPickThePedalAPersonWould) {
    using P = balance::HumanDriver::Pedal;
    // The flip and runaway cases are built from these settings plus 1, so they stay just past the
    // thresholds when the content is retuned. The other numbers are fixed.
    const td::PlayerModelSettings s = content().balance.careful;
    struct Case {
        const char* what;
        balance::HumanDriver::View v;
        P want;
    };
    // Two cases share the slope -0.6 without braking: with -3 as the first value the driver
    // coasts, with 10 it stays on the gas, so the descent ahead is not enough to lift the pedal.
    const Case cases[] = {
        {"flat, below top speed", {0, 0, 8, 0, false, 50, 9}, P::Gas},
        {"about to go over backwards", {s.flipPitch + 1, 0, 3, 0.5f, false, 50, 9}, P::Brake},
        {"in the air over a crest", {5, 0, 9, 0, true, 50, 9}, P::Coast},
        {"over the top of a descent", {-3, 0, 9, -0.6f, false, 50, 9}, P::Coast},
        {"running away down a descent", {-20, 0, s.runawaySpeed + 1, -0.6f, false, 50, 9}, P::Brake},
        {"climbing, the descent only ahead", {10, 0, 6, -0.6f, false, 50, 9}, P::Gas},
        {"faster than the engine gives", {0, 0, 12, 0, false, 50, 9}, P::Coast},
    };
    for (const Case& c : cases) EXPECT_EQ(balance::HumanDriver::decide(s, c.v, false), c.want) << c.what;
    // Index 2 is the airborne case, which wants Coast in the loop above and Gas once the last
    // argument is true. Reordering the table would change the view tested here.
    EXPECT_EQ(balance::HumanDriver::decide(s, cases[2].v, true), P::Gas) << "a crest taken on the gas";
}
