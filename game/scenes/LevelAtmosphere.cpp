/*
 * Copies a level's sky, sun and ambient settings into shared scene objects when enabled; nothing
 * is restored on disabling, so the level enabled last decides the look.
 */
#include "game/scenes/LevelAtmosphere.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

void LevelAtmosphere::onEnable() {
    if (raceCamera) {
        raceCamera->clearMode = eng::ClearMode::SkyGradient;
        raceCamera->skyTop = skyTop;
        raceCamera->skyBottom = skyBottom;
        raceCamera->clearColor = skyBottom;
    }
    if (sun) {
        sun->color = sunColor;
        sun->intensity = sunIntensity;
    }
    if (auto* r = world().findSystem<eng::Renderer>()) r->ambientColor = ambient;
}
