// A component that counts the contact hooks it receives and remembers the last ones.
#pragma once

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Component.h"

// Counts the contact hooks its object receives and keeps copies of some collision data, so a test
// can step the world and then check what arrived. The counters only grow, so a test compares
// totals or takes differences. Collider pointers are not owned and may outlive what they point to.
struct ContactRecorder : eng::ComponentT<ContactRecorder> {
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    eng::Collider* lastTriggerOther = nullptr;
    eng::Collision firstEnter{};
    eng::Collision lastEnter{};
    eng::Collision lastStay{};
    std::function<void(eng::Collider&)> onStay;  // optional action in onTriggerStay

    void onTriggerEnter(eng::Collider& c) override {
        ++triggerEnter;
        lastTriggerOther = &c;
    }
    void onTriggerStay(eng::Collider& c) override {
        ++triggerStay;
        if (onStay) onStay(c);
    }
    void onTriggerExit(eng::Collider& c) override {
        ++triggerExit;
        lastTriggerOther = &c;
    }
    void onCollisionEnter(const eng::Collision& c) override {
        // The first collision is kept apart because later ones overwrite lastEnter, and the
        // landing speed would be lost.
        if (++collisionEnter == 1) firstEnter = c;
        lastEnter = c;
    }
    void onCollisionStay(const eng::Collision& c) override {
        ++collisionStay;
        lastStay = c;
    }
    void onCollisionExit(const eng::Collision&) override { ++collisionExit; }
};
