// The rider: crashes from the sensor ray, the ragdoll, the rest time and
// getting back on; the animation values it feeds.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Humanoid.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Animator.h"
#include "tests/game/vehicles/BikeFixture.h"

namespace {

// A box just ahead of the bike's sensor ray.
eng::GameObject& obstacle(BikeFixture& f, eng::GameObject* parent = nullptr) {
    // The box is 0.2 m deep, so its near face is 0.6 m ahead of the sensor. The position is read
    // now and doesn't follow the bike, so place the box just before the frame that should meet it.
    eng::Vec3 at = f.bike.rider->eventPoint->transform().position() + eng::Vec3{0, 0, 0.7f};
    eng::GameObject& o = parent ? parent->createChild("Part") : f.world.createObject("Crate");
    // This sets a world position after any parenting, so the box lands in the same spot whether it
    // is a loose crate or a part of the bike.
    o.transform().setPosition(at);
    o.addComponent<eng::BoxCollider>().setSize({2, 0.4f, 0.2f});
    return o;
}

// Holds the bike at `speed` straight ahead for a few frames.
void cruise(BikeFixture& f, float speed, int frames) {
    for (int i = 0; i < frames; ++i) {
        // The velocity is set again before each step, so drag and tyre forces can't build up a
        // loss of speed. The fixture divides by 2.7 to get metres a second: 60 becomes about 22.2.
        f.push(speed);
        f.step();
    }
}

TEST(BikeRider, SensorRayCrashesOnlyAboveFiftyAndNeverOnTheBikeItself) {
    struct Case {
        float speed;
        bool ownPart;
        bool crash;
    };
    // The limit is strict: 50 exactly still rides on and 52 crashes. The last case is fast enough
    // to crash, but its box is a child of the bike and must be ignored.
    for (const Case& c : {Case{50, false, false}, Case{40, false, false}, Case{52, false, true}, Case{60, true, false}}) {
        BikeFixture f;
        f.begin();
        // Without gravity the bike doesn't sink on its suspension, so the sensor stays level with
        // the box.
        f.body().setUseGravity(false);
        obstacle(f, c.ownPart ? f.bike.root : nullptr);
        f.world.flushPending();
        cruise(f, c.speed, 1);
        EXPECT_EQ(f.ctl().crash, c.crash) << c.speed;
        EXPECT_EQ(f.bike.rider->fallen(), c.crash) << c.speed;
    }
}

TEST(BikeRider, SlowFramesDoNotLetAFastBikeSlipPastTheSensor) {
    BikeFixture f;
    f.begin();
    f.body().setUseGravity(false);
    eng::Vec3 at = f.bike.rider->eventPoint->transform().position() + eng::Vec3{0, 0, 2.5f};
    eng::GameObject& wall = f.world.createObject("Wall", at);
    wall.addComponent<eng::BoxCollider>().setSize({4, 2, 0.5f});
    f.world.flushPending();
    // The wall's far face is 2.75 m ahead and this frame covers about 2.96 m, so the bike could
    // clear the whole wall in one step. The sensor has to look as far as the bike travels in the
    // frame.
    f.push(80);       // 30 m/s: 3 m in a frame of 0.1 s
    f.world.step(0.1f);
    EXPECT_TRUE(f.ctl().crash);
}

TEST(BikeRider, FallenForRestTimeThenSeatedWithTheBikeUpright) {
    BikeFixture f;
    f.begin();
    eng::GameObject& rider = f.bike.rig->gameObject();
    // Kept from before the crash, since the rider must return to exactly this seat.
    eng::Vec3 seat = rider.transform().localPosition();
    obstacle(f);
    f.world.flushPending();
    cruise(f, 60, 1);
    ASSERT_TRUE(f.ctl().crash);
    // A fallen rider is detached from the bike, and the animator is off so that it can't pose
    // bones that physics now moves.
    EXPECT_EQ(rider.transform().parent(), nullptr);
    EXPECT_FALSE(f.bike.rider->riderAnimator()->enabled());
    // The bike lies where it fell, free to roll.
    f.body().setRotation(eng::Quat::euler(10, 40, 80));
    const float rest = f.bike.rider->RestTime;
    // The two runs end 0.2 s before and 0.2 s after the rest time, so getting up too early or too
    // late both fail.
    f.runSeconds(rest - 0.2);
    EXPECT_TRUE(f.ctl().crash);
    EXPECT_TRUE(f.bike.rider->fallen());
    f.runSeconds(0.4);
    EXPECT_FALSE(f.ctl().crash);
    EXPECT_EQ(rider.transform().parent(), &f.ctl().bikeSetting.MainBody->transform());
    EXPECT_EQ(rider.transform().localPosition(), seat);
    EXPECT_TRUE(f.bike.rider->riderAnimator()->enabled());
    eng::Vec3 up = f.bike.root->transform().up();
    EXPECT_GT(up.y, 0.95f);
    // Checked again a second later, because being set upright once isn't enough: the bike has to
    // stay within about 18 degrees of vertical.
    f.runSeconds(1);
    EXPECT_GT(f.bike.root->transform().up().y, 0.95f);
}

TEST(BikeRider, DisableRagdollTrueMakesEveryBodyPhysicalAndEveryColliderEnabled) {
    BikeFixture f;
    f.begin();
    std::vector<eng::RigidBody*> bodies;
    std::vector<eng::Collider*> colliders;
    eng::GameObject& rider = f.bike.rig->gameObject();
    rider.getComponentsInChildren(bodies, true);
    rider.getComponentsInChildren(colliders, true);
    ASSERT_EQ(bodies.size(), 11u);
    for (auto* b : bodies) EXPECT_TRUE(b->isKinematic());  // riding
    for (auto* c : colliders) EXPECT_FALSE(c->enabled());
    std::vector<eng::Vec3> before;
    for (auto* b : bodies) before.push_back(b->transform().position());
    // Despite the name, true lets the ragdoll go: bodies become dynamic and colliders come on.
    // false returns them to the riding state. The switch itself must not move any bone.
    f.bike.rider->DisableRagdoll(true);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_FALSE(bodies[i]->isKinematic());
        EXPECT_EQ(bodies[i]->transform().position(), before[i]);
    }
    for (auto* c : colliders) EXPECT_TRUE(c->enabled());
    f.bike.rider->DisableRagdoll(false);
    for (auto* b : bodies) EXPECT_TRUE(b->isKinematic());
    for (auto* c : colliders) EXPECT_FALSE(c->enabled());
}

TEST(BikeRider, FeedsSpeedLeanAndAnInAirFlagWithAGraceTime) {
    BikeFixture f;
    f.begin();
    eng::Animator& a = *f.bike.rider->riderAnimator();
    f.hold(eng::Key::Up);
    f.hold(eng::Key::Right);
    f.body().setUseGravity(false);
    cruise(f, 60, 20);
    EXPECT_NEAR(a.getFloat("speed"), 60, 2);
    EXPECT_GT(a.getFloat("right"), 0.5f);  // follows the steering above 50 on the ground
    EXPECT_TRUE(a.getBool("grounded"));
    // Lift the bike off the ground: airborne only after 0.2 s.
    f.body().setPosition(f.body().position() + eng::Vec3{0, 3, 0});
    // Nine frames are 0.15 s, still within the grace time; six more make 0.25 s, which is past it.
    cruise(f, 60, 9);
    EXPECT_TRUE(a.getBool("grounded"));
    cruise(f, 60, 6);
    EXPECT_FALSE(a.getBool("grounded"));
    // The right key is still held, so the lean can only fall to 0 because the bike is in the air.
    f.runSeconds(0.1);  // the lean returns to 0 in the air within 0.1 s per unit
    EXPECT_NEAR(a.getFloat("right"), 0, 1e-4f);
}

TEST(BikeRider, LimbGoalsPinHandsAndFeetToTheBike) {
    BikeFixture f;
    f.begin();
    f.body().setUseGravity(false);
    // 40 is below the crash speed, so the rider stays seated while the limbs settle for half a
    // second.
    cruise(f, 40, 30);
    const td::IKPointsClass& p = f.bike.rider->IKPoints;
    auto end = [&](eng::AvatarGoal g) { return f.bike.rig->chain(g).end->position(); };
    EXPECT_LT(eng::distance(end(eng::AvatarGoal::LeftHand), p.leftHand->transform().position()), 0.02f);
    EXPECT_LT(eng::distance(end(eng::AvatarGoal::RightHand), p.rightHand->transform().position()), 0.02f);
    EXPECT_LT(eng::distance(end(eng::AvatarGoal::RightFoot), p.rightFoot->transform().position()), 0.02f);
    EXPECT_LT(eng::distance(end(eng::AvatarGoal::LeftFoot), p.leftFoot->transform().position()), 0.02f);
    eng::Animator& a = *f.bike.rider->riderAnimator();
    EXPECT_FLOAT_EQ(a.ikPositionWeight(eng::AvatarGoal::LeftFoot), 1);
    f.bike.rider->ikActive = false;
    // The weights are set anew in each frame, so one step is enough for the limbs to be released.
    f.step();
    EXPECT_FLOAT_EQ(a.ikPositionWeight(eng::AvatarGoal::RightHand), 0);
}

}  // namespace
