/*
 * Fills the first scene with the game loader, the scene's own loader, the run-wide service objects
 * and a camera with a text label. The service objects outlive the scene, so they are created only
 * where none is found, while everything else is made anew on each build. Identifiers are copied
 * from the deployment settings straight after a manager is added.
 */
#include "game/scenes/LoaderSceneBuilder.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/services/AnalyticsScript.h"
#include "game/services/GDPRScript.h"
#include "game/scenes/UiKit.h"
#include "game/state/GameLoader.h"
#include "game/state/LoaderScene.h"

namespace td {

void LoaderSceneBuilder::build() {
    world_.createObject("GameLoader").addComponent<GameLoader>();
    world_.createObject("LoaderScene").addComponent<LoaderScene>();
    buildAdManagers();

    eng::GameObject& cam = world_.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<eng::Camera>();
    c.clearColor = {0.05f, 0.07f, 0.12f};
    eng::Canvas& canvas = eng::Canvas::create(world_, "LoaderCanvas", 0);
    UiKit::label(canvas.gameObject(), "LoadingText", {{0, 0}, {600, 80}, {0.5f, 0.5f}}, "LOADING...", 48,
                 {1, 0.8f, 0.2f});
}

// The ad managers live for the whole run; a later visit of this scene makes
// no second copies. Their identifiers are the deployment's.
void LoaderSceneBuilder::buildAdManagers() {
    const td::DeploymentSettings& d = content_.deployment;
    // Either a registered instance or one found in the world is enough to skip creation, so the
    // existing manager also keeps the identifiers it was given first.
    if (!AdManager::instance && !world_.findObjectOfType<AdManager>(true)) {
        auto& a = world_.createObject("AdManager").addComponent<AdManager>();
        a._banneradUnitId = d.adNetworkA.bannerUnitId;
        a.Interstitialunitid = d.adNetworkA.interstitialUnitId;
        a._rewardedadUnitId = d.adNetworkA.rewardedUnitId;
        a.InterstitialLoadingunitid = d.adNetworkA.interstitialLoadingUnitId;
        a._appopenadUnitId = d.adNetworkA.appOpenUnitId;
        a.testDeviceId = d.adNetworkA.testDeviceId;
    }
    if (!sornaadsScript::instance && !world_.findObjectOfType<sornaadsScript>(true))
        world_.createObject("sornaadsScript").addComponent<sornaadsScript>().GAME_ID = d.adNetworkB.gameId;
    // The consent flow and the analytics start-up live for the whole run too.
    if (!GDPRScript::gdpr && !world_.findObjectOfType<GDPRScript>(true))
        world_.createObject("GDPRScript").addComponent<GDPRScript>();
    // There is no static pointer to consult here, so the search of the world alone prevents a
    // duplicate.
    if (!world_.findObjectOfType<AnalyticsScript>(true))
        world_.createObject("AnalyticsScript").addComponent<AnalyticsScript>();
}

}  // namespace td
