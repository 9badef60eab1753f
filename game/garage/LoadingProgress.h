// The loading screen's progress bar: fills its Image from empty to full over
// `seconds` of game time each time its object is shown, or over
// `raceSeconds` when the garage is on its way into a race.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class Image;
}

class LoadingProgress : public eng::ComponentT<LoadingProgress> {
public:
    eng::Image* bar = nullptr;  // the filled picture; default: the Image on this object
    float seconds = 8;          // s from empty to full on the way into the menu, default 8
    float raceSeconds = 3;      // s from empty to full on the way into a race, default 3

    void onEnable() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(bar); }

private:
    float elapsed_ = 0;
};
