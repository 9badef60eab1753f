// Two-bone limb goals: turns the upper and lower bone of an arm or a leg so
// that its end (hand, foot) reaches a goal point, and turns the end towards a
// goal rotation. The limb bends in the plane it bends in now; a straight limb
// bends about the lower bone's own x axis (a knee or elbow hinge).
#pragma once

#include "engine/core/Math.h"

namespace eng {

class Transform;

struct LimbChain {
    Transform* upper = nullptr;  // thigh / upper arm (its origin is the hip / shoulder)
    Transform* lower = nullptr;  // shin / forearm (its origin is the knee / elbow)
    Transform* end = nullptr;    // foot / hand (its origin is the ankle / wrist)
    bool valid() const { return upper && lower && end; }
};

struct LimbGoal {
    Vec3 position{};              // world
    Quat rotation{};              // world
    float positionWeight = 0;     // 0 keeps the pose, 1 reaches the goal (a goal out of reach: as far as the limb goes)
    float rotationWeight = 0;     // 0 keeps the end's rotation, 1 takes the goal's
};

// Poses the chain towards the goal. Does nothing for an invalid chain, a
// zero-length bone or a non-finite goal (returns false then).
bool solveTwoBone(const LimbChain& chain, const LimbGoal& goal);

}  // namespace eng
