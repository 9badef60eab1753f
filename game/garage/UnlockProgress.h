// How far a locked truck is towards its unlock, as the watch-a-video popup
// shows it. A seeded counter c (1 .. the videos a truck needs) means
// (needed - c) watched; a counter of 1 or less means one more video unlocks
// the truck (a truck whose counter was never seeded has nothing watched);
// a counter above the need counts as nothing watched yet.
#pragma once

#include <cstddef>
#include <string>

struct UnlockProgress {
    int watched = 0;        // videos watched so far
    int needed = 1;         // videos the unlock takes in all
    int left = 1;           // videos still to watch, at least 1 while locked
    bool fewLeft = false;   // some watched and 3 or fewer left: the "almost there" caption
    size_t fillEntry = 0;   // entry 0..5 of the popup's fill lists

    static UnlockProgress of(int counter, int totalVideos);
    std::string lockedCaption() const;   // "Watch 5 videos to unlock this truck"
    std::string almostCaption() const;   // "Almost there: 2 videos more!"
    std::string countText() const;       // "3 / 5 VIDEOS"
};
