#include "engine/anim/TwoBoneIK.h"

#include <cmath>

#include "engine/anim/Rotations.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

constexpr float kEps = 1e-4f;  // m, shortest bone and smallest reach the solver works with

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float angleOf(const Vec3& u, const Vec3& v) {
    return std::acos(std::clamp(dot(u.normalized(), v.normalized()), -1.0f, 1.0f));
}

}  // namespace

bool solveTwoBone(const LimbChain& chain, const LimbGoal& goal) {
    if (!chain.valid() || !finite(goal.position) || !finite(goal.rotation)) return false;
    const float pw = clamp01(goal.positionWeight), rw = clamp01(goal.rotationWeight);
    if (pw > 0) {
        Vec3 a = chain.upper->position(), b = chain.lower->position(), c = chain.end->position();
        const float lab = distance(a, b), lbc = distance(b, c);
        if (lab < kEps || lbc < kEps) return false;
        Vec3 t = lerp(c, goal.position, pw);
        float lat = std::clamp(distance(a, t), std::fabs(lab - lbc) + kEps, lab + lbc - kEps);
        // 1. Bend the middle joint until hip-to-ankle has the length of hip-to-goal.
        float now = angleOf(a - b, c - b);
        float want = std::acos(std::clamp((lab * lab + lbc * lbc - lat * lat) / (2 * lab * lbc), -1.0f, 1.0f));
        Vec3 axis = cross(a - b, c - b);
        if (axis.sqrLength() < 1e-10f) axis = -chain.lower->right();  // straight: bend about the hinge
        chain.lower->setRotation(Quat::axisAngle(axis.normalized(), (want - now) * kRad2Deg) * chain.lower->rotation());
        // 2. Aim the whole limb from the hip at the goal.
        c = chain.end->position();
        chain.upper->setRotation(fromToRotation(c - a, t - a) * chain.upper->rotation());
    }
    if (rw > 0) chain.end->setRotation(slerp(chain.end->rotation(), goal.rotation, rw));
    return true;
}

}  // namespace eng
