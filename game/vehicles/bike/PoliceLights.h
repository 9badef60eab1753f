// Flashing police lights on a bike: red, dark, red, dark, blue, dark, blue,
// dark and four dark steps, `time` steps per second, with a siren that is
// muted (and given a new random clip) while the lights are off.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
class Light;
}  // namespace eng

namespace td {

class PoliceLights : public eng::ComponentT<PoliceLights> {
public:
    bool activeLight = true;                     // flashing, default true
    float time = 20;                             // steps per second, default 20
    eng::AudioSource* policeAudioSource = nullptr;  // the siren, default none
    std::vector<eng::ClipRef> policeAudioClips;  // siren sounds, default none
    std::vector<eng::Light*> RedLights;          // default none
    std::vector<eng::Light*> BlueLights;         // default none
private:
    float timer = 0;
    int lightNum = 0;

public:
    int step() const { return lightNum; }

    void awake() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    void pickClip();
    void setLights(std::vector<eng::Light*>& lights, bool on);
};

}  // namespace td
