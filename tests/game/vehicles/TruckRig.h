// A small test truck: a chassis box, four wheel spheres on motorised hinges
// (front pair first) and four steering hinges on light knuckle bodies, in a
// headless World. Gravity is off unless a test wants the truck to fall, so
// joint commands can be read without the truck driving off.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/HeadlessWorld.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/vehicles/MonsterTruckController.h"

// Building a rig clears the world's static state, creates the truck and stores each hinge in the
// controller's own joint arrays, so wheel(i) and steer(i) hand back the very joints the controller
// holds. A test then sets inputs or fields, calls run() to advance frames, and reads the joints or
// bodies. The raw pointers refer to objects in the rig's own world and must not be used after the
// rig is gone.
struct TruckRig {
    static constexpr float kStep = 0.02f;  // s, one physics step per frame

    // Must stay declared before world, which binds to a member of it during construction.
    eng::HeadlessWorld h{1};
    eng::World& world = h.world;
    eng::GameObject* root = nullptr;
    eng::RigidBody* chassis = nullptr;
    MonsterTruckController* ctl = nullptr;
    // Wheel bodies only, in corner order; knuckle bodies are not listed. Empty when built without
    // wheels.
    std::vector<eng::RigidBody*> wheels;

    explicit TruckRig(bool withWheels = true, bool gravity = false, eng::Vec3 pos = {0, 5, 0}) {
        eng::World::resetStatics();
        // Matches the frame length that run() passes, so 50 frames cover one second in 50 physics
        // steps.
        world.time().fixedDeltaTime = kStep;
        root = &world.createObject("Truck", pos);
        chassis = &root->addComponent<eng::RigidBody>();
        chassis->setMass(100);
        chassis->setUseGravity(gravity);
        root->createChild("Body Collider").addComponent<eng::BoxCollider>().setSize({2, 1, 4});
        ctl = &root->addComponent<MonsterTruckController>();
        ctl->AIControl = true;
        // The controller's joint slots are left as it created them, so wheel() and steer() have no
        // joint from the rig to return.
        if (!withWheels) return;
        // Relative to the root, left before right. With radius 0.4 a wheel at x = 1.4 reaches in
        // to x = 1.0, just the side of the 2 wide chassis box.
        const eng::Vec3 corners[4] = {{-1.4f, -0.5f, 1.5f}, {1.4f, -0.5f, 1.5f}, {-1.4f, -0.5f, -1.5f}, {1.4f, -0.5f, -1.5f}};
        for (int i = 0; i < 4; ++i) {
            eng::GameObject& wheel = root->createChild("Wheel" + std::to_string(i), corners[i]);
            wheel.addComponent<eng::SphereCollider>().setRadius(0.4f);
            auto& wrb = wheel.addComponent<eng::RigidBody>();
            wrb.setUseGravity(gravity);
            auto& hinge = wheel.addComponent<eng::HingeJoint>();
            hinge.setAxis({1, 0, 0});
            hinge.setConnectedBody(chassis);
            hinge.setUseMotor(true);
            wheels.push_back(&wrb);
            ctl->wheelJoints[static_cast<size_t>(i)] = &hinge;

            eng::GameObject& knuckle = root->createChild("Knuckle" + std::to_string(i), corners[i] + eng::Vec3(0, 1.2f, 0));
            auto& krb = knuckle.addComponent<eng::RigidBody>();
            // Off even when the test asks for gravity, unlike the chassis and wheels.
            krb.setUseGravity(false);
            auto& steer = knuckle.addComponent<eng::HingeJoint>();
            steer.setAxis({0, 1, 0});
            steer.setConnectedBody(chassis);
            steer.setUseSpring(true);
            steer.setSpring({1000, 50, 0});
            ctl->steeringJoint[static_cast<size_t>(i)] = &steer;
        }
    }
    ~TruckRig() { eng::World::resetStatics(); }

    eng::HingeJoint& wheel(int i) { return *ctl->wheelJoints[static_cast<size_t>(i)]; }
    eng::HingeJoint& steer(int i) { return *ctl->steeringJoint[static_cast<size_t>(i)]; }
    eng::Input& input() { return world.get<eng::Input>(); }
    void run(int frames) { h.run(frames, kStep); }
};
