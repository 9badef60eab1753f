// Coin additions never wrap: they stop at the ends of the 32-bit counter,
// with one log line, and a win near the top pays up to the top.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "game/state/Coins.h"

namespace {
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
}  // namespace

TEST(Coins, AdditionsSaturateAndSaySo) {
    struct Case {
        int32_t current;
        int64_t amount;
        int32_t expected;
        bool held;
    };
    const Case cases[] = {
        {0, 150, 150, false},
        {2147483600, 150, kMax, true},  // the win that used to wrap to -2147483546
        {kMax, 1, kMax, true},
        {kMax - 150, 150, kMax, false},
        {-10, -kMax, kMin, true},
        {5, std::numeric_limits<int64_t>::max(), kMax, true},
        {5, std::numeric_limits<int64_t>::min(), kMin, true},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(td::addCoinsSaturating(c.current, c.amount), c.expected) << c.current << " + " << c.amount;
        EXPECT_EQ(log.containsSubstring("past the counter's range"), c.held) << c.current << " + " << c.amount;
    }
}
