// The loading screen's progress bar: fills its Image from empty to full over
// `seconds` of game time each time its object is shown.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class Image;
}

class LoadingProgress : public eng::ComponentT<LoadingProgress> {
public:
    eng::Image* bar = nullptr;  // the filled picture; default: the Image on this object
    float seconds = 8;          // s from empty to full, default 8

    void onEnable() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(bar); }

private:
    float elapsed_ = 0;
};
