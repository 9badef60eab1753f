// Coin arithmetic shared by every place that pays the player: a race win and
// the rewarded-video grants. The stored "TotalCash" is a 32-bit int; an
// addition stops at the largest value (never wraps) and says so once.
#pragma once
#include <cstdint>

namespace eng {
class Prefs;
}

namespace td {

// current + amount, held to [INT32_MIN, INT32_MAX]; logs one line when the
// sum had to be held.
int32_t addCoinsSaturating(int32_t current, int64_t amount);

// Adds `amount` to the stored "TotalCash" through addCoinsSaturating and
// returns the new total.
int32_t addTotalCash(eng::Prefs& prefs, int64_t amount);

}  // namespace td
