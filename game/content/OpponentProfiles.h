// The rivals of the versus screen and the status captions drawn beside them,
// read from opponents.json. The reveal never draws the last entry of either
// list, so at least kMinProfiles profiles and kMinStatuses captions are kept:
// a missing or broken file logs an error and gives the built-in rivals, a
// short list is filled up from them.
#pragma once
#include <string>
#include <vector>

#include "game/content/OpponentProfile.h"

namespace td {

class OpponentProfiles {
public:
    static constexpr int kMinProfiles = 12;
    static constexpr int kMinStatuses = 6;
    static constexpr int kMaxNameLength = 16;  // bytes a name may have on the versus screen

    static OpponentProfiles load(const std::string& path);
    static OpponentProfiles builtIn();

    const std::vector<OpponentProfile>& profiles() const { return profiles_; }
    const std::vector<std::string>& statuses() const { return statuses_; }
    bool fromFile() const { return fromFile_; }

private:
    std::vector<OpponentProfile> profiles_;
    std::vector<std::string> statuses_;
    bool fromFile_ = false;
};

}  // namespace td
