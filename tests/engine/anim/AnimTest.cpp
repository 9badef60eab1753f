// Limb goals and the articulated figure: the two-bone solver reaches what
// it can, the rig leaves no trace of old goals, and the figure switches
// between animated and ragdoll without moving.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Humanoid.h"
#include "engine/anim/LimbRig.h"
#include "engine/anim/Rotations.h"
#include "engine/app/HeadlessWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace {

using eng::Vec3;

// The tolerance holds for each axis on its own, not for the distance between the points. The
// checks are non-fatal, so a loop over many points reports each one that is off.
void expectNear(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A leg of two 0.5 m bones hanging down from (0, 1, 0).
struct Leg {
    // Members are initialised in the order they are declared: the world must come first because
    // the joints are created in it, and the chain last because it takes the address of each
    // joint's transform. The foot starts at the origin: 1 - 0.5 - 0.5 = 0.
    eng::HeadlessWorld h;
    eng::GameObject& hip = h.world.createObject("Hip", {0, 1, 0});
    eng::GameObject& knee = hip.createChild("Knee", {0, -0.5f, 0});
    eng::GameObject& foot = knee.createChild("Foot", {0, -0.5f, 0});
    eng::LimbChain chain{&hip.transform(), &knee.transform(), &foot.transform()};
};

TEST(TwoBoneIK, ReachesGoalsInReachAndStretchesTowardsOthers) {
    struct Case {
        Vec3 goal;
        Vec3 expected;
    };
    // The leg reaches 1 m from the hip at y 1. The first goal is about 0.76 m away, the second
    // 0.57 m and the third 0.9 m, so the foot must land on them. The last is 3 m straight down, so
    // the foot stops at full stretch, 1 m below the hip at y 0.
    const Case cases[] = {
        {{0, 0.3f, 0.3f}, {0, 0.3f, 0.3f}},   // bent knee
        {{0.4f, 0.6f, 0.1f}, {0.4f, 0.6f, 0.1f}},
        {{0, 1, -0.9f}, {0, 1, -0.9f}},       // sideways to the back
        {{0, -2, 0}, {0, 0, 0}},             // out of reach: straight towards it
    };
    for (const Case& c : cases) {
        // A new leg for each case keeps the pose solved for one goal from becoming the start of
        // the next.
        Leg leg;
        // A slightly bent start so the bend plane is known.
        leg.knee.transform().setLocalEulerAngles({10, 0, 0});
        // The last two numbers of a goal are the position weight and the rotation weight: here the
        // position counts fully and the rotation not at all.
        ASSERT_TRUE(eng::solveTwoBone(leg.chain, {c.goal, {}, 1, 0}));
        expectNear(leg.foot.transform().position(), c.expected, 2e-3f);
        // The solver may only turn the bones. A foot on its goal would prove little if the thigh
        // had been stretched to get it there.
        EXPECT_NEAR(eng::distance(leg.hip.transform().position(), leg.knee.transform().position()), 0.5f, 1e-4f);
    }
}

TEST(TwoBoneIK, WeightsBlendPositionAndRotation) {
    Leg leg;
    leg.knee.transform().setLocalEulerAngles({10, 0, 0});
    Vec3 start = leg.foot.transform().position();
    eng::Quat turned = eng::Quat::euler(0, 90, 0);
    // With position weight 0 and rotation weight 1 the foot must take the new rotation and yet
    // stay where it was, although the goal position is elsewhere.
    ASSERT_TRUE(eng::solveTwoBone(leg.chain, {{0, 0.4f, 0.4f}, turned, 0, 1}));
    expectNear(leg.foot.transform().position(), start, 1e-4f);
    EXPECT_LT(eng::angleBetween(leg.foot.transform().rotation(), turned), 0.5f);

    Leg half;
    half.knee.transform().setLocalEulerAngles({10, 0, 0});
    // The start has to be read before solving, which moves the foot. The 10 degree bend puts it at
    // about y 0.008, so half weight towards y 0.5 should end near y 0.254, halfway along the
    // straight line.
    Vec3 s = half.foot.transform().position(), goal{0, 0.5f, 0.4f};
    ASSERT_TRUE(eng::solveTwoBone(half.chain, {goal, {}, 0.5f, 0}));
    expectNear(half.foot.transform().position(), eng::lerp(s, goal, 0.5f), 2e-3f);
}

TEST(TwoBoneIK, RefusesBrokenInput) {
    Leg leg;
    EXPECT_FALSE(eng::solveTwoBone(leg.chain, {{NAN, 0, 0}, {}, 1, 1}));
    EXPECT_FALSE(eng::solveTwoBone({&leg.hip.transform(), nullptr, &leg.foot.transform()}, {{}, {}, 1, 1}));
    // This puts the knee on the hip, so the upper bone has no length and no direction to turn.
    leg.knee.transform().setLocalPosition({});
    EXPECT_FALSE(eng::solveTwoBone(leg.chain, {{0, 0.5f, 0.2f}, {}, 1, 0}));
}

TEST(LimbRig, AppliesGoalsAfterTheAnimationAndKeepsNoTraceOfOldOnes) {
    Leg leg;
    leg.knee.transform().setLocalEulerAngles({10, 0, 0});
    auto& anim = leg.hip.addComponent<eng::Animator>();
    anim.addState("Ride", 1, true);
    auto& rig = leg.hip.addComponent<eng::LimbRig>();
    rig.animator = &anim;
    rig.limbs[eng::LimbRig::index(eng::AvatarGoal::LeftFoot)] = leg.chain;
    Vec3 rest = leg.foot.transform().position();
    // The callback sets the same goal each time it is called and takes the weight from the
    // parameter "w", so the test can grip and let go from outside by changing that one number.
    anim.onAnimatorIK.push_back([](eng::Animator& a) {
        a.setIKPosition(eng::AvatarGoal::LeftFoot, {0, 0.4f, 0.4f});
        a.setIKPositionWeight(eng::AvatarGoal::LeftFoot, a.getFloat("w"));
    });
    anim.setFloat("w", 1);
    leg.h.run(3);
    EXPECT_EQ(rig.limbsSolved(), 1);
    expectNear(leg.foot.transform().position(), {0, 0.4f, 0.4f}, 2e-3f);
    anim.setFloat("w", 0);  // goal let go: the leg hangs as before
    leg.h.run(1);
    EXPECT_EQ(rig.limbsSolved(), 0);
    expectNear(leg.foot.transform().position(), rest, 1e-4f);
    // The weight goes back to 1 so that only the disabled animator can explain a leg that stays at
    // rest.
    anim.setFloat("w", 1);
    anim.setEnabled(false);  // no animation, no goals
    leg.h.run(1);
    expectNear(leg.foot.transform().position(), rest, 1e-4f);
}

struct Figure {
    eng::HeadlessWorld h;
    eng::GameObject& stand = h.world.createObject("Stand", {0, 1.2f, 0});
    eng::HumanoidRig& rig = eng::HumanoidBuilder::build(stand, "Rider", {}, {}, 0);
    Figure() {
        // A box 1 m high centred at y -0.5 has its top at y 0, the level from which the height
        // limits of the falling test are measured.
        eng::GameObject& g = h.world.createObject("Ground", {0, -0.5f, 0});
        g.addComponent<eng::BoxCollider>().setSize({20, 1, 20});
    }
    // Positions come in the order of the rig's bones, so two snapshots can be compared index by
    // index.
    std::vector<Vec3> positions() const {
        std::vector<Vec3> p;
        for (eng::Transform* t : rig.bones) p.push_back(t->position());
        return p;
    }
};

TEST(Humanoid, SwitchesBetweenAnimatedAndRagdollWhereItStands) {
    Figure f;
    f.rig.setPhysical(false);
    f.h.run(5);
    std::vector<Vec3> before = f.positions();
    EXPECT_EQ(f.rig.bone(eng::HumanBone::Hips)->position(), Vec3(0, 1.2f, 0));  // kinematic: held in place
    f.rig.setPhysical(true);
    std::vector<eng::RigidBody*> bodies;
    std::vector<eng::Collider*> colliders;
    f.rig.gameObject().getComponentsInChildren(bodies, true);
    f.rig.gameObject().getComponentsInChildren(colliders, true);
    EXPECT_EQ(bodies.size(), 11u);
    for (auto* b : bodies) EXPECT_FALSE(b->isKinematic());
    for (auto* c : colliders) EXPECT_TRUE(c->enabled());
    // The world is not run between the two snapshots, so a bone that is off has been moved by the
    // switch itself and not by falling.
    f.h.world.flushPending();
    std::vector<Vec3> after = f.positions();
    for (size_t i = 0; i < before.size(); ++i) expectNear(after[i], before[i], 1e-4f);
}

TEST(Humanoid, RagdollFallsInOnePieceAndComesBackToItsRestPose) {
    Figure f;
    f.h.run(150);  // physical from the start: it collapses on the ground
    // The default shape supplies the expected bone lengths, so it has to agree with the one the
    // figure was built with.
    const eng::HumanoidShape shape;
    auto gap = [&](eng::HumanBone a, eng::HumanBone b) {
        return eng::distance(f.rig.bone(a)->position(), f.rig.bone(b)->position());
    };
    EXPECT_LT(f.rig.bone(eng::HumanBone::Head)->position().y, 0.8f);
    EXPECT_GT(f.rig.bone(eng::HumanBone::Hips)->position().y, -0.05f);
    EXPECT_NEAR(gap(eng::HumanBone::UpperLegL, eng::HumanBone::LowerLegL), shape.upperLeg, 0.03f);
    EXPECT_NEAR(gap(eng::HumanBone::UpperArmR, eng::HumanBone::LowerArmR), shape.upperArm, 0.03f);
    // A NaN or an infinity on one axis makes the sum non-finite too, so one check covers all
    // three.
    for (const Vec3& p : f.positions()) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    f.rig.setPhysical(false);
    f.rig.restoreRestPose();
    // Comparing the distance alone makes the result independent of where the fallen hips lie and
    // how they are turned.
    EXPECT_NEAR(gap(eng::HumanBone::Hips, eng::HumanBone::FootL),
                (eng::Vec3{0.15f, -0.04f - shape.upperLeg - shape.lowerLeg, 0}).length(), 1e-3f);
}

TEST(Rotations, SlerpTakesTheShortWayAndFromToTurnsDirections) {
    // The two headings are 20 degrees apart across 180 and 340 degrees the other way round. The
    // short way has its middle at 180, the long way at 0.
    eng::Quat a = eng::Quat::euler(0, 170, 0), b = eng::Quat::euler(0, -170, 0);
    eng::Quat mid = eng::slerp(a, b, 0.5f);
    EXPECT_NEAR(eng::angleBetween(mid, eng::Quat::euler(0, 180, 0)), 0, 0.1f);
    // The second direction is exactly opposite to the start, where the cross product is zero and
    // gives no axis to turn about. The third is not of unit length, hence the comparison with the
    // normalized vector.
    for (Vec3 to : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{0.3f, -0.7f, 0.2f}}) {
        eng::Quat q = eng::fromToRotation({0, 0, 1}, to);
        expectNear(q * Vec3{0, 0, 1}, to.normalized(), 1e-4f);
    }
}

}  // namespace
