// Draws the garage's truck pictures a little at a time: every frame while it
// is enabled it asks for one more picture, until there is none left.
#pragma once

#include <functional>

#include "engine/scene/Component.h"

class TruckPictureStudio : public eng::ComponentT<TruckPictureStudio> {
public:
    std::function<bool()> drawNext;  // draws one picture; false once nothing is left, default none
    int perFrame = 1;                // pictures drawn per frame, default 1

    void update() override {
        for (int i = 0; i < perFrame; ++i)
            if (!drawNext || !drawNext()) {
                drawNext = nullptr;
                setEnabled(false);
                return;
            }
    }
};
