// A banner marker placed on screens in the design; it requests, shows and
// hides no banner.
#pragma once

#include "engine/scene/Component.h"

class Banneradshow : public eng::ComponentT<Banneradshow> {
public:
    void onEnable() override {}
    void onDisable() override {}
};
