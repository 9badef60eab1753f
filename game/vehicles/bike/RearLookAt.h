// Turns an object (a mirror or rear-view camera) towards a target every frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace td {

class RearLookAt : public eng::ComponentT<RearLookAt> {
public:
    eng::GameObject* target = nullptr;  // looked at, default none
    eng::Vec3 position{};               // m, offset added to the look direction, default (0, 0, 0)

    void update() override {
        if (!target) return;
        eng::Vec3 d = transform().localPosition() - target->transform().localPosition() + position;
        if (d.sqrLength() > 1e-12f) transform().setLocalRotation(eng::Quat::lookRotation(d, eng::Vec3::up()));
    }
    void remapReferences(const eng::RefMap& map) override { map.remap(target); }
};

}  // namespace td
