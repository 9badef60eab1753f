/*
 * Feeds one suspension wheel's contact point to the shared ring in each physics step with enough
 * sideways slip. start finds the hierarchy's root, the wheel collider and the renderer that
 * fixedUpdate reads; if there is no renderer, missing_ turns marking off for good. lastSkidmark
 * links the sections of one streak from step to step.
 */
#include "game/vehicles/WheelSkidmarks.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/vehicles/Skidmarks_Mivo.h"

void WheelSkidmarks::remapReferences(const eng::RefMap& map) {
    map.remap(skidCaller);
    map.remap(skidmarks);
    map.remap(wheel_col);
}

void WheelSkidmarks::start() {
    eng::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    skidCaller = &root->gameObject();
    wheel_col = gameObject().getComponent<eng::WheelCollider>();
    if (!skidmarks) skidmarks = world().findObjectOfType<Skidmarks_Mivo>();
    if (!skidmarks) {
        eng::Log::info("No skidmarks object found. Skidmarks will not be drawn");
        missing_ = true;
    }
}

void WheelSkidmarks::fixedUpdate() {
    if (missing_ || !skidmarks) return;
    eng::WheelHit hit;
    if (wheel_col) wheel_col->getGroundHit(hit);  // no contact leaves the zero values
    const float s = std::fabs(hit.sidewaysSlip);
    // A wheel without contact has zero slip and also lands here, which ends its streak.
    if (s <= startSlipValue) {
        lastSkidmark = -1;
        return;
    }
    eng::Vec3 v;
    if (skidCaller)
        if (auto* rb = skidCaller->getComponent<eng::RigidBody>()) v = rb->velocity();
    // At 30 m/s and a step of 0.02 s the mark is placed 1.2 m ahead of the contact.
    const eng::Vec3 point = hit.point + v * (kLeadSteps * world().time().deltaTime);
    // A slip of 0.5 gives an opacity of 0.25; from 2 upwards the ring caps it at 1.
    lastSkidmark = skidmarks->AddSkidMark(point, hit.normal, s * kSlipOpacity, lastSkidmark);
}
