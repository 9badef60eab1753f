/*
 * Translates a stored countdown into matching progress numbers and builds the popup's texts from
 * them.
 */
#include "game/garage/UnlockProgress.h"

#include <algorithm>

namespace {
constexpr int kFewLeft = 3;     // from this many videos left the caption says "almost there"
constexpr int kLastEntry = 5;   // the fill lists hold entries 0..5
std::string videos(int n) { return std::to_string(n) + (n == 1 ? " video" : " videos"); }
}  // namespace

UnlockProgress UnlockProgress::of(int counter, int totalVideos) {
    UnlockProgress p;
    const int total = std::max(totalVideos, 1);
    if (counter >= 1 && counter <= total) {
        p.needed = total;
        p.watched = total - counter;
        p.left = counter;
    } else {
        // Outside the range nothing counts as watched; at least 1 left also keeps needed from
        // being a zero divisor below.
        p.left = std::max(counter, 1);
        p.needed = p.left;
    }
    p.fewLeft = p.watched > 0 && p.left <= kFewLeft;
    // Scales to the list's entries, rounding down: 2 of 4 watched gives 2 * 5 / 4 = 2.
    p.fillEntry = static_cast<size_t>(p.watched * kLastEntry / p.needed);
    return p;
}

std::string UnlockProgress::lockedCaption() const { return "Watch " + videos(left) + " to unlock this truck"; }

std::string UnlockProgress::almostCaption() const { return "Almost there: " + videos(left) + " more!"; }

std::string UnlockProgress::countText() const {
    return std::to_string(watched) + " / " + std::to_string(needed) + " VIDEOS";
}
