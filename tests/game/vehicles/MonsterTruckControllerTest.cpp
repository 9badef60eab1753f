// The truck controller's physics-step commands, grounded probe, centre of
// mass switch and engine sound.
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/race/UserInputControl.h"
#include "tests/game/vehicles/TruckRig.h"

// Constructs the component on its own, with no object or world, and never steps it, so the values
// read are the plain member defaults. Later tests count on some of them: an angularSpeed of 100
// turns a throttle of 0.5 into a wheel target of 50.
TEST(MonsterTruckController, DefaultsAsANewComponent) {
    MonsterTruckController c;
    EXPECT_EQ(c.angularSpeed, 100);
    EXPECT_EQ(c.skidWidth, 0.5f);
    EXPECT_TRUE(c.allWheelDrive);
    EXPECT_FALSE(c.allWheelTurn);
    EXPECT_TRUE(c.allWheelBrake);
    // An empty layer mask: no layer counts as drivable until a mask is set.
    EXPECT_EQ(c.drivable, 0u);
    EXPECT_EQ(c.wheelJoints.size(), 4u);
    EXPECT_EQ(c.steeringJoint.size(), 4u);
    EXPECT_FALSE(c.AIControl);
}

// Separates the three commands one step writes: the motor's target speed, its force and the brake
// constraint. Each case builds its own rig, so no motor or constraint carries over from the case
// before.
TEST(MonsterTruckController, MotorForceNeedsThrottleBeyondTheDeadZoneAndNoJump) {
    struct Case {
        float throttle, jump;
        bool force, braked;
    };
    // The cases sit on both sides of each limit. Throttle must go beyond 0.05 in either direction:
    // 0.05 gives no force, 0.06 gives all of it. A jump axis of 0.1 already cuts the force but
    // does not brake yet; at 0.11 the wheels lock.
    const Case cases[] = {{0.05f, 0, false, false}, {-0.05f, 0, false, false}, {0.06f, 0, true, false},
                          {-1, 0, true, false},     {1, 0.1f, false, false},   {1, 0.11f, false, true},
                          {0, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.throttle << " jump " << c.jump);
        TruckRig t;
        t.ctl->torque = 900;
        t.ctl->angularSpeed = 700;
        t.ctl->aiInput = c.throttle;
        t.input().overrideAxis("Jump", c.jump);
        t.run(1);
        for (int i = 0; i < 4; ++i) {
            // The target speed is written even when the force is zero: a throttle of 0.05 still
            // gives 700 * 0.05 = 35. Only the force decides whether the motor pushes.
            EXPECT_FLOAT_EQ(t.wheel(i).motor().targetVelocity, 700 * c.throttle);
            EXPECT_FLOAT_EQ(t.wheel(i).motor().force, c.force ? 900 : 0);
            EXPECT_EQ(t.wheels[static_cast<size_t>(i)]->constraints(),
                      c.braked ? eng::RigidbodyConstraints::FreezeRotationX : eng::RigidbodyConstraints::None);
        }
    }
}

// Only joint 3 starts with freeSpin set, so finding it on joint 2 as well shows that both rear
// wheels receive joint 3's motor, with speed 100 * 0.5 = 50 and force 500 filled in.
TEST(MonsterTruckController, RearDriveCopiesJointThreesMotorAndLeavesTheFront) {
    TruckRig t;
    t.ctl->allWheelDrive = false;
    t.ctl->torque = 500;
    t.ctl->aiInput = 0.5f;
    // Values the controller would not work out from these settings, so any write to the front
    // motor shows up below.
    t.wheel(0).setMotor({123, 7, false});
    t.wheel(2).setMotor({0, 0, false});
    t.wheel(3).setMotor({0, 0, true});
    t.run(1);
    EXPECT_FLOAT_EQ(t.wheel(0).motor().targetVelocity, 123);
    EXPECT_FLOAT_EQ(t.wheel(0).motor().force, 7);
    for (int i : {2, 3}) {
        EXPECT_TRUE(t.wheel(i).motor().freeSpin);
        EXPECT_FLOAT_EQ(t.wheel(i).motor().targetVelocity, 50);
        EXPECT_FLOAT_EQ(t.wheel(i).motor().force, 500);
    }
}

// The brake overwrites a wheel's constraints instead of adding to them, and releasing it writes
// None. The rear wheels' earlier FreezePositionY is therefore lost for good, while the front
// wheel, left out of braking, keeps its own through both steps.
TEST(MonsterTruckController, BrakeReplacesTheConstraintsOfTheBrakedWheelsOnly) {
    TruckRig t;
    t.ctl->allWheelBrake = false;
    t.wheels[0]->setConstraints(eng::RigidbodyConstraints::FreezePositionY);
    t.wheels[2]->setConstraints(eng::RigidbodyConstraints::FreezePositionY);
    t.input().overrideAxis("Jump", 1);
    t.run(1);
    EXPECT_EQ(t.wheels[0]->constraints(), eng::RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(t.wheels[2]->constraints(), eng::RigidbodyConstraints::FreezeRotationX);
    EXPECT_EQ(t.wheels[3]->constraints(), eng::RigidbodyConstraints::FreezeRotationX);
    t.input().overrideAxis("Jump", 0);
    t.run(1);
    EXPECT_EQ(t.wheels[2]->constraints(), eng::RigidbodyConstraints::None);
    EXPECT_EQ(t.wheels[0]->constraints(), eng::RigidbodyConstraints::FreezePositionY);
}

// Every joint gets a different spring, so the result tells which one was copied: joint 1's 800 for
// the front pair, joint 2's 600 for the rear pair. The front target is 30 * 0.5 = 15 degrees, and
// the rear turns the other way by half of that, -7.5.
TEST(MonsterTruckController, SteeringTakesJointOnesSpringAndRearCounterSteersOnlyWithAllWheelTurn) {
    for (bool allTurn : {false, true}) {
        SCOPED_TRACE(allTurn);
        TruckRig t;
        t.ctl->MaxTurnAngle = 30;
        t.ctl->horizontalInput = 0.5f;
        t.ctl->allWheelTurn = allTurn;
        t.steer(0).setSpring({1, 2, 0});
        t.steer(1).setSpring({800, 40, 0});
        t.steer(2).setSpring({600, 30, 5});
        t.steer(3).setSpring({1, 1, 9});
        t.run(1);
        for (int i : {0, 1}) {
            EXPECT_FLOAT_EQ(t.steer(i).spring().spring, 800);
            EXPECT_FLOAT_EQ(t.steer(i).spring().damper, 40);
            EXPECT_FLOAT_EQ(t.steer(i).spring().targetPosition, 15);
        }
        if (allTurn) {
            for (int i : {2, 3}) {
                EXPECT_FLOAT_EQ(t.steer(i).spring().spring, 600);
                EXPECT_FLOAT_EQ(t.steer(i).spring().targetPosition, -7.5f);
            }
        } else {
            // Without rear steering the two rear joints are not written at all, so they keep their
            // differing targets.
            EXPECT_FLOAT_EQ(t.steer(2).spring().targetPosition, 5);
            EXPECT_FLOAT_EQ(t.steer(3).spring().targetPosition, 9);
        }
    }
}

// Both throttle sources hold a value throughout, 0.3 from the computer and 0.8 from the input
// component, so the result shows which one AIControl selects.
TEST(MonsterTruckController, ThrottleComesFromTheInputComponentUnlessUnderComputerControl) {
    TruckRig t;
    auto& uic = t.root->addComponent<UserInputControl>();
    uic.Acceleration = 0.8f;
    uic._Acceleration = true;  // keeps it from decaying
    t.ctl->aiInput = 0.3f;
    t.run(1);
    EXPECT_FLOAT_EQ(t.ctl->verticalInput, 0.3f);
    t.ctl->AIControl = false;
    t.run(1);
    // A lower bound only, since the held input may rise further during the step. The next check
    // therefore uses the throttle the controller really took.
    EXPECT_GE(t.ctl->verticalInput, 0.8f);
    EXPECT_FLOAT_EQ(t.wheel(0).motor().targetVelocity, t.ctl->angularSpeed * t.ctl->verticalInput);
}

// Disabling does not reset the motors: the joints keep driving at 100 * 1 with force 900, and the
// reversed throttle never reaches them. Whoever disables the controller has to stop the wheels
// separately.
TEST(MonsterTruckController, DisabledControllerLeavesTheJointsAsLastWritten) {
    TruckRig t;
    t.ctl->torque = 900;
    t.ctl->aiInput = 1;
    t.run(1);
    t.ctl->setEnabled(false);
    t.ctl->aiInput = -1;
    t.run(3);
    EXPECT_FLOAT_EQ(t.wheel(0).motor().targetVelocity, 100);
    EXPECT_FLOAT_EQ(t.wheel(0).motor().force, 900);
}

// The ground's top face is at y = 0 and the truck's origin at y = 2. A probe of 3 reaches it, one
// of 1.5 ends short, and a mask for layer 9 ignores ground that lies on layer 8.
TEST(MonsterTruckController, DownForceOnlyOverDrivableGroundWithinTheProbe) {
    constexpr int kGround = 8;
    struct Case {
        uint32_t mask;
        float probe;
        bool pressed;
    };
    // Drivable ground 2 m below the chassis origin; an ordinary box 1 m below it
    // sits closer but is not drivable.
    for (const Case& c : {Case{eng::layerMask(kGround), 3, true}, Case{eng::layerMask(kGround), 1.5f, false},
                          Case{eng::layerMask(9), 3, false}}) {
        SCOPED_TRACE(testing::Message() << c.mask << " probe " << c.probe);
        TruckRig t(false, false, {0, 2, 0});
        eng::GameObject& ground = t.world.createObject("Ground", {0, -0.5f, 0});
        ground.setLayer(kGround);
        ground.addComponent<eng::BoxCollider>().setSize({50, 1, 50});
        eng::GameObject& rock = t.world.createObject("Rock", {6, 1, 0});  // beside the truck, under no probe
        rock.addComponent<eng::BoxCollider>();
        t.ctl->drivable = c.mask;
        t.ctl->Raydistance = c.probe;
        t.ctl->downForce = 50;
        t.run(1);
        EXPECT_EQ(t.ctl->grounded(), c.pressed);
        // One step's change of speed: force 50 over mass 100, times the step length. The zero in
        // the other cases also shows that nothing else, gravity included, moves this chassis.
        EXPECT_NEAR(t.chassis->velocity().y, c.pressed ? -50.0f / 100 * TruckRig::kStep : 0.0f, 1e-4f);
    }
}

// The truck starts above the ground and falls, so the same run covers the centre before contact,
// during it and after the truck is lifted clear again.
TEST(MonsterTruckController, CentreOfMassMovesToTheMarkerDuringChassisContact) {
    TruckRig t(false, true, {0, 1.0f, 0});
    eng::GameObject& ground = t.world.createObject("Ground", {0, -0.5f, 0});
    ground.addComponent<eng::BoxCollider>().setSize({50, 1, 50});
    eng::GameObject& marker = t.root->createChild("CenterOfMass", {0, -0.4f, 0.3f});
    t.ctl->centerOfMass = &marker;
    t.run(1);
    EXPECT_EQ(t.chassis->centerOfMass(), eng::Vec3::zero());
    // Stops at the first step in which the centre has moved. The cap of 100 steps keeps a truck
    // that never touches down from looping forever; the check after the loop then fails.
    for (int i = 0; i < 100 && t.chassis->centerOfMass() == eng::Vec3::zero(); ++i) t.run(1);
    EXPECT_EQ(t.chassis->centerOfMass(), marker.transform().localPosition());
    t.root->transform().setPosition({0, 20, 0});
    t.run(2);
    EXPECT_EQ(t.chassis->centerOfMass(), eng::Vec3::zero());
}

TEST(MonsterTruckController, EnginePitchFollowsSpeedAndThrottleAndVolumeSettlesAtHalf) {
    TruckRig t(false);
    auto& sound = t.root->addComponent<eng::AudioSource>();
    sound.loop = true;
    t.ctl->engineSound = &sound;
    t.ctl->minPitch = 0.4f;
    t.ctl->maxPitch = 2;
    t.run(1);
    EXPECT_FLOAT_EQ(sound.pitch, 0.4f);  // standstill, no throttle
    t.ctl->aiInput = 1;                  // x = |0 + (0 + 1) * 20| / 50 = 0.4
    t.run(1);
    // 1.6 is maxPitch - minPitch, so the pitch here is 0.4 + 1.6 * 0.4 = 1.04.
    EXPECT_FLOAT_EQ(sound.pitch, 0.4f + 1.6f * 0.4f);
    t.chassis->setVelocity(t.root->transform().forward() * 60);
    t.run(1);
    // This speed would carry the pitch past the top of its range, and it is held at maxPitch.
    EXPECT_FLOAT_EQ(sound.pitch, 2);
    // Volume: from 1 down to 0.5 by 0.01 a frame (49 steps, then it snaps), up again with W held.
    t.run(47);
    // Three frames have run before the 47, so this is the volume after frame 50; frame 51 reaches
    // half.
    EXPECT_GT(sound.volume, 0.5f);
    t.run(1);
    EXPECT_FLOAT_EQ(sound.volume, 0.5f);
    // The volume listens to the W key and not to the throttle: aiInput has been 1 since the second
    // frame while the volume kept sinking. Ten frames at 0.01 each lead from 0.5 to 0.6.
    t.input().setKey(eng::Key::W, true);
    t.run(10);
    EXPECT_NEAR(sound.volume, 0.6f, 1e-4f);
}

// Uses every part at once (drive, down force, centre of mass marker, sound), because a part left
// unset could skip the very path that allocates.
TEST(MonsterTruckController, PhysicsStepsAndEngineSoundDoNotAllocate) {
    TruckRig t(true, true, {0, 1.2f, 0});
    eng::GameObject& ground = t.world.createObject("Ground", {0, -0.5f, 0});
    ground.addComponent<eng::BoxCollider>().setSize({50, 1, 200});
    t.ctl->drivable = eng::kAllLayers;
    t.ctl->Raydistance = 3;
    t.ctl->downForce = 100;
    t.ctl->torque = 300;
    t.ctl->aiInput = 0.7f;
    t.ctl->centerOfMass = &t.root->createChild("CenterOfMass", {0, -0.3f, 0});
    auto& sound = t.root->addComponent<eng::AudioSource>();
    t.ctl->engineSound = &sound;
    t.root->addComponent<eng::EngineSoundSynth>();
    t.input().overrideAxis("Jump", 0);
    // Warm-up before counting starts, so storage that is allocated once and then reused does not
    // count.
    t.run(20);
    frame_alloc::Scope scope;
    t.run(100);
    // Switching the brake is counted too, as locking and releasing the wheels takes a different
    // path from steady driving.
    t.input().overrideAxis("Jump", 1);  // brake on and off
    t.run(5);
    t.input().overrideAxis("Jump", 0);
    t.run(5);
    EXPECT_EQ(scope.allocations(), 0);
}
