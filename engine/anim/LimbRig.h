// Applies an Animator's four limb goals (AvatarGoal: feet and hands) to the
// limbs of a rig, once per frame after the animation pass (lateUpdate, after
// every update() hook, the animators' ticks and their onAnimatorIK callbacks).
//
// Bones the animation does not key keep no trace of the last frame's goals:
// after the animation pass (and again before solving), each bone that nothing
// else turned since the rig did is put back to its pose from before the goals.
//
//   auto& rig = rider.addComponent<LimbRig>();
//   rig.animator = &animator;
//   rig.limbs[idx(AvatarGoal::LeftHand)] = {&upperArmL, &lowerArmL, &handL};
#pragma once

#include <array>

#include "engine/anim/TwoBoneIK.h"
#include "engine/scene/Component.h"
#include "engine/ui/Animator.h"

namespace eng {

class LimbRig : public ComponentT<LimbRig> {
public:
    static constexpr size_t kLimbs = static_cast<size_t>(AvatarGoal::Count);
    static size_t index(AvatarGoal g) { return static_cast<size_t>(g); }

    Animator* animator = nullptr;          // source of the goals and weights; none: the rig does nothing, default none
    std::array<LimbChain, kLimbs> limbs{};  // one chain per AvatarGoal, default empty (skipped)

    // Solves every limb whose goal has a weight (lateUpdate calls it; tests may too).
    void applyGoals();
    // Number of limbs posed by the last applyGoals().
    int limbsSolved() const { return solved_; }

    // Puts back the pose from before the last goals (bones nothing else turned
    // since). Runs first among the animator's onAnimatorIK callbacks, so
    // goal-setters see the animated pose; applyGoals() does it too.
    void restorePose();

    void awake() override;
    void lateUpdate() override { applyGoals(); }
    void remapReferences(const RefMap& map) override;

private:
    struct Saved {
        Quat before{};         // local rotation before the goals were applied
        uint64_t version = 0;  // transform version right after they were
    };
    void restore(Transform* t, Saved& s);
    void remember(Transform* t, Saved& s);

    std::array<std::array<Saved, 3>, kLimbs> saved_{};
    int solved_ = 0;
};

}  // namespace eng
