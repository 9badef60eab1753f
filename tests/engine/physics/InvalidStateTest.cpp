// Bodies stay finite: rotation freezes with rolling friction (Bullet would
// solve rolling resistance against a zero inertia), and a body whose state
// goes non-finite anyway is put back at rest with one log line.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

using InvalidStateTest = PhysicsFixture;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr const char* kRecovered = "physics: invalid numbers in the body on 'Ball', put back at rest";

}  // namespace

// A ball or a round-contact tyre (axle along x) with rolling friction,
// rolling and resting on a triangle-mesh track and on a box, for every
// rotation freeze that leaves it something to roll on or nothing at all.
TEST_F(InvalidStateTest, FrozenRotationsWithRollingFrictionStayFinite) {
    using RC = RigidbodyConstraints;
    flatMesh(-50, 50, 20, 0);
    ground(0, {20, 1, 20}).transform().setPosition({100, -0.5f, 0});
    const RC freezes[] = {RC::FreezeRotationX | RC::FreezeRotationY, RC::FreezeRotationX, RC::FreezeRotationZ,
                          RC::FreezeRotation};
    std::vector<RigidBody*> bodies;
    LogCapture log;
    for (float groundX : {0.0f, 100.0f})
        for (int shape = 0; shape < 2; ++shape)
            for (size_t f = 0; f < std::size(freezes); ++f) {
                float z = -8 + 2.0f * static_cast<float>(f * 2 + static_cast<size_t>(shape));
                GameObject& o = world.createObject("Ball", {groundX, 0.5f, z});
                PhysicMaterial m{0.8f, 0, 0.05f};
                if (shape == 0) {
                    auto& s = o.addComponent<SphereCollider>();
                    s.setRadius(0.5f);
                    s.setMaterial(m);
                } else {
                    auto& c = o.addComponent<CylinderCollider>();
                    c.setDirection(0);
                    c.setRadius(0.5f);
                    c.setHeight(0.3f);
                    c.setRoundContact(true);
                    c.setMaterial(m);
                }
                auto& rb = o.addComponent<RigidBody>();
                rb.setMass(25);
                rb.setConstraints(freezes[f]);
                bodies.push_back(&rb);
            }
    wake();
    for (RigidBody* rb : bodies) rb->setVelocity({3, 0, 0});
    steps(150);
    for (RigidBody* rb : bodies) {
        EXPECT_TRUE(finite(rb->position()) && finite(rb->velocity()) && finite(rb->angularVelocity()))
            << rb->position().x << " " << rb->position().y << " " << rb->position().z;
        EXPECT_NEAR(rb->position().y, 0.5f, 0.05f) << "on the ground at z " << rb->position().z;
    }
    EXPECT_FALSE(log.containsSubstring("invalid numbers")) << "finite by itself, not rescued";
}

// A state gone non-finite puts the body back where it last stood, at rest;
// one line however often it happens, and its neighbour carries on.
TEST_F(InvalidStateTest, ANonFiniteBodyIsPutBackAtRestWithOneLogLine) {
    ground();
    RigidBody& ball = box({0, 0.5f, 0}, {1, 1, 1}, 5, "Ball");
    RigidBody& other = box({3, 0.5f, 0}, {1, 1, 1}, 5, "Other");
    wake();
    steps(10);
    const Vec3 rest = ball.position();
    other.setVelocity({2, 0, 0});
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        ball.setVelocity({NAN, 0, 0});
        ball.setAngularVelocity({0, INFINITY, 0});
        steps(1);
    }
    steps(5);
    EXPECT_EQ(log.count(kRecovered), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(finite(ball.position()));
    EXPECT_NEAR((ball.position() - rest).length(), 0, 1e-3f);
    EXPECT_NEAR(ball.velocity().length(), 0, 1e-3f);
    EXPECT_GT(other.position().x, 3.1f);
}
