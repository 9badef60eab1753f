// Hinges (motor, spring, limits, world anchoring) and configurable joints.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/HingeJoint.h"

using namespace eng;

namespace {

// A wheel (cylinder along x) on a hinge about x; connected to `to` or the world.
struct Wheel {
    // Both pointers refer to components owned by the world and are valid only until the wheel's
    // object is destroyed.
    RigidBody* body;
    HingeJoint* hinge;
};

// Angular drag is set to zero so that motor and inertia alone decide the spin. A null `to` anchors
// the hinge to the world.
Wheel makeWheel(World& w, const Vec3& pos, RigidBody* to, float mass = 20, float radius = 0.5f) {
    GameObject& o = w.createObject("Wheel", pos);
    auto& cyl = o.addComponent<CylinderCollider>();
    cyl.setDirection(0);
    cyl.setRadius(radius);
    cyl.setHeight(0.3f);
    auto& rb = o.addComponent<RigidBody>();
    rb.setMass(mass);
    rb.setAngularDrag(0);
    auto& h = o.addComponent<HingeJoint>();
    h.setAxis({1, 0, 0});
    h.setConnectedBody(to);
    return {&rb, &h};
}

}  // namespace

// Shares one suspension set-up between the two drive tests, so they differ only in the drive they
// pass.
class JointTest : public PhysicsFixture {
protected:
    // A 100 kg hub hanging from the world on a vertical suspension slide with
    // the given drive; every other axis locked.
    ConfigurableJoint& suspendedHub(const JointDrive& drive) {
        GameObject& hub = world.createObject("Hub", {0, 3, 0});
        hub.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 0.4f});
        hub.addComponent<RigidBody>().setMass(100);
        auto& j = hub.addComponent<ConfigurableJoint>();
        using M = ConfigurableJointMotion;
        j.setXMotion(M::Locked);
        // Limited leaves y movable within the linear limit of 0.3 m either way, while the drive
        // pulls it back towards the start.
        j.setYMotion(M::Limited);
        j.setZMotion(M::Locked);
        j.setAngularXMotion(M::Locked);
        j.setAngularYMotion(M::Locked);
        j.setAngularZMotion(M::Locked);
        j.setLinearLimit(0.3f);
        j.setYDrive(drive);
        return j;
    }
};

TEST_F(JointTest, WorldHingeHoldsTheBodyAgainstGravity) {
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr);
    // Two seconds of free fall would be almost 20 m, so a hinge that failed to hold could not
    // pass.
    steps(100);
    EXPECT_NEAR(wh.body->position().y, 5, 0.01f);
    EXPECT_NEAR(wh.body->position().x, 0, 0.01f);
}

TEST_F(JointTest, MotorWithoutLoadReachesItsTargetSpeedTurningTheRightWay) {
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr);
    wh.hinge->setUseMotor(true);
    wh.hinge->setMotor({360, 100, false});
    steps(100);
    EXPECT_NEAR(wh.hinge->velocity(), 360, 5);
    // The hinge reports degrees per second and the body radians per second: 360 becomes about
    // 6.28. Checking both catches a wrong unit as well as a wrong sign.
    EXPECT_NEAR(wh.body->angularVelocity().x, 360 * kDeg2Rad, 0.1f);  // right-handed about +x
    wh.hinge->setMotor({-720, 100, false});
    steps(100);
    EXPECT_NEAR(wh.hinge->velocity(), -720, 10);
}

TEST_F(JointTest, MotorForceIsATorqueLimit) {
    // Inertia of a 20 kg, 0.5 m disc about its axis: 2.5 kg m^2 (Bullet's cylinder: a bit more).
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr);
    wh.hinge->setUseMotor(true);
    // The target is far out of reach, so the motor pushes with its full torque throughout and the
    // speed grows evenly, to about 10 / 2.5 * 0.2 = 0.8 rad/s.
    wh.hinge->setMotor({100000, 10, false});
    steps(10);  // 0.2 s at 10 N*m
    float inertia = wh.body->inertiaTensor().x;
    EXPECT_NEAR(wh.body->angularVelocity().x, 10 / inertia * 0.2f, 0.05f);
}

TEST_F(JointTest, FreeSpinMotorDoesNotBrake) {
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr);
    wh.hinge->setUseMotor(true);
    wh.hinge->setMotor({90, 100, true});
    steps(1);
    // The target of 90 degrees per second is about 1.57 rad/s. A motor without free spin would
    // pull the wheel down towards it from 6.
    wh.body->setAngularVelocity({6, 0, 0});  // far above 90 deg/s
    steps(10);
    EXPECT_NEAR(wh.body->angularVelocity().x, 6, 0.05f);
}

struct SpringCase {
    float target;  // deg
};
// The parameter is the spring's target angle in degrees.
class HingeSpringTest : public PhysicsFixture, public ::testing::WithParamInterface<float> {};

TEST_P(HingeSpringTest, SpringSettlesAtTheTargetAngle) {
    physics->setGravity({0, 0, 0});
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr, 5);
    wh.hinge->setUseSpring(true);
    wh.hinge->setSpring({500, 30, GetParam()});
    // Five seconds let the damper take out the swing, so both the angle and the remaining speed
    // can be checked.
    steps(250);
    EXPECT_NEAR(wh.hinge->angle(), GetParam(), 1.0f);
    EXPECT_NEAR(wh.hinge->velocity(), 0, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Targets, HingeSpringTest, ::testing::Values(30.0f, -45.0f, 0.0f));

TEST_F(JointTest, LimitsStopTheHinge) {
    physics->setGravity({0, 0, 0});
    Wheel wh = makeWheel(world, {0, 5, 0}, nullptr);
    wh.hinge->setUseLimits(true);
    wh.hinge->setLimits({-10, 20, 0});
    wh.hinge->setUseMotor(true);
    wh.hinge->setMotor({200, 50, false});
    // Without the limit the motor would turn the wheel about 400 degrees in this time, so an angle
    // near 20 means the limit wins over the motor.
    steps(100);
    EXPECT_NEAR(wh.hinge->angle(), 20, 1.5f);
}

TEST_F(JointTest, FreezingRotationAboutXStopsAMotorisedWheel) {
    RigidBody& chassis = box({0, 5, 0}, {2, 0.5f, 3}, 200);
    chassis.setIsKinematic(true);
    Wheel wh = makeWheel(world, {1.3f, 5, 1}, &chassis);
    wh.hinge->setUseMotor(true);
    wh.hinge->setMotor({500, 200, false});
    steps(30);
    ASSERT_GT(wh.body->angularVelocity().x, 5);
    // The freeze must beat a motor that is still switched on. Lifting it later brings the spin
    // back without touching the hinge, so the motor settings have to survive.
    wh.body->setConstraints(RigidbodyConstraints::FreezeRotationX);
    steps(30);
    EXPECT_NEAR(wh.body->angularVelocity().x, 0, 1e-3f);
    EXPECT_NEAR(wh.hinge->velocity(), 0, 0.1f);
    wh.body->setConstraints(RigidbodyConstraints::None);
    steps(30);
    EXPECT_GT(wh.body->angularVelocity().x, 5);
}

TEST_F(JointTest, MovingTheCentreOfMassKeepsTheJointsAttached) {
    RigidBody& chassis = box({0, 5, 0}, {2, 0.5f, 3}, 200);
    chassis.setConstraints(RigidbodyConstraints::FreezeAll);
    Wheel wh = makeWheel(world, {1.3f, 5, 1}, &chassis);
    steps(10);
    chassis.setConstraints(RigidbodyConstraints::None);
    chassis.setIsKinematic(true);
    // Bullet keeps joint frames relative to the centre of mass. Moving that centre by 1 m must
    // also correct the frames, or the wheel would be dragged 1 m away from its mount.
    chassis.setCenterOfMass({0, -1, 0});
    steps(20);
    Vec3 anchor = chassis.transform().transformPoint({1.3f, 0, 1});
    EXPECT_LT(distance(wh.body->position(), anchor), 0.01f);
}

TEST_F(JointTest, JointWaitsForItsBodiesAndRebuildsAfterReactivation) {
    RigidBody& chassis = box({0, 5, 0}, {2, 0.5f, 3}, 200);
    chassis.setIsKinematic(true);
    Wheel wh = makeWheel(world, {1.3f, 5, 1}, &chassis);
    steps(1);
    EXPECT_TRUE(wh.hinge->inWorld());
    chassis.gameObject().setActive(false);
    EXPECT_FALSE(wh.hinge->inWorld());
    steps(5);  // the wheel falls freely
    // Five steps of free fall drop the wheel about 0.05 m, enough to show that the hinge let go.
    EXPECT_LT(wh.body->position().y, 4.99f);
    // The wheel goes back to its mount before the chassis returns, so the hinge is rebuilt with
    // both bodies in their starting positions.
    wh.body->transform().setPosition({1.3f, 5, 1});
    chassis.gameObject().setActive(true);
    steps(50);
    EXPECT_TRUE(wh.hinge->inWorld());
    EXPECT_NEAR(wh.body->position().y, 5, 0.02f);
}

TEST_F(JointTest, ConfigurableSuspensionSpringCarriesItsLoad) {
    // A 100 kg hub hangs from the world on a y spring of 20000 N/m: it sags m g / k = 4.9 cm.
    auto& j = suspendedHub({20000, 2000, std::numeric_limits<float>::max()});
    auto& rb = *j.gameObject().getComponent<RigidBody>();
    steps(150);
    // The value is the offset from the start along y, so sagging is negative. A damper of 2000 is
    // about 0.7 of critical for this mass and spring, so three seconds are enough to settle.
    EXPECT_NEAR(j.currentY(), -100 * 9.81f / 20000, 0.005f);
    EXPECT_NEAR(rb.position().y, 3 - 100 * 9.81f / 20000, 0.005f);
    EXPECT_NEAR(rb.position().x, 0, 1e-3f);
    EXPECT_LT(angleBetween(rb.rotation(), Quat::identity()), 0.2f);
}

TEST_F(JointTest, DriveForceCapLetsTheLoadSinkToTheLimit) {
    // The drive can give at most 500 N against 981 N of weight, so the hub sinks until the limit
    // at 0.3 m takes the remaining 481 N.
    auto& j = suspendedHub({20000, 2000, 500});  // cannot carry 981 N
    steps(150);
    EXPECT_NEAR(j.currentY(), -0.3f, 0.01f);
}

TEST_F(JointTest, DestroyingTheConnectedBodyLeavesTheJointOutUntilReconnected) {
    RigidBody& chassis = box({0, 5, 0}, {2, 0.5f, 3}, 200);
    chassis.setIsKinematic(true);
    Wheel wh = makeWheel(world, {1.3f, 5, 1}, &chassis);
    steps(2);
    ASSERT_TRUE(wh.hinge->inWorld());
    world.destroy(chassis.gameObject());
    steps(2);  // would touch a freed body if the joint kept it
    EXPECT_EQ(wh.hinge->connectedBody(), nullptr);
    EXPECT_FALSE(wh.hinge->inWorld());
    // The getter returned null before this call too, so a lost body and a deliberate link to the
    // world must be told apart by more than the pointer. Only the explicit call may anchor the
    // wheel to the world.
    wh.hinge->setConnectedBody(nullptr);  // now explicitly to the world
    steps(1);
    EXPECT_TRUE(wh.hinge->inWorld());
}
