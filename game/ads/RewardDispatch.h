// The reward dispatch both ad managers run when their network reports a
// rewarded video watched: the manager's `from` names the grant. Keys are
// compared exactly, in this order; the first equal key grants and the
// dispatch ends; any other key (or none) grants nothing.
//   "skiplevel"  race: the next level (the last wraps to 0), race reloads
//   "doublereward"  race: +150 coins
//   "cars", "wheelradiusupgrade", "wheeloffsetupgrade", "springlengthupgrade",
//   "springstrengthupgrade", "fuelupgrade", "engineupgrade"  the garage's grants
//   "freereward"  +150 coins from either scene
//   "fuel"  race: a full tank        "retry"  race: the same level again
// A grant acts on the controller of the scene live when the callback is
// handled; a race grant in the menu (or the reverse), or one while a scene
// load is under way, is logged and dropped.
#pragma once

#include <string>

namespace eng {
class World;
}

class RewardDispatch {
public:
    static constexpr int kFreeRewardCoins = 150;  // coins of "freereward"

    // Returns whether a grant was made. `manager` names the caller in log lines.
    static bool run(eng::World& world, const std::string& from, const char* manager);
};
