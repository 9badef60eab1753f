// Adds the best-run ghost to the race scene: the "Ghost" object with its
// recorder (on the player's truck) and player (the translucent truck), and
// the two HUD labels, best time and the difference at the finish. Nothing is
// added when the ghost is switched off in content/ghost.json.
#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameContent.h"
#include "game/scenes/TruckRigBuilder.h"

namespace td {

class GhostBuilder {
public:
    GhostBuilder(eng::World& world, const GameContent& content) : world_(world), content_(content) {}

    // `player` is the player's truck rig, `hud` the race HUD canvas.
    void build(const TruckRig& player, eng::GameObject& hud);

private:
    eng::World& world_;
    const GameContent& content_;
};

}  // namespace td
