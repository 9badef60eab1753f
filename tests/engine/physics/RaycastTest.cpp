// Ray casts: layer masks, triggers, maximum length, and rays that start inside a collider.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

class RaycastTest : public PhysicsFixture {};

// One row: the layer the ground is put on, the mask given to the ray, and whether the two must
// meet.
struct MaskCase {
    int layer;
    uint32_t mask;
    bool hits;
};
class RaycastMaskTest : public PhysicsFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RaycastMaskTest, HonoursTheLayerMask) {
    BoxCollider& g = ground(0);
    // The layer is set before wake(), so the ground is already on it when the frame's pending
    // components are flushed.
    g.gameObject().setLayer(GetParam().layer);
    wake();
    RaycastHit hit;
    // The ray drops from 5 m straight onto the ground with no length limit, so the mask alone
    // decides the result.
    EXPECT_EQ(physics->raycast({0, 5, 0}, {0, -1, 0}, hit, INFINITY, GetParam().mask), GetParam().hits);
}

// Layers 0 and 8 are both in the default mask. The ignore layer is left out of it, yet kAllLayers
// still finds it. The two layerMask rows differ by one bit, which catches an off-by-one shift.
INSTANTIATE_TEST_SUITE_P(Masks, RaycastMaskTest,
                         ::testing::Values(MaskCase{0, kDefaultRaycastLayers, true},
                                           MaskCase{8, kDefaultRaycastLayers, true},
                                           MaskCase{kIgnoreRaycastLayer, kDefaultRaycastLayers, false},
                                           MaskCase{kIgnoreRaycastLayer, kAllLayers, true},
                                           MaskCase{8, layerMask(8), true}, MaskCase{8, layerMask(9), false},
                                           MaskCase{0, kNoLayers, false}));

TEST_F(RaycastTest, ReportsTheClosestHitWithPointNormalDistanceAndBody) {
    ground(0);
    RigidBody& rb = box({0, 3, 0});
    rb.setIsKinematic(true);
    wake();
    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out in metres. The box's
    // top face is at 3 + 0.5 = 3.5, so the answer is 10 - 3.5 = 6.5; counted in direction lengths
    // it would be 3.25.
    ASSERT_TRUE(physics->raycast({0, 10, 0}, {0, -2, 0}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 0.01f);
    EXPECT_NEAR(hit.point.y, 3.5f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_EQ(hit.collider, rb.gameObject().getComponent<BoxCollider>());
}

struct LengthCase {
    float maxDistance;
    bool hits;
};
class RaycastLengthTest : public PhysicsFixture, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(RaycastLengthTest, StopsAtTheMaximumDistance) {
    ground(0);  // 5 m below the origin
    wake();
    RaycastHit hit;
    EXPECT_EQ(physics->raycast({0, 5, 0}, {0, -1, 0}, hit, GetParam().maxDistance), GetParam().hits);
}

// The limits bracket the 5 m drop by 10 cm on either side. An infinite limit reaches the ground,
// while zero and negative lengths are plain misses.
INSTANTIATE_TEST_SUITE_P(Lengths, RaycastLengthTest,
                         ::testing::Values(LengthCase{4.9f, false}, LengthCase{5.1f, true}, LengthCase{INFINITY, true},
                                           LengthCase{0, false}, LengthCase{-1, false}));

TEST_F(RaycastTest, ColliderAroundTheOriginIsNotHit) {
    // A truck upside down: the ray goes up from inside its body and meets the ground above.
    GameObject& roof = world.createObject("Roof", {0, 4, 0});
    // The roof is 1 m thick around y = 4, so its underside is at 3.5, which is 2.5 m above the
    // truck's centre at y = 1.
    roof.addComponent<BoxCollider>().setSize({10, 1, 10});
    RigidBody& truck = box({0, 1, 0}, {2, 1, 3}, 1000);
    truck.setIsKinematic(true);
    GameObject& wheel = truck.gameObject().createChild("Wheel", {0.8f, 0, 0});
    // The sphere spans x from 0.5 to 1.1 and the box reaches x = 1, so the point (0.8, 1, 0) lies
    // inside both colliders at once.
    wheel.addComponent<SphereCollider>().setRadius(0.3f);
    wake();
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast(truck.position(), {0, 1, 0}, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &roof);
    EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
    // From inside the child sphere too; but from outside the box, the box is hit.
    ASSERT_TRUE(physics->raycast({0.8f, 1, 0}, {0, 1, 0}, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &roof);
    // From y = -3 the box's underside at 0.5 is 3.5 m away and the roof's 6.5 m, both within the
    // 10 m limit, so the nearer one must win.
    ASSERT_TRUE(physics->raycast({0, -3, 0}, {0, 1, 0}, hit, 10));
    EXPECT_EQ(hit.rigidbody, &truck);
}

TEST_F(RaycastTest, TriggersOnlyWhenAskedFor) {
    BoxCollider& g = ground(0);
    GameObject& z = world.createObject("Zone", {0, 2, 0});
    auto& b = z.addComponent<BoxCollider>();
    b.setIsTrigger(true);
    wake();
    RaycastHit hit;
    // The zone hangs between the ray's origin and the ground, so the same ray tells the two modes
    // apart: by default it passes through to the ground.
    ASSERT_TRUE(physics->raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &g);
    ASSERT_TRUE(physics->raycast({0, 5, 0}, {0, -1, 0}, hit, INFINITY, kDefaultRaycastLayers, true));
    EXPECT_EQ(hit.collider, &b);
}

TEST_F(RaycastTest, SeesTeleportsMadeThisFrame) {
    RigidBody& rb = box({0, 0, 0});
    rb.setIsKinematic(true);
    steps(1);
    // No step follows the move, so the cast itself has to pick up the new pose. The step before it
    // put the box into the simulation at the old place, where a stale copy would still be hit.
    rb.transform().setPosition({0, 0, 50});
    RaycastHit hit;
    EXPECT_TRUE(physics->raycast({0, 10, 50}, {0, -1, 0}, hit));
    EXPECT_FALSE(physics->raycast({0, 10, 0}, {0, -1, 0}, hit));
}

TEST_F(RaycastTest, InvalidRaysAreLoggedAndMiss) {
    ground(0);
    wake();
    LogCapture log;
    RaycastHit hit;
    // A NaN origin and a zero direction each count as a miss, and the hit keeps no collider. At
    // least one log line is required, not one per ray.
    EXPECT_FALSE(physics->raycast({NAN, 5, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(physics->raycast({0, 5, 0}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_GE(log.lines().size(), 1u);
}

TEST_F(RaycastTest, DistancesToConvexShapesAreExactToAMillimetre) {
    ground(0);
    GameObject& ball = world.createObject("Ball", {30, 2, 30});
    ball.addComponent<SphereCollider>().setRadius(1);
    wake();
    float worst = 0, worstBall = 0;
    for (int i = 0; i < 400; ++i) {
        float t = static_cast<float>(i);
        RaycastHit hit;
        // Origins scatter over x and z from -10 to 10 at heights from 0.7 to 0.778 m, clear of the
        // ball at (30, 30).
        Vec3 o(std::fmod(t * 0.37f, 20) - 10, 0.7f + 0.013f * std::fmod(t, 7), std::fmod(t * 0.53f, 20) - 10);
        ASSERT_TRUE(physics->raycast(o, {0, -1, 0}, hit, 2));
        // The ground's top face is y = 0, so the height of the hit point is itself the error.
        worst = std::max(worst, std::fabs(hit.point.y));
        ASSERT_TRUE(physics->raycast({30 + 0.001f * t, 5, 30}, {0, -1, 0}, hit));
        // The ray passes x = 0.001 * t beside the ball's axis, where the surface is at 2 + sqrt(1
        // - x^2). For t = 300 that is 2 + sqrt(0.91), about 2.954.
        worstBall = std::max(worstBall, std::fabs(hit.point.y - (2 + std::sqrt(1 - 1e-6f * t * t))));
    }
    EXPECT_LT(worst, 1e-3f);
    EXPECT_LT(worstBall, 1e-3f);
}
