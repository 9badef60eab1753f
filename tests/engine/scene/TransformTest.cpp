/*
 * Checks the scene transforms and the maths helpers beside them against poses worked out by hand.
 * The transform tests that need a hierarchy build a World, change an object and read its pose back
 * in world or local terms. The remaining tests need no world and cover interpolation, rounding and
 * seeded random ranges.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace eng;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Transform, EulerConventionYawThenPitchThenRoll) {
    // Yaw 90 turns forward (+Z) to +X: the heading the trucks drive along.
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    // Pitch 90 tips forward down to -Y (x-axis rotation, right-handed).
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    struct Case { Vec3 e; };
    for (Case c : {Case{{10, 20, 30}}, Case{{0, 90, 0}}, Case{{350, 45, 5}}, Case{{30, 200, 100}}}) {
        Quat q = Quat::euler(c.e);
        Quat back = Quat::euler(q.eulerAngles());
        // Compares rotations, not angle triples, because different triples can describe the same
        // rotation.
        EXPECT_LT(angleBetween(q, back), 0.1f) << c.e.x << "," << c.e.y << "," << c.e.z;
    }
}

TEST(Transform, ParentChildWorldAndLocal) {
    World w;
    auto& parent = w.createObject("p", {10, 0, 0});
    parent.transform().setRotation(Quat::euler(0, 90, 0));
    parent.transform().setLocalScale({2, 2, 2});
    auto& child = parent.createChild("c", {0, 0, 1});
    // The parent's scale stretches the local offset of 1 to 2, yaw 90 turns it from +Z to +X, and
    // the parent's x adds 10, giving 12.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    child.transform().setPosition({10, 4, 0});
    // The world offset from the parent is 4 up; yaw leaves it alone and the scale of 2 halves it.
    expectNear(child.transform().localPosition(), {0, 2, 0});
    // Re-parenting keeps the world pose.
    child.transform().setParent(nullptr);
    expectNear(child.transform().position(), {10, 4, 0});
    uint64_t before = child.transform().hierarchyVersion();
    child.transform().setParent(&parent.transform());
    parent.transform().translate({0, 1, 0}, Space::World);
    EXPECT_GT(child.transform().hierarchyVersion(), before);
    expectNear(child.transform().position(), {10, 5, 0});
}

TEST(Transform, LookAtAndRotate) {
    World w;
    auto& o = w.createObject("o");
    o.transform().lookAt({0, 0, -5});
    expectNear(o.transform().forward(), {0, 0, -1});
    o.transform().setRotation(Quat::identity());
    o.transform().rotate(Vec3{0, 90, 0}, Space::Self);
    expectNear(o.transform().forward(), {1, 0, 0});
    o.transform().rotate(Vec3{90, 0, 0}, Space::World);  // about world x: +X forward stays
    expectNear(o.transform().forward(), {1, 0, 0});
    // Up was still +Y after the yaw, so the turn about world x carries it to +Z.
    expectNear(o.transform().up(), {0, 0, 1});
}

TEST(MathHelpers, SlerpAndBankersRounding) {
    Vec3 s = slerp({10, 0, 0}, {0, 20, 0}, 0.5f);
    // Length and angle blend separately: halfway from 10 to 20 is 15. A straight blend would give
    // (5, 10, 0), about 11.2 long.
    EXPECT_NEAR(s.length(), 15.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(s.y, s.x) * kRad2Deg, 45.0f, 1e-2f);
    EXPECT_EQ(roundToEven(10.5f), 10);
    EXPECT_EQ(roundToEven(11.5f), 12);
    EXPECT_EQ(roundToEven(11.49f), 11);
}

TEST(RandomRange, ExclusiveUpperBoundAndSeeded) {
    Random a(42), b(42);
    bool sawZero = false, sawOne = false;
    for (int i = 0; i < 1000; ++i) {
        int v = a.range(0, 2);
        ASSERT_TRUE(v == 0 || v == 1);
        sawZero |= v == 0;
        sawOne |= v == 1;
        EXPECT_EQ(v, b.range(0, 2));
    }
    EXPECT_TRUE(sawZero && sawOne);
    // An empty range returns its lower bound.
    EXPECT_EQ(a.range(3, 3), 3);
    EXPECT_EQ(a.range(0, 0), 0);
}
