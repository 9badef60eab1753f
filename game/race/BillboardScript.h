// Keeps a sign or a label turned to a camera: every frame it looks at the
// camera with world up as up, then turns a further 215 degrees about its own
// vertical axis (the signs' faces are modelled at that angle).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class BillboardScript : public eng::ComponentT<BillboardScript> {
public:
    static constexpr float kExtraTurn = 215;  // deg about the own vertical axis after facing the camera

    eng::GameObject* cameraToLookAt = nullptr;  // the camera faced; none: the scene's "MainCamera", default none

    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(cameraToLookAt); }
};
