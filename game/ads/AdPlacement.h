// The one rule that picks the ad network, and the rewarded-video request
// shared by the race and the garage.
//
// Network B serves when GameLoader::onlysornaads is exactly "yes"; network A
// otherwise, also before the remote configuration arrived. The test is made
// at every call, so a configuration that arrives later switches later ads.
#pragma once

#include <string_view>

class AdPlacement {
public:
    // Whether ad network B is the chosen network right now.
    static bool useNetworkB();
    // Writes the reward key into `from` of every ad manager that exists.
    static void setRewardKey(std::string_view rewardKey);
    // setRewardKey, then asks the chosen network for a rewarded video.
    static void requestRewarded(std::string_view rewardKey);
    // Asks the chosen network for a rewarded video. When the chosen manager
    // does not exist nothing is asked for and one line is logged.
    static void watchavideomethod();
};
