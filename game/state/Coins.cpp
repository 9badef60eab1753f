/*
 * Adds coin amounts in 64 bits and clamps the result to the 32-bit counter; addTotalCash applies
 * that to the stored total.
 */
#include "game/state/Coins.h"

#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace td {

// For example, 2147483000 + 1000 gives 2147484000, which is past the maximum, so 2147483647 is
// returned and logged. Capping the step at the full 32-bit span (4294967295) does not change the
// result, because a step that large reaches the limit from any starting value.
int32_t addCoinsSaturating(int32_t current, int64_t amount) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    // |amount| is capped first so that the sum itself cannot overflow 64 bits.
    const int64_t step = amount > kMax - kMin ? kMax - kMin : (amount < kMin - kMax ? kMin - kMax : amount);
    const int64_t sum = int64_t{current} + step;
    if (sum > kMax || sum < kMin) {
        eng::Log::info("coins: " + std::to_string(current) + " + " + std::to_string(amount) +
                       " is past the counter's range; held at " + std::to_string(sum > kMax ? kMax : kMin));
        return static_cast<int32_t>(sum > kMax ? kMax : kMin);
    }
    return static_cast<int32_t>(sum);
}

int32_t addTotalCash(eng::Prefs& prefs, int64_t amount) {
    const int32_t total = addCoinsSaturating(prefs.getInt("TotalCash"), amount);
    prefs.setInt("TotalCash", total);
    return total;
}

}  // namespace td
