// Suspension wheels: load, compression, traction, braking, steering and poses.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/WheelCollider.h"

using namespace eng;

class WheelColliderTest : public PhysicsFixture {
protected:
    // A 1000 kg box car with four wheels at its corners, standing on the ground.
    RigidBody& car(float k = 35000, float damper = 4500, float target = 0, bool flatGround = true) {
        // Left out for tests that bring their own surface, such as the ramp.
        if (flatGround) ground(0, {400, 1, 400});
        GameObject& o = world.createObject("Car", {0, 1.0f, 0});
        o.addComponent<BoxCollider>().setSize({1.6f, 0.4f, 3.6f});
        auto& rb = o.addComponent<RigidBody>();
        rb.setMass(1000);
        // Level with the underside of the body, which is 0.4 m high.
        rb.setCenterOfMass({0, -0.2f, 0});
        // Front left, front right, rear left, rear right, with +z as forward. Tests rely on this
        // order when they steer wheels 0 and 1.
        const Vec3 corners[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
        for (const Vec3& c : corners) {
            GameObject& w = o.createChild("Wheel", c);
            auto& wc = w.addComponent<WheelCollider>();
            wc.setRadius(0.4f);
            wc.setSuspensionDistance(0.3f);
            wc.setSuspensionSpring({k, damper, target});
            wheels.push_back(&wc);
        }
        return rb;
    }
    // Filled by car() in corner order. A second call in the same test would append four more
    // wheels.
    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelColliderTest, CarriesItsShareOfTheWeightAtTheExpectedCompression) {
    RigidBody& rb = car();
    // The car starts with its tyres 0.3 m off the ground (1.0 - 0.3 - 0.4), so these 4 s cover the
    // drop, the bounce and the settling.
    steps(200);
    float expected = 1000 * 9.81f / 4 / 35000;  // m*g/k per wheel: 7 cm
    float total = 0;
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), expected, 0.01f);
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 350);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
        total += hit.force;
    }
    EXPECT_NEAR(total, 1000 * 9.81f, 100);
    // The body floats at wheel radius + extension above the ground.
    EXPECT_NEAR(rb.position().y, 0.4f + 0.3f - expected, 0.015f);
    EXPECT_LT(rb.velocity().length(), 0.02f);
}

TEST_F(WheelColliderTest, StiffnessAndTargetSetTheRideHeight) {
    RigidBody& rb = car(70000, 6000, 0.5f);  // rest point half-way down the travel
    steps(200);
    float compressionFromTarget = 1000 * 9.81f / 4 / 70000;
    // A target of 0.5 puts the spring's rest point at half of the 0.3 m travel. The weight adds
    // 2452.5 / 70000, about 0.035 m, giving a compression of 0.185 m and a ride height of 0.515 m.
    EXPECT_NEAR(wheels[0]->compression(), 0.15f + compressionFromTarget, 0.01f);
    EXPECT_NEAR(rb.position().y, 0.4f + 0.15f - compressionFromTarget, 0.015f);
}

TEST_F(WheelColliderTest, MotorTorqueDrivesForwardWithinTheFrictionLimit) {
    RigidBody& rb = car();
    steps(50);
    for (WheelCollider* w : wheels) w->setMotorTorque(400);
    steps(100);  // 2 s at 4 * 400 / 0.4 = 4000 N on 1000 kg: about 4 m/s^2
    // Ideal acceleration would give 8 m/s after 2 s; the range leaves room for slip and for
    // spinning up the wheels.
    EXPECT_GT(rb.velocity().z, 6);
    EXPECT_LT(rb.velocity().z, 9);
    EXPECT_GT(wheels[0]->rpm(), 0);
    // Rolling speed is v / r in rad/s, turned into turns per minute: 8 m/s gives 20 rad/s, about
    // 191 rpm.
    EXPECT_NEAR(wheels[0]->rpm(), rb.velocity().z / 0.4f * 60 / (2 * kPi), 15);  // rolling, little slip
}

TEST_F(WheelColliderTest, BrakedWheelsStopAndTheCarComesToRest) {
    RigidBody& rb = car();
    steps(50);
    // Only the body gets this speed. The wheels must be spun up by the ground during the next ten
    // steps, towards 25 rad/s or about 239 rpm.
    rb.setVelocity({0, 0, 10});
    steps(10);
    EXPECT_GT(wheels[0]->rpm(), 100);  // rolling with the ground
    // At a radius of 0.4 m this torque asks for 12500 N per wheel, far more than the 2450 N each
    // one carries, so the tyres' grip sets the stopping distance.
    for (WheelCollider* w : wheels) w->setBrakeTorque(5000);
    steps(150);
    EXPECT_NEAR(rb.velocity().length(), 0, 0.05f);
    for (WheelCollider* w : wheels) EXPECT_NEAR(w->rpm(), 0, 0.5f);
    float z = rb.position().z;
    steps(50);
    EXPECT_NEAR(rb.position().z, z, 0.01f);  // holds still
}

TEST_F(WheelColliderTest, SidewaysGripStopsSliding) {
    RigidBody& rb = car();
    steps(50);
    rb.setVelocity({4, 0, 0});
    steps(100);
    EXPECT_LT(std::fabs(rb.velocity().x), 0.05f);
}

TEST_F(WheelColliderTest, SteeredWheelsTurnTheCar) {
    RigidBody& rb = car();
    steps(50);
    for (WheelCollider* w : wheels) w->setMotorTorque(200);
    wheels[0]->setSteerAngle(20);
    wheels[1]->setSteerAngle(20);
    steps(150);
    // A left turn would read as a negative angle or as one above 180, and fails one of the two
    // bounds either way.
    float yaw = rb.rotation().eulerAngles().y;
    EXPECT_GT(yaw, 10);  // heading turned right (about +y)
    EXPECT_LT(yaw, 180);
}

TEST_F(WheelColliderTest, AirborneWheelIsFullyExtendedWithAZeroHit) {
    RigidBody& rb = car();
    // Moved before the first step, so the wheels have no earlier ground contact to report.
    rb.transform().setPosition({0, 20, 0});
    steps(1);
    WheelHit hit;
    // A leftover value, to prove that a failed getGroundHit clears the hit instead of leaving it
    // untouched.
    hit.force = 123;
    EXPECT_FALSE(wheels[0]->isGrounded());
    EXPECT_FALSE(wheels[0]->getGroundHit(hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.force, 0);
    Vec3 pos;
    Quat rot;
    wheels[0]->getWorldPose(pos, rot);
    Vec3 mount = wheels[0]->transform().position();
    EXPECT_NEAR(pos.y, mount.y - 0.3f, 1e-3f);
}

TEST_F(WheelColliderTest, PoseSpinsAboutTheAxleAndTurnsWithTheSteering) {
    car();
    steps(50);
    wheels[0]->setSteerAngle(30);
    for (WheelCollider* w : wheels) w->setMotorTorque(300);
    steps(20);
    Vec3 pos;
    Quat rot;
    wheels[0]->getWorldPose(pos, rot);
    Vec3 axle = rot * Vec3::right();
    Vec3 heading = wheels[0]->transform().rotation() * Quat::axisAngle(Vec3::up(), 30) * Vec3::right();
    EXPECT_GT(dot(axle, heading), 0.99f);  // spinning about the axle keeps the axle where steering put it
    // The same pose without spin serves as the reference, so a difference of more than a degree
    // has to come from the rolling.
    EXPECT_GT(std::fabs(angleBetween(rot, wheels[0]->transform().rotation() * Quat::axisAngle(Vec3::up(), 30))), 1.0f);
}

TEST_F(WheelColliderTest, DisabledWheelNoLongerCarriesTheBody) {
    RigidBody& rb = car();
    steps(100);
    for (WheelCollider* w : wheels) w->setEnabled(false);
    steps(50);
    EXPECT_NEAR(rb.position().y, 0.2f, 0.03f);  // the box body lies on the ground
    EXPECT_FALSE(wheels[0]->isGrounded());
}

TEST(WheelFrictionCurveTest, RisesToTheExtremumAndFallsToTheAsymptote) {
    // The peak is 1.0 at slip 0.4, the tail 0.5 from slip 0.8, and the last number scales both by
    // 2. Slip 0.6 lies halfway down, so (1.0 + 0.5) / 2 * 2 = 1.5. The sign of the slip is
    // dropped: -0.4 gives the full 2.0.
    WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(-0.4f), 2.0f);
    EXPECT_FLOAT_EQ(c.evaluate(0.6f), 1.5f);
    EXPECT_FLOAT_EQ(c.evaluate(5), 1.0f);
}

TEST_F(WheelColliderTest, BrakesHoldTheCarOnASlopeAndItRollsDownWithout) {
    RigidBody& rb = car(35000, 4500, 0, false);
    GameObject& ramp = world.createObject("Ramp", {0, -0.5f, 0});
    ramp.addComponent<BoxCollider>().setSize({40, 1, 200});
    ramp.transform().setRotation(Quat::euler(10, 0, 0));  // a 10 degree ramp rising towards -z
    // The car is tilted like the ramp so that all four wheels land together.
    rb.transform().setRotation(Quat::euler(10, 0, 0));
    rb.transform().setPosition({0, 1.0f, 0});
    for (WheelCollider* w : wheels) w->setBrakeTorque(3000);
    steps(200);
    float z = rb.position().z;
    steps(200);
    EXPECT_NEAR(rb.position().z, z, 0.01f);
    for (WheelCollider* w : wheels) w->setBrakeTorque(0);
    steps(100);
    // Rolling freely, g * sin(10 degrees) is about 1.7 m/s^2, or some 3.4 m in 2 s; 1 m leaves a
    // wide margin.
    EXPECT_GT(rb.position().z - z, 1.0f);  // rolls down towards +z
}
