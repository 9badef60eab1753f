// The ad tests run twice: with the game standing still under a shown ad
// and with it running on under the ad (as a real SDK may let it). ctest
// runs the second pass with TRUCKDUEL_GAME_UNDER_AD=run; a test that is
// about one of the two ways sets holdGame itself.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/ads/TestAdSettings.h"

inline bool gameRunsUnderAds() {
    const char* mode = std::getenv("TRUCKDUEL_GAME_UNDER_AD");
    return mode && std::string(mode) == "run";
}

inline eng::TestAdSettings& withTestAdMode(eng::TestAdSettings& s) {
    s.holdGame = !gameRunsUnderAds();
    return s;
}
