/*
 * Calls PortraitPainter once for each opponent profile and once for the player, and returns the
 * textures together by value.
 */
#include "game/scenes/RaceAssets.h"

#include "game/scenes/PortraitPainter.h"

namespace td {

RaceAssets RaceAssets::paint(const OpponentProfiles& opponents) {
    RaceAssets a;
    for (const auto& p : opponents.profiles()) a.portraits.push_back(PortraitPainter::paint(p));
    a.playerPicture = PortraitPainter::paintPlayer();
    return a;
}

}  // namespace td
