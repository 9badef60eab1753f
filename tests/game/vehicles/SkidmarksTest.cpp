// The skid-mark ring: opacities, spacing, which quads a streak draws, the
// wrap after 2048 sections, the once-per-frame upload, and the feeders of
// truck wheels (WheelSkid) and suspension wheels (WheelSkidmarks).
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "game/vehicles/Skidmarks.h"
#include "game/vehicles/Skidmarks_Mivo.h"
#include "game/vehicles/WheelSkid.h"
#include "game/vehicles/WheelSkidmarks.h"

namespace {

const eng::Vec3 kUp{0, 1, 0};

// A world with one skid-mark ring, stepped once so the component has set itself up before a test
// adds marks. World statics outlive a single world, so they are reset before and after, which
// keeps tests independent of their order.
struct Ring {
    eng::HeadlessWorld h;
    Skidmarks* marks = nullptr;
    Ring() {
        eng::World::resetStatics();
        // Placed away from the origin on purpose, so that a test can see the component move itself
        // there.
        marks = &h.world.createObject("Skidmarks", {3, 4, 5}).addComponent<Skidmarks>();
        h.run(1);
    }
    ~Ring() { eng::World::resetStatics(); }
    // An index beyond the array gives (-1, -1, -1) instead of reading out of bounds, so a missing
    // vertex fails a check against a known position.
    eng::Vec3 vertex(int i) const {
        const auto& v = marks->mesh()->vertices();
        return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : eng::Vec3(-1, -1, -1);
    }
};

}  // namespace

// Vertices are written in world positions, so the object has to sit at the origin without rotation
// of its own; the offset it was created with would otherwise shift every mark.
TEST(Skidmarks, SetUpAtTheOriginWithItsOwnRendererAndFixedArrays) {
    Ring r;
    EXPECT_EQ(r.marks->transform().position(), eng::Vec3::zero());
    auto* mr = r.marks->gameObject().getComponent<eng::MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_FALSE(mr->castShadows);
    EXPECT_FALSE(mr->receiveShadows);
    EXPECT_TRUE(r.marks->mesh()->isDynamic());
    EXPECT_EQ(r.marks->uploads(), 0);  // nothing changed yet, nothing uploaded
}

// A rejected mark returns -1 and uses up no slot, which is why the first accepted one still gets
// index 0. The same holds for the colour overload, where alpha is the opacity.
TEST(Skidmarks, OpacityIsClampedAndZeroOrNegativeAddsNothing) {
    Ring r;
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 0}, kUp, 0.0f, -1), -1);
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 0}, kUp, -0.5f, -1), -1);
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 0}, kUp, eng::Color32{10, 10, 10, 0}, -1), -1);
    EXPECT_EQ(r.marks->markIndex(), 0);
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 0}, kUp, 1.5f, -1), 0);
    EXPECT_EQ(r.marks->section(0).Colour.a, 255);
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 5}, kUp, 0.5f, -1), 1);
    // 0.5 * 255 = 127.5, which is cut to 127.
    EXPECT_EQ(r.marks->section(1).Colour.a, 127);  // truncated, not rounded
    EXPECT_EQ(r.marks->section(1).Pos, eng::Vec3(0, 0.02f, 5));  // lifted along the normal
}

// The distance to the previous section decides. At 0.2 the point is dropped and the caller gets
// its old handle back, so it can go on passing it; at 0.5 the section links to the previous one;
// at 0.8 the link is cut and a new streak begins.
TEST(Skidmarks, SpacingDecidesBetweenDroppedPointsContinuedAndNewStreaks) {
    Ring r;
    const int first = r.marks->AddSkidMark({0, 0, 0}, kUp, 1.0f, -1);
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 0.2f}, kUp, 1.0f, first), first);  // too close: same handle
    EXPECT_EQ(r.marks->markIndex(), 1);
    const int second = r.marks->AddSkidMark({0, 0, 0.5f}, kUp, 1.0f, first);
    EXPECT_EQ(r.marks->section(second).LastIndex, first);
    const int gap = r.marks->AddSkidMark({0, 0, 1.3f}, kUp, 1.0f, second);  // 0.8 away: 0.64 > 0.625
    EXPECT_EQ(r.marks->section(gap).LastIndex, -1);
    r.marks->uploadIfChanged();
    // Section i owns the vertices i * 4 to i * 4 + 3. A streak's first section has no predecessor
    // to span a quad from, so its four vertices stay at zero.
    for (int k = gap * 4; k < gap * 4 + 4; ++k)
        EXPECT_EQ(r.vertex(k), eng::Vec3::zero()) << "the new streak's first section draws nothing";
}

// A first section has no direction yet, so its side vector is only known once the second arrives.
// The quad's first two vertices then lie at the old position and the last two at the new one, each
// pair half the width, 0.25, to either side.
TEST(Skidmarks, TheSecondSectionDrawsTheFirstQuadFromTheFirstPosition) {
    Ring r;
    r.marks->SkidmarkWidth = 0.5f;
    const int a = r.marks->AddSkidMark({0, 0, 0}, kUp, 1.0f, -1);
    const int b = r.marks->AddSkidMark({0.5f, 0, 0}, kUp, 1.0f, a);
    r.marks->uploadIfChanged();
    // Driving along +x on flat ground: side = d x up = (0, 0, 1).
    EXPECT_EQ(r.vertex(b * 4 + 0), eng::Vec3(0, 0.02f, 0.25f));
    EXPECT_EQ(r.vertex(b * 4 + 1), eng::Vec3(0, 0.02f, -0.25f));
    EXPECT_EQ(r.vertex(b * 4 + 2), eng::Vec3(0.5f, 0.02f, 0.25f));
    EXPECT_EQ(r.vertex(b * 4 + 3), eng::Vec3(0.5f, 0.02f, -0.25f));
    const auto& tri = r.marks->mesh()->triangles();
    const uint32_t base = static_cast<uint32_t>(b * 4);
    // Two triangles that share the edge from base + 1 to base + 2. The order of the indices sets
    // which side faces up, so swapping two of them would turn the quad over.
    const uint32_t want[6] = {base, base + 2, base + 1, base + 2, base + 3, base + 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(tri[static_cast<size_t>(b * 6 + k)], want[k]);
    EXPECT_EQ(r.marks->section(a).Tangent, eng::Vec4(0, 0, 1, 1));  // the streak's start took the side
    EXPECT_EQ(r.marks->mesh()->uvs()[static_cast<size_t>(b * 4 + 3)], eng::Vec2(1, 1));
}

TEST(Skidmarks, TheRingWrapsAndAStreakStartKeepsTheOldQuadOfItsSlot) {
    Ring r;
    int h = -1;
    // Fills each slot exactly once. Steps of 0.5 are wide enough to be kept and short enough to
    // stay linked, so the lap is one streak and the write index ends back at 0.
    for (int i = 0; i < SkidmarkRing::MaxSkidMarks; ++i) h = r.marks->AddSkidMark({i * 0.5f, 0, 0}, kUp, 1.0f, h);
    EXPECT_EQ(r.marks->markIndex(), 0);
    r.marks->uploadIfChanged();
    const eng::Vec3 old = r.vertex(1 * 4 + 2);  // slot 1's quad from the first lap
    // The 2049th section takes slot 0; a new streak there, then its successor in slot 1.
    const eng::Vec3 slot0 = r.vertex(0 * 4 + 2);
    // The new streak lies at z = 50, far from the first lap's line along z = 0, so a replaced quad
    // cannot be mistaken for an old one.
    EXPECT_EQ(r.marks->AddSkidMark({0, 0, 50}, kUp, 1.0f, -1), 0);
    r.marks->uploadIfChanged();
    EXPECT_EQ(r.vertex(0 * 4 + 2), slot0);  // the streak's start leaves slot 0's quad as it was
    EXPECT_EQ(r.marks->AddSkidMark({0.5f, 0, 50}, kUp, 1.0f, 0), 1);
    r.marks->uploadIfChanged();
    EXPECT_NE(r.vertex(1 * 4 + 2), old);
    // The streak's z of 50 plus half a width of 0.25: slot 1 now shows the new streak.
    EXPECT_FLOAT_EQ(r.vertex(1 * 4 + 2).z, 50.25f);
}

// Adding marks only flags the mesh as changed, and the upload waits for the frame. Ten marks in
// one frame therefore cost a single upload, and frames without new marks cost none.
TEST(Skidmarks, TheMeshGoesUpAtMostOncePerFrameAndOnlyAfterAChange) {
    Ring r;
    int h = -1;
    for (int i = 0; i < 10; ++i) h = r.marks->AddSkidMark({i * 0.5f, 0, 0}, kUp, 1.0f, h);
    EXPECT_TRUE(r.marks->meshUpdated());
    const uint64_t rev = r.marks->mesh()->revision();
    r.h.run(1);
    EXPECT_EQ(r.marks->uploads(), 1);
    EXPECT_GT(r.marks->mesh()->revision(), rev);
    EXPECT_TRUE(r.marks->mesh()->hasBounds());
    // The marks span only 4.5 m, so these bounds are a fixed size and not measured from the
    // vertices. They need no update as the streaks grow.
    EXPECT_FLOAT_EQ(r.marks->mesh()->bounds().extents.x, 5000);
    r.h.run(3);
    EXPECT_EQ(r.marks->uploads(), 1);  // no change, no upload
}

// A handle is checked against the ring before it is used as an index: 99999 lies past the 2048
// slots, and -7 is treated like -1, meaning no predecessor.
TEST(Skidmarks, HandlesFromOutsideTheRingStartANewStreak) {
    Ring r;
    EXPECT_EQ(r.marks->section(r.marks->AddSkidMark({0, 0, 0}, kUp, 1.0f, 99999)).LastIndex, -1);
    EXPECT_EQ(r.marks->section(r.marks->AddSkidMark({0, 0, 9}, kUp, 1.0f, -7)).LastIndex, -1);
}

// ---------------------------------------------------------------- truck wheel

namespace {

// A wheel sphere on a box: static ground (no rigid body) or a "truck" box
// with a kinematic body, its spin and speed set by hand each step.
struct SkidWheel {
    eng::HeadlessWorld h;
    Skidmarks* marks = nullptr;
    eng::RigidBody* chassis = nullptr;
    eng::RigidBody* wheelBody = nullptr;
    WheelSkid* skid = nullptr;
    eng::AudioSource* squeal = nullptr;
    explicit SkidWheel(bool groundHasBody) {
        eng::World::resetStatics();
        // The frames below are run at 0.02 s too, so frame and physics step have the same length
        // and each speed set by hand applies to one step.
        h.world.time().fixedDeltaTime = 0.02f;
        marks = &h.world.createObject("Skidmarks").addComponent<Skidmarks>();
        eng::GameObject& ground = h.world.createObject("Ground", {0, -0.5f, 0});
        ground.addComponent<eng::BoxCollider>().setSize({200, 1, 200});
        // Kinematic, so the ground does not fall, yet the wheel's contact now finds a rigid body
        // on it as it would on another truck.
        if (groundHasBody) ground.addComponent<eng::RigidBody>().setIsKinematic(true);
        eng::GameObject& truck = h.world.createObject("Truck", {0, 3, 0});
        truck.transform().setRotation(eng::Quat::euler(0, 90, 0));  // heading +X
        chassis = &truck.addComponent<eng::RigidBody>();
        chassis->setIsKinematic(true);
        // With a radius of 0.4 the sphere reaches 0.01 into the ground, whose top is at y = 0, so
        // it is in contact from the start.
        eng::GameObject& wheel = h.world.createObject("Wheel", {0, 0.39f, 0});
        wheel.transform().setRotation(eng::Quat::euler(0, 90, 0));
        wheel.addComponent<eng::SphereCollider>().setRadius(0.4f);
        wheelBody = &wheel.addComponent<eng::RigidBody>();
        wheelBody->setUseGravity(false);
        squeal = &wheel.createChild("SkidSound").addComponent<eng::AudioSource>();
        squeal->loop = true;
        skid = &wheel.addComponent<WheelSkid>();
        skid->rb = chassis;
        skid->skidSound = squeal;
    }
    ~SkidWheel() { eng::World::resetStatics(); }
    // Rolls along +X at `speed` with the rim at `rimSpeed` for `steps` steps.
    void drive(float speed, float rimSpeed, int steps) {
        // Contact and friction change both velocities during a step, so they are set again before
        // each one. The rim speed becomes a spin by dividing by the radius: 14 m/s / 0.4 m = 35
        // rad/s about the axle.
        for (int i = 0; i < steps; ++i) {
            wheelBody->setVelocity({speed, 0, 0});
            wheelBody->setAngularVelocity(wheelBody->gameObject().transform().right() * (rimSpeed / 0.4f));
            h.run(1, 0.02f);
        }
    }
};

}  // namespace

TEST(WheelSkid, SpinningWheelOnStaticGroundMarksAndOneRollingCleanlyDoesNot) {
    SkidWheel w(false);
    w.drive(8, 8.5f, 20);  // rim within 1 m/s of the road speed
    // The rig never assigns the ring, so the component has found it by itself.
    EXPECT_EQ(w.skid->skidmarks, w.marks);
    EXPECT_EQ(w.marks->markIndex(), 0);
    EXPECT_EQ(w.skid->lastSkid, -1);
    EXPECT_TRUE(w.squeal->mute);
    w.drive(2, 14, 20);  // wheelspin
    EXPECT_GT(w.marks->markIndex(), 0);
    EXPECT_FALSE(w.squeal->mute);
    // The slip is 14 - 2 = 12 m/s, which gives 12 / 20 / 3 = 0.2.
    EXPECT_NEAR(w.squeal->volume, (14 - 2) / 20.0f / 3, 0.02f);
    EXPECT_NE(w.skid->lastSkid, -1);
    // Two steps of grip are enough to reset the handle to -1, so the next skid starts a new streak
    // instead of being joined to this one.
    w.drive(8, 8, 2);  // grip again: the streak ends
    EXPECT_EQ(w.skid->lastSkid, -1);
}

// The same wheelspin that leaves marks on static ground. Only the rigid body under the wheel
// differs, and it suppresses the marks but not the sound. Marks are fixed in the world, so they
// would stay behind when that body moved on.
TEST(WheelSkid, AWheelOnAnotherTrucksBodyLeavesNoMark) {
    SkidWheel w(true);
    w.drive(2, 14, 20);
    EXPECT_FALSE(w.squeal->mute);  // it squeals all the same
    EXPECT_EQ(w.marks->markIndex(), 0);
}

TEST(WheelSkid, CylinderAndSphereWheelsMeasureTheirBox) {
    eng::HeadlessWorld h;
    eng::GameObject& o = h.world.createObject("W");
    o.transform().setRotation(eng::Quat::euler(0, 90, 0));
    auto& cyl = o.addComponent<eng::CylinderCollider>();
    cyl.setDirection(0);  // axle along the wheel's x (world z here)
    cyl.setRadius(0.6f);
    cyl.setHeight(0.5f);
    auto& skid = o.addComponent<WheelSkid>();
    h.run(1);
    float a = 0, b = 0;
    // Both values come out as the radius, 0.6; half the cylinder's height, 0.25, would mean that
    // the axle direction had been measured instead.
    skid.colliderHalfExtents(a, b);
    EXPECT_NEAR(a, 0.6f, 1e-4f);
    EXPECT_NEAR(b, 0.6f, 1e-4f);
}

// ---------------------------------------------------------------- suspension wheel

namespace {

// A 150 kg body on a single suspension wheel. Its rotation is frozen because it could not balance
// on one contact point. The hub starts at y = 0.6 with a radius of 0.35, so tests let it settle
// before they slide it.
struct BikeWheel {
    eng::HeadlessWorld h;
    Skidmarks_Mivo* marks = nullptr;
    eng::RigidBody* body = nullptr;
    eng::WheelCollider* wc = nullptr;
    WheelSkidmarks* feeder = nullptr;
    explicit BikeWheel(bool withRenderer) {
        eng::World::resetStatics();
        h.world.time().fixedDeltaTime = 0.02f;
        // Created before the feeder, which looks for a renderer only once.
        if (withRenderer) marks = &h.world.createObject("Skidmarks").addComponent<Skidmarks_Mivo>();
        h.world.createObject("Ground", {0, -0.5f, 0}).addComponent<eng::BoxCollider>().setSize({400, 1, 400});
        eng::GameObject& bike = h.world.createObject("Bike", {0, 0.8f, 0});
        body = &bike.addComponent<eng::RigidBody>();
        body->setMass(150);
        body->setFreezeRotation(true);
        eng::GameObject& wheel = bike.createChild("Wheel", {0, -0.2f, 0});
        wc = &wheel.addComponent<eng::WheelCollider>();
        wc->setRadius(0.35f);
        feeder = &wheel.addComponent<WheelSkidmarks>();
    }
    ~BikeWheel() { eng::World::resetStatics(); }
};

}  // namespace

TEST(WheelSkidmarks, SlidingSidewaysMarksAndRollingStraightDoesNot) {
    BikeWheel b(true);
    b.h.run(30, 0.02f);  // settle on the suspension
    // Neither field is set by the rig: the feeder takes its own wheel collider and the object that
    // carries the body above it.
    EXPECT_EQ(b.feeder->skidCaller, &b.body->gameObject());
    EXPECT_EQ(b.feeder->wheel_col, b.wc);
    ASSERT_TRUE(b.wc->isGrounded());
    for (int i = 0; i < 20; ++i) {
        // Set before each step, as friction would otherwise slow the body and the suspension would
        // add vertical speed.
        b.body->setVelocity({0, 0, 6});  // straight along the wheel
        b.h.run(1, 0.02f);
    }
    EXPECT_EQ(b.marks->markIndex(), 0);
    EXPECT_EQ(b.feeder->lastSkidmark, -1);
    for (int i = 0; i < 20; ++i) {
        // Moving 6 m/s across the wheel against 2 along it makes the tyre slip sideways, although
        // nothing drives or brakes it.
        b.body->setVelocity({6, 0, 2});  // sliding sideways
        b.h.run(1, 0.02f);
    }
    EXPECT_GT(b.marks->markIndex(), 0);
    EXPECT_NE(b.feeder->lastSkidmark, -1);
    b.feeder->setEnabled(false);  // in the air the vehicle switches the feeder off
    const int before = b.marks->markIndex();
    b.h.run(5, 0.02f);
    EXPECT_EQ(b.marks->markIndex(), before);
}

// The log capture is created before the rig so that it already listens when the feeder starts and
// reports the missing renderer.
TEST(WheelSkidmarks, WithoutARendererItSaysSoOnceAndNeverMarks) {
    eng::LogCapture log;
    BikeWheel b(false);
    b.h.run(30, 0.02f);  // settle on the suspension
    ASSERT_TRUE(b.wc->isGrounded());
    // A renderer that turns up later is not looked for again.
    auto& late = b.h.world.createObject("Skidmarks").addComponent<Skidmarks_Mivo>();
    for (int i = 0; i < 20; ++i) {
        b.body->setVelocity({6, 0, 2});  // sliding sideways, which marks when a renderer is there
        b.h.run(1, 0.02f);
    }
    // One message over all 50 steps: the failed search is neither repeated nor reported again on
    // each step.
    EXPECT_EQ(log.count("No skidmarks object found. Skidmarks will not be drawn"), 1);
    EXPECT_EQ(b.feeder->skidmarks, nullptr);
    EXPECT_EQ(b.feeder->lastSkidmark, -1);
    // The same slide leaves marks in the test above, so an empty ring here means that the feeder
    // never took up the late renderer.
    EXPECT_EQ(late.markIndex(), 0);
}
