// Rigid bodies: gravity, kinematic bodies, forces, centre of mass, constraints, teleports.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

using BodyTest = PhysicsFixture;

// Bodies made by the fixture are stepped in fixed 0.02 s steps, and each test compares the rigid
// body, its transform or a raycast with a result worked out by hand. Most tests follow one path:
// create a body, change a setting, step, then read back. Where a check comes straight after a
// setter with no step between, it requires the change to take effect at once. In this first test
// 50 steps make one second, so the drop is 0.5 * 9.81 = 4.905 m. One plain Euler update per step
// would miss that by about 0.1 m, twice the tolerance.
TEST_F(BodyTest, FreeFallDropsAboutFourPointNineMetresInOneSecond) {
    RigidBody& rb = box({0, 100, 0});
    rb.setAngularDrag(0);
    steps(50);
    EXPECT_NEAR(rb.position().y, 100 - 4.905f, 0.05f);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f);
    // The transform has to follow the body after stepping, since other code reads the object's
    // place from there.
    EXPECT_NEAR(rb.transform().position().y, rb.position().y, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyIgnoresGravityFollowsItsTransformAndStaysPutWhenReleased) {
    RigidBody& rb = box({0, 10, 0});
    rb.setIsKinematic(true);
    steps(25);
    EXPECT_FLOAT_EQ(rb.position().y, 10);
    // While kinematic, the transform is the input and the body follows it, the reverse of the free
    // fall case.
    rb.transform().setPosition({3, 20, 0});
    steps(5);
    EXPECT_FLOAT_EQ(rb.position().x, 3);
    EXPECT_FLOAT_EQ(rb.position().y, 20);
    rb.setIsKinematic(false);
    // A single step from rest falls only about 9.81 * 0.02 * 0.02 = 0.004 m, which fits the 0.01
    // tolerance. Speed built up while kinematic would show here.
    steps(1);
    EXPECT_NEAR(rb.position().x, 3, 1e-4f);
    EXPECT_NEAR(rb.position().y, 20, 0.01f);  // starts falling from where it was put, at rest
    EXPECT_LT(rb.velocity().y, 0);
}

TEST_F(BodyTest, BoxRestsOnTheGround) {
    ground(0);
    RigidBody& rb = box({0, 2, 0});
    // The fall of 1.5 m takes about 0.55 s, so three seconds leave ample time to settle. The
    // centre then stands half an edge, 0.5, above the ground.
    steps(150);
    EXPECT_NEAR(rb.position().y, 0.5f, 0.03f);
    EXPECT_LT(rb.velocity().length(), 0.05f);
}

// One row of the force mode table: the mode under test and the speed it must produce.
struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, mass 2, input 10 along x
};

// Takes the physics fixture and a ForceCase parameter together, so the test body runs once for
// each row in a fresh fixture.
class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByTheModesRule) {
    physics->setGravity({0, 0, 0});
    RigidBody& rb = box({0, 0, 0}, {1, 1, 1}, 2);
    steps(1);
    rb.addForce({10, 0, 0}, GetParam().mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
    steps(1);  // forces act for one step only
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
}

// With input 10, mass 2 and a 0.02 s step: Force gives 10 / 2 * 0.02 = 0.1, Acceleration leaves
// out the mass and gives 10 * 0.02 = 0.2, Impulse leaves out the time and gives 10 / 2 = 5, and
// VelocityChange leaves out both and gives 10.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f}, ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST_F(BodyTest, TorqueSpinsAboutTheWorldAxisAndRelativeTorqueAboutTheLocalOne) {
    physics->setGravity({0, 0, 0});
    RigidBody& a = box({0, 0, 0});
    RigidBody& b = box({5, 0, 0});
    a.setAngularDrag(0);
    b.setAngularDrag(0);
    b.transform().setRotation(Quat::euler(0, 90, 0));  // local x is world -z
    steps(1);
    // VelocityChange leaves the inertia out, so a torque of 1 must give exactly 1 rad/s. The
    // expected values then depend on the axis alone.
    a.addTorque({0, 0, 1}, ForceMode::VelocityChange);
    b.addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(a.angularVelocity().z, 1, 1e-3f);
    EXPECT_NEAR(b.angularVelocity().z, -1, 1e-3f);
}

// Bullet places a body's origin at its centre of mass, while position() reports the object's
// origin. Shifting the centre therefore needs an equal correction elsewhere, or the object would
// jump by the offset.
TEST_F(BodyTest, MovingTheCentreOfMassDoesNotMoveTheBody) {
    physics->setGravity({0, 0, 0});
    RigidBody& rb = box({1, 2, 3});
    steps(2);
    EXPECT_NEAR(rb.centerOfMass().y, 0, 1e-5f);
    rb.setCenterOfMass({0, -0.4f, 0.2f});
    steps(5);
    EXPECT_NEAR(rb.position().x, 1, 1e-5f);
    EXPECT_NEAR(rb.position().y, 2, 1e-5f);
    EXPECT_NEAR(rb.position().z, 3, 1e-5f);
    // The offset is in local space and the body is not rotated, so the world height is 2 - 0.4 =
    // 1.6.
    EXPECT_NEAR(rb.worldCenterOfMass().y, 1.6f, 1e-5f);
    rb.setCenterOfMass({0, 0, 0});
    steps(1);
    EXPECT_NEAR(rb.position().y, 2, 1e-5f);
}

TEST_F(BodyTest, LowCentreOfMassKeepsATallBoxUpright) {
    ground(0);
    RigidBody& rb = box({0, 1.01f, 0}, {0.5f, 2, 0.5f}, 10);
    // The centre of mass now lies 0.1 above the base instead of 1.0. The box tips over once the
    // centre passes the lower edge, 0.25 out from the middle: at about atan(0.25 / 1.0) = 14
    // degrees without the shift, but about atan(0.25 / 0.1) = 68 degrees with it. A start at 25
    // degrees lies between the two, so the box rights itself only if the shift counts.
    rb.setCenterOfMass({0, -0.9f, 0});
    rb.transform().setRotation(Quat::euler(0, 0, 25));
    steps(150);
    EXPECT_LT(angleBetween(rb.rotation(), Quat::identity()), 3.0f);
}

TEST_F(BodyTest, SettingTheTransformTeleportsAndKeepsTheVelocity) {
    RigidBody& rb = box({0, 100, 0});
    steps(10);
    Vec3 v = rb.velocity();
    // Writing the transform of a dynamic body moves it but must not reset its motion. The next
    // step goes on from the saved velocity with one more step of gravity.
    rb.transform().setPosition({50, 10, 0});
    steps(1);
    EXPECT_NEAR(rb.position().x, 50, 1e-4f);
    EXPECT_NEAR(rb.position().y, 10 + v.y * 0.02f, 0.05f);
    EXPECT_NEAR(rb.velocity().y, v.y - 9.81f * 0.02f, 0.01f);
    // No step follows, so setPosition has to write through to the transform immediately.
    rb.setPosition({-5, 10, 0});
    EXPECT_FLOAT_EQ(rb.transform().position().x, -5);
}

TEST_F(BodyTest, FrozenRotationIsAboutTheBodysOwnAxes) {
    physics->setGravity({0, 0, 0});
    RigidBody& rb = box({0, 0, 0});
    rb.setAngularDrag(0);
    rb.transform().setRotation(Quat::euler(0, 90, 0));  // local x along world -z
    steps(1);
    rb.setAngularVelocity({0, 0, 3});  // spin about local x
    // Freezing an axis also removes the spin already present about it, and the check below runs
    // before any step. The freeze follows the body's axes: world z is local x here, so a freeze
    // about world x would leave the spin of 3 untouched.
    rb.setConstraints(RigidbodyConstraints::FreezeRotationX);
    EXPECT_NEAR(rb.angularVelocity().length(), 0, 1e-4f);
    rb.addTorque({0, 0, 5});   // about local x: no effect
    rb.addTorque({0, 5, 0});   // about local y: spins
    steps(5);
    // World z stays at rest while world y, which is also local y, turns freely.
    EXPECT_NEAR(rb.angularVelocity().z, 0, 1e-4f);
    EXPECT_GT(rb.angularVelocity().y, 0.1f);
    rb.setConstraints(RigidbodyConstraints::None);  // replaced whole
    rb.addTorque({0, 0, 5});
    steps(1);
    EXPECT_GT(std::fabs(rb.angularVelocity().z), 0.01f);
}

TEST_F(BodyTest, FrozenPositionsHoldAlongWorldAxes) {
    RigidBody& rb = box({0, 10, 0});
    rb.setConstraints(RigidbodyConstraints::FreezePositionY);
    // At 5 m/s for 0.2 s the body covers about 1 m along x, while gravity would have pulled it
    // down about 0.2 m if y were not held.
    rb.addForce({5, 0, 0}, ForceMode::VelocityChange);
    steps(10);
    EXPECT_NEAR(rb.position().y, 10, 1e-4f);
    EXPECT_GT(rb.position().x, 0.5f);
}

TEST_F(BodyTest, AngularSpeedIsCappedAtTheMaximum) {
    physics->setGravity({0, 0, 0});
    RigidBody& rb = box({0, 0, 0});
    rb.setMaxAngularVelocity(10);
    steps(1);
    // The request is ten times the limit, and the speed is read after a step, when the cap must
    // have been applied.
    rb.setAngularVelocity({0, 100, 0});
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().length(), 10, 0.1f);
}

TEST_F(BodyTest, DeactivatedBodyLeavesTheWorldAndComesBackWhereItWas) {
    RigidBody& rb = box({0, 10, 0});
    steps(5);
    float y = rb.position().y;
    // Deactivation takes the body out of the world without waiting for a step, so the body count
    // and the raycast must already agree.
    rb.gameObject().setActive(false);
    EXPECT_FALSE(rb.inWorld());
    EXPECT_EQ(physics->bodyCount(), 0);
    RaycastHit hit;
    EXPECT_FALSE(physics->raycast({0, 20, 0}, {0, -1, 0}, hit));
    steps(20);
    // The position stays readable while the body is out of the world, and the steps in between do
    // not change it.
    EXPECT_FLOAT_EQ(rb.position().y, y);
    // Coming back is just as immediate: the raycast finds the collider before the next step, and
    // that step lets gravity act again.
    rb.gameObject().setActive(true);
    EXPECT_TRUE(rb.inWorld());
    EXPECT_TRUE(physics->raycast({0, 20, 0}, {0, -1, 0}, hit));
    steps(1);
    EXPECT_LT(rb.position().y, y);
}

TEST_F(BodyTest, TimeScaleZeroStopsTheSimulation) {
    RigidBody& rb = box({0, 10, 0});
    // With scaled time at zero no physics step may run at all, which the step count proves more
    // strictly than the unchanged height.
    world.time().timeScale = 0;
    steps(20);
    EXPECT_FLOAT_EQ(rb.position().y, 10);
    EXPECT_EQ(physics->stepCount(), 0u);
}

TEST_F(BodyTest, InvalidSettingsAreLoggedAndReplaced) {
    LogCapture log;
    RigidBody& rb = box({0, 0, 0});
    rb.setMass(-3);
    EXPECT_GT(rb.mass(), 0);
    rb.setMaxAngularVelocity(NAN);
    EXPECT_GT(rb.maxAngularVelocity(), 0);
    physics->setGravity({NAN, 0, 0});
    // The y given was 0, not NaN, so reading -9.81 shows that one bad component discards the whole
    // vector.
    EXPECT_FLOAT_EQ(physics->gravity().y, -9.81f);
    // Three bad settings were made, and each has to leave at least one log line.
    EXPECT_GE(log.lines().size(), 3u);
}

namespace {
// Builds a complete world of its own for each call, so two runs share no objects. The prefs and
// the application are declared before the world and so are destroyed after it, which keeps the
// pointers given to the world valid for its whole life.
std::vector<Vec3> runStack(int frames) {
    Prefs prefs;
    Application app("/tmp/truckduel-physics-test", "physics.test");
    World w;
    w.setPrefs(&prefs);
    w.setApp(&app);
    w.emplaceSystem<PhysicsWorld>();
    GameObject& g = w.createObject("Ground", {0, -0.5f, 0});
    g.addComponent<BoxCollider>().setSize({50, 1, 50});
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 6; ++i) {
        // Each box is shifted 0.1 along x and turned 7 degrees further than the one below, so the
        // last starts at x 0.5 and y 5.85, turned 35 degrees. The uneven stack makes many
        // contacts, where a change in solving order would show.
        GameObject& o = w.createObject("B", {0.1f * static_cast<float>(i), 0.6f + 1.05f * static_cast<float>(i), 0});
        o.addComponent<BoxCollider>();
        bodies.push_back(&o.addComponent<RigidBody>());
        o.transform().setRotation(Quat::euler(0, 7.0f * static_cast<float>(i), 3));
    }
    for (int f = 0; f < frames; ++f) w.step(0.02f);
    std::vector<Vec3> out;
    // Positions are copied out because the world, and the bodies with it, are gone once the
    // function returns.
    for (RigidBody* b : bodies) out.push_back(b->position());
    return out;
}
}  // namespace

TEST(BodyDeterminism, SameInputsGiveTheSameResults) {
    auto a = runStack(120), b = runStack(120);
    ASSERT_EQ(a.size(), b.size());
    // The comparison is exact on purpose: a tolerance would hide small differences that grow over
    // longer runs.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
}

TEST_F(BodyTest, KinematicMovePushesDynamicBodiesAndArrives) {
    physics->setGravity({0, 0, 0});
    RigidBody& pusher = box({0, 0, 0}, {1, 1, 1}, 1, "Pusher");
    pusher.setIsKinematic(true);
    RigidBody& ball = box({1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, "Ball");
    steps(1);
    for (int i = 1; i <= 20; ++i) {
        // Moves of 0.1 m per 0.02 s step amount to 5 m/s. The half extents are 0.5 and 0.25, so
        // the gap of 0.45 closes during the fifth move, and from then on the pusher drives the
        // other box. The pusher itself must arrive at its target in every step, whatever it
        // touches.
        pusher.movePosition({0.1f * static_cast<float>(i), 0, 0});
        steps(1);
        EXPECT_NEAR(pusher.position().x, 0.1f * static_cast<float>(i), 1e-4f);
    }
    EXPECT_GT(ball.position().x, 1.7f);  // shoved along at about 5 m/s
    EXPECT_GT(ball.velocity().x, 3.0f);
}

TEST_F(BodyTest, ResizingAColliderRebuildsItsShape) {
    RigidBody& rb = box({0, 0, 0});
    rb.setIsKinematic(true);
    wake();
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    // The top face rises from 0.5 to 1.5, so the ray from height 5 gets one metre shorter. No step
    // runs in between, so the query must already see the new shape.
    rb.gameObject().getComponent<BoxCollider>()->setSize({1, 3, 1});
    ASSERT_TRUE(physics->raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
}

TEST_F(BodyTest, IgnoredLayerPairsPassThroughEachOther) {
    BoxCollider& g = ground(0);
    g.gameObject().setLayer(8);
    RigidBody& ghost = box({0, 2, 0}, {1, 1, 1}, 1, "Ghost");
    ghost.gameObject().setLayer(9);
    RigidBody& solid = box({3, 2, 0}, {1, 1, 1}, 1, "Solid");
    // The pair is given as 8 and 9 but asked for as 9 and 8, since the rule has to hold in both
    // orders. The solid box keeps its own layer and shows that the ground still stops others.
    physics->ignoreLayerCollision(8, 9);
    EXPECT_FALSE(physics->layersCollide(9, 8));
    steps(60);
    EXPECT_LT(ghost.position().y, -1);
    EXPECT_NEAR(solid.position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, InstantiatedTemplateBodiesAndJointsPointIntoTheCopy) {
    GameObject& tpl = world.createTemplate("TruckTemplate");
    tpl.addComponent<BoxCollider>().setSize({2, 0.5f, 3});
    auto& chassis = tpl.addComponent<RigidBody>();
    chassis.setMass(500);
    chassis.setIsKinematic(true);
    GameObject& wheel = tpl.createChild("Wheel", {1.3f, 0, 1});
    wheel.addComponent<SphereCollider>().setRadius(0.4f);
    wheel.addComponent<RigidBody>().setMass(20);
    auto& hinge = wheel.addComponent<HingeJoint>();
    hinge.setConnectedBody(&chassis);
    steps(2);
    EXPECT_EQ(physics->bodyCount(), 0);  // templates stay out of the world
    // The hinge in the template points at the template's chassis. Copying has to redirect that
    // pointer to the copied chassis, or the new wheel would hang on a body that never enters the
    // world.
    GameObject& copy = world.instantiate(tpl, {0, 5, 0}, Quat::identity());
    steps(30);
    EXPECT_EQ(physics->bodyCount(), 2);
    auto* copyChassis = copy.getComponent<RigidBody>();
    auto* copyHinge = copy.transform().find("Wheel")->gameObject().getComponent<HingeJoint>();
    ASSERT_NE(copyHinge, nullptr);
    EXPECT_EQ(copyHinge->connectedBody(), copyChassis);
    EXPECT_TRUE(copyHinge->inWorld());
    auto* copyWheel = copyHinge->gameObject().getComponent<RigidBody>();
    // In 0.6 s a loose wheel would have fallen almost 1.8 m, so its height proves that the hinge
    // really holds.
    EXPECT_NEAR(copyWheel->position().y, 5, 0.01f);  // held by the kinematic chassis
}

TEST_F(BodyTest, MovingAChildColliderReshapesTheBody) {
    RigidBody& rb = box({0, 0, 0}, {1, 1, 1}, 1, "Body");
    rb.setIsKinematic(true);
    rb.setCenterOfMass({0, 0, 0});
    GameObject& arm = rb.gameObject().createChild("Arm", {3, 0, 0});
    arm.addComponent<SphereCollider>().setRadius(0.5f);
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({3, 5, 0}, {0, -1, 0}, hit));
    // A hit reports the child that owns the collider, not the object carrying the rigid body.
    EXPECT_EQ(&hit.collider->gameObject(), &arm);
    arm.transform().setLocalPosition({-3, 0, 0});
    // Unlike the resize test, this one steps before it queries, so it asks for the moved child
    // only after an update. The old place must then be empty as well.
    steps(1);
    EXPECT_FALSE(physics->raycast({3, 5, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(physics->raycast({-3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &arm);
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

TEST_F(BodyTest, ACylinderOnItsSideRestsAtItsRadiusAndStaysStill) {
    ground(0);
    GameObject& o = world.createObject("Wheel", {0, 0.61f, 0});
    auto& cyl = o.addComponent<CylinderCollider>();
    // Direction 0 lays the cylinder along x, so it rests on its curved side and is free to roll
    // along z.
    cyl.setDirection(0);
    cyl.setRadius(0.6f);
    cyl.setHeight(0.5f);
    auto& rb = o.addComponent<RigidBody>();
    rb.setMass(40);
    steps(50);
    EXPECT_NEAR(rb.position().y, 0.6f, 0.005f);
    EXPECT_NEAR(rb.inertiaTensor().x, 0.5f * 40 * 0.36f, 1e-3f);  // a solid disc about its axle
    // The start value is taken after a second of settling, so the ten seconds that follow measure
    // slow rolling alone and not the landing.
    float z = rb.position().z;
    steps(500);
    EXPECT_NEAR(rb.position().z, z, 0.01f);
    EXPECT_LT(rb.velocity().length(), 0.005f);
}
