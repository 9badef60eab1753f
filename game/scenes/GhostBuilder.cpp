/*
 * Puts a ghost player and a recorder on one "Ghost" object and links them, so the recorder can
 * reach the player. No ghost truck is made here: the player gets a function that builds one for a
 * given truck number and then swaps the material of each mesh for a see-through copy. With the
 * ghost switched off, the build returns before it touches the scene.
 */
#include "game/scenes/GhostBuilder.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "game/ghosts/GhostPlayer.h"
#include "game/ghosts/GhostRecorder.h"
#include "game/scenes/TruckBodyBuilder.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {

// Every mesh under `root` gets a translucent, shadowless copy of its material.
void makeTranslucent(eng::GameObject& root, const GhostSettings& s) {
    // Pairs each material found with its copy, so meshes that shared a material still share one:
    // three meshes on two materials make two copies. A mesh without a material gets a default one.
    std::vector<std::pair<eng::Material*, eng::MaterialPtr>> copies;
    std::vector<eng::MeshRenderer*> renderers;
    root.getComponentsInChildren(renderers, true);
    for (eng::MeshRenderer* r : renderers) {
        eng::MaterialPtr copy;
        for (auto& [from, to] : copies)
            if (from == r->material.get()) copy = to;
        if (!copy) {
            copy = std::make_shared<eng::Material>(r->material ? *r->material : eng::Material{});
            copy->name += " (ghost)";
            // The tint multiplies but the opacity replaces: red 0.8 with tint 0.5 gives 0.4,
            // whatever the old alpha was.
            copy->color = {copy->color.r * s.tint.r, copy->color.g * s.tint.g, copy->color.b * s.tint.b, s.opacity};
            copy->transparent = true;
            copy->castShadows = false;
            copy->receiveShadows = false;
            copies.emplace_back(r->material.get(), copy);
        }
        r->material = copy;
        r->castShadows = false;
    }
}

}  // namespace

void GhostBuilder::build(const TruckRig& player, eng::GameObject& hud) {
    const GhostSettings& s = content_.ghost;
    if (!s.enabled) return;
    eng::GameObject& obj = world_.createObject("Ghost");
    auto& ghost = obj.addComponent<GhostPlayer>();
    for (int i = 0; i < content_.levels.count(); ++i) ghost.levelLengths.push_back(content_.levels.level(i).length);
    ghost.truckCount = content_.trucks.count();
    ghost.trackLengthTolerance = s.trackLengthTolerance;
    // Settings are captured by value, world and content by reference, so those two must outlive
    // the function; the builder itself need not.
    ghost.makeGhostBody = [&world = world_, &content = content_, s](int truck) -> eng::GameObject* {
        TruckBodyBuilder bodies(content.trucks, content.settings.rig);
        eng::GameObject& holder = world.createObject("GhostTruck");
        eng::GameObject& body = bodies.build(holder, truck, true);
        body.setActive(true);
        makeTranslucent(body, s);
        return &holder;  // the holder follows the chassis; the body sits in it as on the race truck
    };
    ghost.bestTimeText =
        &UiKit::label(hud, "GhostBest", {{0, -150}, {360, 34}, {0.5f, 1}}, "", 24, {0.75f, 0.9f, 1.0f});

    auto& rec = obj.addComponent<GhostRecorder>();
    rec.chassis = player.root;
    // The recorder's wheel count sets the loop, so the rig must have at least as many wheels.
    for (size_t i = 0; i < rec.wheels.size(); ++i) rec.wheels[i] = player.wheels[i];
    rec.ghost = &ghost;
    rec.sampleRate = s.sampleRate;
    rec.maxSeconds = s.maxSeconds;
    rec.differenceText = &UiKit::label(hud, "GhostDifference", {{190, 20}, {400, 60}, {0.5f, 0.5f}}, "", 48,
                                       {0.75f, 0.9f, 1.0f});
}

}  // namespace td
