// The coin counter: every frame its own text label shows the stored
// "TotalCash" in plain decimal digits (0 when absent).
#pragma once

#include "engine/scene/Component.h"

class TotalCashScript : public eng::ComponentT<TotalCashScript> {
public:
    void update() override;
};
