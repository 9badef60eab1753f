// Whole trucks: a chassis on four wheel bodies turned by motorised hinges,
// optionally hung on suspension joints with steering hinges in between.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/HingeJoint.h"

using namespace eng;

namespace {

struct Truck {
    RigidBody* chassis = nullptr;
    std::vector<HingeJoint*> wheelJoints;
    std::vector<HingeJoint*> steeringJoints;
    std::vector<RigidBody*> wheels;
};

RigidBody& addBody(GameObject& o, float mass) {
    auto& rb = o.addComponent<RigidBody>();
    rb.setMass(mass);
    return rb;
}

// Chassis 1200 kg with wheels of radius 0.6 m and 40 kg as children of the root.
// With `suspended`, each wheel hangs on a hub (y spring) and a steering knuckle;
// with `round`, the tyres touch as balls with a little rolling resistance.
Truck buildTruck(World& w, const Vec3& pos, bool suspended, bool round = false) {
    Truck t;
    GameObject& root = w.createObject("Truck", pos);
    GameObject& body = root.createChild("Body Collider", {0, 0.2f, 0});
    body.addComponent<BoxCollider>().setSize({2.0f, 0.8f, 4.0f});
    t.chassis = &addBody(root, 1200);
    const Vec3 corners[4] = {{-1.3f, -0.4f, 1.5f}, {1.3f, -0.4f, 1.5f}, {-1.3f, -0.4f, -1.5f}, {1.3f, -0.4f, -1.5f}};
    for (const Vec3& c : corners) {
        RigidBody* mount = t.chassis;
        if (suspended) {
            // Hub and knuckle carry no colliders: they sit inside the wheel.
            GameObject& hub = root.createChild("Hub", c);
            RigidBody& hubRb = addBody(hub, 15);
            auto& cj = hub.addComponent<ConfigurableJoint>();
            cj.setConnectedBody(t.chassis);
            using M = ConfigurableJointMotion;
            cj.setXMotion(M::Locked);
            cj.setYMotion(M::Limited);
            cj.setZMotion(M::Locked);
            cj.setAngularXMotion(M::Locked);
            cj.setAngularYMotion(M::Locked);
            cj.setAngularZMotion(M::Locked);
            cj.setLinearLimit(0.25f);
            cj.setYDrive({60000, 3000, std::numeric_limits<float>::max()});
            GameObject& knuckle = root.createChild("Knuckle", c);
            RigidBody& kn = addBody(knuckle, 10);
            auto& steer = knuckle.addComponent<HingeJoint>();
            steer.setAxis({0, 1, 0});
            steer.setConnectedBody(&hubRb);
            steer.setUseSpring(true);
            steer.setSpring({30000, 500, 0});
            steer.setUseLimits(true);
            steer.setLimits({-35, 35, 0});
            t.steeringJoints.push_back(&steer);
            mount = &kn;
        }
        GameObject& wheel = root.createChild("Wheel", c);
        auto& cyl = wheel.addComponent<CylinderCollider>();
        cyl.setDirection(0);
        cyl.setRadius(0.6f);
        cyl.setHeight(0.5f);
        cyl.setMaterial({1.0f, 0, round ? 0.01f : 0.0f});
        cyl.setRoundContact(round);
        RigidBody& wrb = addBody(wheel, 40);
        auto& hinge = wheel.addComponent<HingeJoint>();
        hinge.setAxis({1, 0, 0});
        hinge.setConnectedBody(mount);
        hinge.setUseMotor(true);
        t.wheelJoints.push_back(&hinge);
        t.wheels.push_back(&wrb);
    }
    return t;
}

void drive(Truck& t, float targetDegPerS, float torque) {
    for (HingeJoint* j : t.wheelJoints) {
        JointMotor m = j->motor();
        m.targetVelocity = targetDegPerS;
        m.force = torque;
        j->setMotor(m);
    }
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

class TruckTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TruckTest, DrivesForwardOnAFlatMeshWithoutExploding) {
    flatMesh(-20, 400);
    Truck t = buildTruck(world, {0, 1.2f, 0}, GetParam());
    steps(50);  // settle
    float startZ = t.chassis->position().z;
    float maxSpin = 0;
    for (int f = 0; f < 250; ++f) {
        // The controller rewrites the motors every physics step.
        drive(t, 1000, 1100);
        steps(1);
        ASSERT_TRUE(finite(t.chassis->position())) << "frame " << f;
        maxSpin = std::max(maxSpin, t.chassis->angularVelocity().length());
    }
    Vec3 p = t.chassis->position();
    for (HingeJoint* sj : t.steeringJoints) EXPECT_NEAR(sj->angle(), 0, 3);  // springs hold straight ahead
    float speed = t.chassis->velocity().z;
    EXPECT_GT(p.z - startZ, 35);        // 5 s of driving
    EXPECT_NEAR(speed, 1000 * kDeg2Rad * 0.6f, 3.0f);  // wheels near their 1000 deg/s
    EXPECT_LT(std::fabs(p.x), 3.0f);   // about straight without anyone steering
    EXPECT_GT(p.y, 0.5f);
    EXPECT_LT(p.y, 2.0f);
    EXPECT_LT(angleBetween(t.chassis->rotation(), Quat::identity()), 15);
    EXPECT_LT(maxSpin, 3);
    // Every wheel is still on its axle.
    for (size_t i = 0; i < t.wheels.size(); ++i) {
        Vec3 local = t.chassis->transform().inverseTransformPoint(t.wheels[i]->position());
        EXPECT_NEAR(std::fabs(local.x), 1.3f, 0.05f) << "wheel " << i;
        EXPECT_NEAR(std::fabs(local.z), 1.5f, 0.05f) << "wheel " << i;
    }
}

TEST_P(TruckTest, WithTheMotorsOffItStaysPutOnFlatGround) {
    flatMesh(-50, 50);
    Truck t = buildTruck(world, {0, 1.2f, 0}, GetParam());
    steps(100);
    Vec3 start = t.chassis->position();
    for (int f = 0; f < 1500; ++f) {
        drive(t, 0, 0);
        steps(1);
    }
    EXPECT_LT(distance(t.chassis->position(), start), 0.05f);
    EXPECT_LT(t.chassis->velocity().length(), 0.01f);
}

TEST_P(TruckTest, BrakingByFreezingTheWheelsStopsTheTruck) {
    flatMesh(-20, 400);
    Truck t = buildTruck(world, {0, 1.2f, 0}, GetParam());
    steps(50);
    for (int f = 0; f < 100; ++f) {
        drive(t, 800, 1000);
        steps(1);
    }
    ASSERT_GT(t.chassis->velocity().z, 5);
    for (int f = 0; f < 200; ++f) {
        drive(t, 800, 0);
        for (RigidBody* w : t.wheels) w->setConstraints(RigidbodyConstraints::FreezeRotationX);
        steps(1);
    }
    EXPECT_LT(t.chassis->velocity().length(), 0.3f);
    for (RigidBody* w : t.wheels) EXPECT_NEAR(w->angularVelocity().x, 0, 1e-3f);
}

TEST_P(TruckTest, ContactCentreOfMassSwitchesDoNotUpsetTheTruck) {
    // The truck controller moves the centre of mass on every chassis contact.
    flatMesh(-20, 400);
    Truck t = buildTruck(world, {0, 1.2f, 0}, GetParam());
    steps(20);
    for (int f = 0; f < 150; ++f) {
        t.chassis->setCenterOfMass(f % 2 ? Vec3{0, -0.6f, 0.1f} : Vec3{});
        drive(t, 600, 1000);
        steps(1);
    }
    EXPECT_TRUE(finite(t.chassis->position()));
    EXPECT_GT(t.chassis->position().z, 10);
    EXPECT_LT(angleBetween(t.chassis->rotation(), Quat::identity()), 15);
}

TEST_P(TruckTest, StaysInOnePieceOverHillsAndAFall) {
    // 600 m of rolling hills, dropped onto them from 3 m, full throttle for 20 s.
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= 1200; ++i) {
        float z = -20 + 0.5f * static_cast<float>(i);
        float y = 2.5f * std::sin(z / 15.0f) + 0.6f * std::sin(z / 4.0f);
        v.push_back({-8, y, z});
        v.push_back({8, y, z});
    }
    for (uint32_t i = 0; i < 1200; ++i) idx.insert(idx.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
    world.createObject("Hills").addComponent<MeshCollider>().setMesh(std::move(v), std::move(idx));
    Truck t = buildTruck(world, {0, 2.5f * std::sin(0.0f) + 4.5f, 0}, GetParam());
    float maxSpeed = 0;
    for (int f = 0; f < 1000; ++f) {
        drive(t, 1000, 1100);
        steps(1);
        ASSERT_TRUE(finite(t.chassis->position())) << "frame " << f;
        maxSpeed = std::max(maxSpeed, t.chassis->velocity().length());
        for (size_t i = 0; i < t.wheels.size(); ++i) {
            Vec3 local = t.chassis->transform().inverseTransformPoint(t.wheels[i]->position());
            ASSERT_NEAR(std::fabs(local.x), 1.3f, 0.15f) << "wheel " << i << " frame " << f;
            ASSERT_NEAR(std::fabs(local.z), 1.5f, 0.15f) << "wheel " << i << " frame " << f;
        }
    }
    EXPECT_LT(maxSpeed, 25);
    EXPECT_GT(t.chassis->position().z, 100);
}

using SideViewTruckTest = PhysicsFixture;

TEST_F(SideViewTruckTest, HeldInItsPlaneItDrivesAlongItsHeading) {
    // As the race builds them: heading along world +x, the chassis kept in the
    // x-y plane by freezing world z and its own yaw and roll.
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= 400; ++i) {
        float x = -20 + 0.5f * static_cast<float>(i);
        float y = 1.5f * std::sin(x / 12.0f);
        v.push_back({x, y, -8});
        v.push_back({x, y, 8});
    }
    for (uint32_t i = 0; i < 400; ++i) idx.insert(idx.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    world.createObject("Hills").addComponent<MeshCollider>().setMesh(std::move(v), std::move(idx));
    Truck t = buildTruck(world, {0, 3.5f, 0}, true);
    t.chassis->transform().setRotation(Quat::euler(0, 90, 0));
    using RC = RigidbodyConstraints;
    t.chassis->setConstraints(RC::FreezePositionZ | RC::FreezeRotationY | RC::FreezeRotationZ);
    for (int f = 0; f < 400; ++f) {
        drive(t, 900, 1000);
        steps(1);
        ASSERT_TRUE(finite(t.chassis->position())) << "frame " << f;
    }
    Vec3 p = t.chassis->position();
    EXPECT_GT(p.x, 40);
    EXPECT_NEAR(p.z, 0, 1e-3f);
    Vec3 fwd = t.chassis->rotation() * Vec3::forward();
    EXPECT_NEAR(fwd.z, 0, 1e-3f);  // no yaw
    Vec3 right = t.chassis->rotation() * Vec3::right();
    EXPECT_NEAR(right.y, 0, 1e-3f);  // no roll
}

// Round tyres on a suspended truck held in the side-view plane: parked it
// stays parked (balls or round cylinders without rolling resistance creep),
// and under power it covers the faceted truck's distance.
TEST_F(SideViewTruckTest, RoundTyresRestWithoutCreepingAndDriveAsFar) {
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= 100; ++i) {
        float x = -50 + 5.0f * static_cast<float>(i);
        v.push_back({x, 0, -8});
        v.push_back({x, 0, 8});
    }
    for (uint32_t i = 0; i < 100; ++i) idx.insert(idx.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    world.createObject("Flat").addComponent<MeshCollider>().setMesh(std::move(v), std::move(idx));
    // Balls reach past the tyres' sides into the chassis: as in the race, wheels
    // and chassis sit on layers that do not touch.
    constexpr int kChassisLayer = 9, kWheelLayer = 10;
    physics->ignoreLayerCollision(kWheelLayer, kChassisLayer);
    auto sideView = [&](float z, bool round) {
        Truck t = buildTruck(world, {0, 1.2f, z}, true, round);
        t.chassis->gameObject().setLayer(kChassisLayer);
        for (RigidBody* w : t.wheels) w->gameObject().setLayer(kWheelLayer);
        t.chassis->transform().setRotation(Quat::euler(0, 90, 0));
        using RC = RigidbodyConstraints;
        t.chassis->setConstraints(RC::FreezePositionZ | RC::FreezeRotationY | RC::FreezeRotationZ);
        return t;
    };
    Truck faceted = sideView(-4, false), round = sideView(4, true);
    steps(500);  // settle
    Vec3 start = round.chassis->position();
    for (int f = 0; f < 1500; ++f) {  // 30 s parked
        drive(round, 0, 0);
        drive(faceted, 0, 0);
        steps(1);
    }
    EXPECT_LT(distance(round.chassis->position(), start), 0.01f);
    EXPECT_LT(round.chassis->velocity().length(), 0.01f);
    float f0 = faceted.chassis->position().x, r0 = round.chassis->position().x;
    for (int f = 0; f < 250; ++f) {
        drive(round, 1000, 1100);
        drive(faceted, 1000, 1100);
        steps(1);
    }
    float fd = faceted.chassis->position().x - f0, rd = round.chassis->position().x - r0;
    EXPECT_GT(fd, 35);
    EXPECT_NEAR(rd, fd, 0.08f * fd);  // the facets cost a few per cent
}

INSTANTIATE_TEST_SUITE_P(Builds, TruckTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Suspended" : "Rigid"; });
