/*
 * Runs a light pattern and a siren from the frame update: a countdown moves the pattern on, and
 * the pattern's step decides which lights burn. While activeLight is off, the update darkens both
 * sets and mutes the siren instead.
 */
#include "game/vehicles/bike/PoliceLights.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "engine/scene/World.h"
#include "game/vehicles/bike/BikeMath.h"

namespace td {

void PoliceLights::remapReferences(const eng::RefMap& map) {
    map.remap(policeAudioSource);
    map.remap(RedLights);
    map.remap(BlueLights);
}

void PoliceLights::pickClip() {
    if (!policeAudioSource || policeAudioClips.empty()) return;
    int i = world().random().range(0, static_cast<int>(policeAudioClips.size()));
    policeAudioSource->clip = policeAudioClips[static_cast<size_t>(i)];
}

void PoliceLights::setLights(std::vector<eng::Light*>& lights, bool on) {
    for (eng::Light* l : lights)
        if (l && l->enabled() != on) l->setEnabled(on);
}

void PoliceLights::awake() {
    if (policeAudioSource && !policeAudioClips.empty()) {
        pickClip();
        policeAudioSource->play();
    }
}

void PoliceLights::update() {
    if (!activeLight) {
        // The mute flag also marks that the clip has been changed, so a new one is drawn once per
        // switch-off, not every frame.
        if (policeAudioSource && !policeAudioSource->mute) {
            pickClip();
            policeAudioSource->mute = true;
        }
        setLights(RedLights, false);
        setLights(BlueLights, false);
        return;
    }
    // At `time` 20 the countdown from 1 lasts about 0.05 s. A frame advances at most one step, so
    // a low frame rate slows the pattern.
    timer = bikemath::MoveToward(timer, 0, world().time().deltaTime * time);
    if (timer == 0) {
        timer = 1;
        lightNum = lightNum >= 12 ? 1 : lightNum + 1;
    }
    if (policeAudioSource) {
        policeAudioSource->mute = false;
        if (!policeAudioSource->isPlaying() && policeAudioSource->clip) policeAudioSource->play();
    }
    switch (lightNum) {
        case 1: case 3: setLights(RedLights, true); setLights(BlueLights, false); break;
        case 5: case 7: setLights(BlueLights, true); setLights(RedLights, false); break;
        case 2: case 4: case 6: case 8: setLights(RedLights, false); setLights(BlueLights, false); break;
        // Steps 9 to 12 keep the darkness that step 8 left.
        default: break;
    }
}

}  // namespace td
