#include "game/scenes/LoaderSceneBuilder.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/scenes/UiKit.h"
#include "game/state/GameLoader.h"
#include "game/state/LoaderScene.h"

namespace td {

void LoaderSceneBuilder::build() {
    world_.createObject("GameLoader").addComponent<GameLoader>();
    world_.createObject("LoaderScene").addComponent<LoaderScene>();
    // The ad managers live for the whole run; a later visit of this scene
    // would add second copies, which the managers themselves refuse.
    if (!AdManager::instance) world_.createObject("AdManager").addComponent<AdManager>();
    if (!sornaadsScript::instance) world_.createObject("sornaadsScript").addComponent<sornaadsScript>();

    eng::GameObject& cam = world_.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<eng::Camera>();
    c.clearColor = {0.05f, 0.07f, 0.12f};
    eng::Canvas& canvas = eng::Canvas::create(world_, "LoaderCanvas", 0);
    UiKit::label(canvas.gameObject(), "LoadingText", {{0, 0}, {600, 80}, {0.5f, 0.5f}}, "LOADING...", 48,
                 {1, 0.8f, 0.2f});
}

}  // namespace td
