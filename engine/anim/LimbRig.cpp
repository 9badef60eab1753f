/*
 * Keeps limb goals from piling up from frame to frame. applyGoals() puts back the rotations saved
 * last time, reads the animator's goals, solves each weighted limb and saves its rotations from
 * before together with the transform versions from after. restorePose() uses those versions to
 * tell whether a bone was turned since.
 */
#include "engine/anim/LimbRig.h"

#include "engine/scene/Transform.h"

namespace eng {

void LimbRig::remapReferences(const RefMap& map) {
    map.remap(animator);
    for (LimbChain& c : limbs) {
        map.remap(c.upper);
        map.remap(c.lower);
        map.remap(c.end);
    }
}

// Version 0 marks an empty slot, so a second call before the next solve changes nothing.
void LimbRig::restore(Transform* t, Saved& s) {
    if (s.version != 0 && t->version() == s.version) t->setLocalRotation(s.before);
    s.version = 0;
}

void LimbRig::remember(Transform* t, Saved& s) { s.version = t->version(); }

void LimbRig::awake() {
    if (animator) animator->onAnimatorIK.insert(animator->onAnimatorIK.begin(), [this](Animator&) { restorePose(); });
}

void LimbRig::restorePose() {
    for (size_t i = 0; i < kLimbs; ++i) {
        LimbChain& c = limbs[i];
        if (!c.valid()) continue;
        restore(c.upper, saved_[i][0]);
        restore(c.lower, saved_[i][1]);
        restore(c.end, saved_[i][2]);
    }
}

void LimbRig::applyGoals() {
    solved_ = 0;
    if (!animator || !animator->isActiveAndEnabled()) return;
    restorePose();
    for (size_t i = 0; i < kLimbs; ++i) {
        LimbChain& c = limbs[i];
        if (!c.valid()) continue;
        Transform* bones[3] = {c.upper, c.lower, c.end};
        AvatarGoal g = static_cast<AvatarGoal>(i);
        LimbGoal goal{animator->ikPosition(g), animator->ikRotation(g), animator->ikPositionWeight(g),
                      animator->ikRotationWeight(g)};
        if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
        Quat before[3] = {c.upper->localRotation(), c.lower->localRotation(), c.end->localRotation()};
        // A refused limb has not been turned, as solveTwoBone() returns false before its first
        // rotation, so nothing needs saving.
        if (!solveTwoBone(c, goal)) continue;
        ++solved_;
        for (int k = 0; k < 3; ++k) {
            saved_[i][k].before = before[k];
            remember(bones[k], saved_[i][k]);
        }
    }
}

}  // namespace eng
