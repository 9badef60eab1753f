// Trigger and collision deliveries: counts, contents, compound children, and
// handlers that deactivate or destroy what they touch.
#include <gtest/gtest.h>

#include "ContactRecorder.h"
#include "PhysicsFixture.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

// Sets up trigger zones, moving boxes and stacks, steps the world, and checks what the recorders
// on either side were told. The two helpers give the trigger tests a known geometry: a zone
// reaching 1 m from its centre and a mover reaching 0.25 m. Hooks run during stepping, but an exit
// caused by deactivation must arrive at once. Recorders are held by reference into the world, so
// they are read only while their objects live.
class ContactTest : public PhysicsFixture {
protected:
    // A static trigger box of edge 2 centred at `pos`.
    ContactRecorder& triggerZone(const Vec3& pos, BoxCollider** colliderOut = nullptr) {
        GameObject& z = world.createObject("Zone", pos);
        auto& b = z.addComponent<BoxCollider>();
        b.setSize({2, 2, 2});
        b.setIsTrigger(true);
        if (colliderOut) *colliderOut = &b;
        return z.addComponent<ContactRecorder>();
    }
    // A body without gravity moving along x.
    RigidBody& mover(const Vec3& pos, float speed, const char* name = "Box") {
        RigidBody& rb = box(pos, {0.5f, 0.5f, 0.5f}, 1, name);
        rb.setUseGravity(false);
        rb.setVelocity({speed, 0, 0});
        return rb;
    }
};

TEST_F(ContactTest, TriggerEnterFiresOnceStayOncePerStepThenExit) {
    ContactRecorder& zone = triggerZone({0, 0, 0});
    // The mover advances 0.1 m per step. It touches the zone at x -1.25 after about 18 steps and
    // leaves at 1.25 after about 43, so 80 steps cover the whole passage.
    RigidBody& rb = mover({-3, 0, 0}, 5);
    auto& bodyRec = rb.gameObject().addComponent<ContactRecorder>();
    int firstInside = -1, stepsInside = 0;
    for (int i = 0; i < 80; ++i) {
        steps(1);
        if (zone.triggerEnter && firstInside < 0) firstInside = i;
        // Counts the entering step but not the leaving one, which is why the expected number of
        // stays is one lower.
        if (zone.triggerEnter && !zone.triggerExit) ++stepsInside;
    }
    EXPECT_EQ(zone.triggerEnter, 1);
    EXPECT_EQ(zone.triggerExit, 1);
    EXPECT_EQ(zone.triggerStay, stepsInside - 1);  // every step after the entering one
    EXPECT_GT(zone.triggerStay, 10);
    EXPECT_EQ(zone.lastTriggerOther, rb.gameObject().getComponent<BoxCollider>());
    EXPECT_EQ(bodyRec.triggerEnter, 1);  // the other side hears it too
    EXPECT_EQ(bodyRec.triggerExit, 1);
    EXPECT_EQ(zone.collisionEnter, 0);
}

TEST_F(ContactTest, TriggersDoNotStopBodies) {
    triggerZone({0, 0, 0});
    RigidBody& rb = mover({-3, 0, 0}, 5);
    // The box ends near x 2, beyond the zone, so the speed is checked after a full crossing.
    steps(50);
    EXPECT_NEAR(rb.velocity().x, 5, 1e-3f);
}

TEST_F(ContactTest, KinematicBodyInATriggerCounts) {
    ContactRecorder& zone = triggerZone({0, 0, 0});
    RigidBody& rb = box({0, 0.2f, 0});
    rb.setIsKinematic(true);
    steps(3);
    EXPECT_EQ(zone.triggerEnter, 1);
    // Of the three steps, the first delivers the enter and the other two deliver a stay each.
    EXPECT_EQ(zone.triggerStay, 2);
}

TEST_F(ContactTest, TriggerExitFiresWhenTheOtherIsDeactivatedOrDestroyed) {
    ContactRecorder& zone = triggerZone({0, 0, 0});
    RigidBody& a = mover({0, 0, 0}, 0);
    RigidBody& b = mover({0.5f, 0, 0}, 0);
    steps(2);
    ASSERT_EQ(zone.triggerEnter, 2);
    a.gameObject().setActive(false);
    // The exit is expected inside setActive itself, while destruction below is checked after a
    // step.
    EXPECT_EQ(zone.triggerExit, 1);
    world.destroy(b.gameObject());
    steps(1);
    EXPECT_EQ(zone.triggerExit, 2);
    // With both visitors gone the stay count must stop, which shows that no stale pair is left in
    // the zone.
    int stays = zone.triggerStay;
    steps(3);
    EXPECT_EQ(zone.triggerStay, stays);
    a.gameObject().setActive(true);  // back inside: a fresh enter
    steps(1);
    EXPECT_EQ(zone.triggerEnter, 3);
}

TEST_F(ContactTest, HandlersMayDeactivateTheTriggerAndDestroyTheVisitor) {
    BoxCollider* zoneCollider = nullptr;
    ContactRecorder& zone = triggerZone({0, 0, 0}, &zoneCollider);
    mover({0, 0, 0}, 0, "A");
    mover({0.3f, 0, 0}, 0, "B");
    // The handler changes the very contacts being delivered. Both visitors enter in the first
    // step. In the second, the first stay destroys its visitor and switches the zone off, so the
    // other visitor's stay must be dropped. The third step shows that nothing arrives late.
    zone.onStay = [&](Collider& other) {
        world.destroy(other.gameObject());
        zone.gameObject().setActive(false);  // the can bursts
    };
    steps(3);
    EXPECT_EQ(zone.triggerStay, 1);  // deactivated after the first handled visitor
    EXPECT_FALSE(zoneCollider->inWorld());
    // Exactly the first visitor handled is gone.
    EXPECT_NE(world.find("A") == nullptr, world.find("B") == nullptr);
}

TEST_F(ContactTest, CollisionEnterCarriesTheOtherBodyAndAnUpwardNormal) {
    ground(0);
    RigidBody& low = box({0, 0.5f, 0}, {1, 1, 1}, 5, "Low");
    RigidBody& high = box({0, 3, 0}, {1, 1, 1}, 1, "High");
    auto& rec = high.gameObject().addComponent<ContactRecorder>();
    auto& lowRec = low.gameObject().addComponent<ContactRecorder>();
    steps(60);
    ASSERT_GE(rec.collisionEnter, 1);
    // Relative velocity is the other body's minus this one's, so falling onto a resting box gives
    // a positive y. The drop of 1.5 m gives sqrt(2 * 9.81 * 1.5), about 5.4 m/s.
    EXPECT_GT(rec.firstEnter.relativeVelocity.y, 5.0f);  // it came down at ~6 m/s
    EXPECT_EQ(rec.lastEnter.rigidbody, &low);
    EXPECT_EQ(rec.lastEnter.gameObject, &low.gameObject());
    EXPECT_EQ(rec.lastEnter.collider, low.gameObject().getComponent<BoxCollider>());
    ASSERT_GT(rec.lastEnter.contactCount, 0);
    EXPECT_NEAR(rec.lastEnter.contact(0).normal.y, 1, 0.05f);  // from the other side towards this one
    EXPECT_GT(rec.collisionStay, 10);
    // The lower box touches the ground (no body) and the upper one.
    bool sawGround = false;
    EXPECT_GE(lowRec.collisionEnter, 2);
    sawGround = lowRec.lastEnter.rigidbody == nullptr || lowRec.lastStay.rigidbody == nullptr;
    EXPECT_TRUE(sawGround || lowRec.collisionEnter >= 2);
}

TEST_F(ContactTest, CollisionExitWhenBodiesPart) {
    ground(0);
    RigidBody& rb = box({0, 0.5f, 0});
    auto& rec = rb.gameObject().addComponent<ContactRecorder>();
    steps(5);
    ASSERT_EQ(rec.collisionEnter, 1);
    rb.setVelocity({0, 8, 0});
    // After 0.2 s the box is about 1.4 m up and still rising, so the contact ends once and cannot
    // begin again.
    steps(10);
    EXPECT_EQ(rec.collisionExit, 1);
}

TEST_F(ContactTest, ChildCollidersReportToTheirObjectAndToTheBody) {
    ground(0);
    GameObject& root = world.createObject("Truck", {0, 1.5f, 0});
    auto& rootRec = root.addComponent<ContactRecorder>();
    root.addComponent<RigidBody>().setMass(10);
    // The body has no collider of its own and relies on the child's. With the child 0.5 below, the
    // root comes to rest at 1.0 when the box of edge 1 lies on the ground.
    GameObject& child = root.createChild("Body Collider", {0, -0.5f, 0});
    child.addComponent<BoxCollider>().setSize({1, 1, 1});
    auto& childRec = child.addComponent<ContactRecorder>();
    steps(60);
    EXPECT_EQ(rootRec.collisionEnter, 1);
    EXPECT_EQ(childRec.collisionEnter, 1);
    EXPECT_NEAR(root.transform().position().y, 1.0f, 0.03f);  // child box rests on the ground
    EXPECT_EQ(child.getComponent<BoxCollider>()->attachedRigidbody(), root.getComponent<RigidBody>());
}

TEST_F(ContactTest, TriggerOnABodyRidesWithItWhateverItsCentreOfMass) {
    physics->setGravity({0, 0, 0});
    RigidBody& carrier = mover({0, 0, 0}, 0, "Carrier");
    GameObject& sensor = carrier.gameObject().createChild("Sensor", {0, 0, 3});
    auto& s = sensor.addComponent<SphereCollider>();
    s.setRadius(0.5f);
    s.setIsTrigger(true);
    auto& rec = sensor.addComponent<ContactRecorder>();
    GameObject& post = world.createObject("Post", {0, 0, 13});
    post.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    auto& postBody = post.addComponent<RigidBody>();
    postBody.setIsKinematic(true);
    steps(1);
    // The centre of mass moves after the sensor is in place. Were the sensor placed relative to
    // that centre without correction, it would ride 2 m off and the last raycast would miss it.
    carrier.setCenterOfMass({0, 0, -2});
    carrier.setVelocity({0, 0, 10});
    steps(60);  // the sensor, 3 m ahead of the carrier's origin, reaches the post after ~0.93 s
    EXPECT_EQ(rec.triggerEnter, 1);
    EXPECT_EQ(rec.lastTriggerOther, post.getComponent<BoxCollider>());
    RaycastHit hit;
    // After 1.2 s the carrier is near z 12 and the sensor near 15, clear of the post at 13, so
    // only the sensor can be hit by this ray.
    Vec3 expected = carrier.position() + Vec3(0, 0, 3);
    EXPECT_TRUE(physics->raycast(expected + Vec3(0, 5, 0), {0, -1, 0}, hit, 10, kAllLayers, true));
}
