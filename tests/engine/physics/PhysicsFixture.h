// A World with a physics system, an in-memory preference store and an
// application, stepped in fixed frames of 0.02 s.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : app_("/tmp/truckduel-physics-test", "physics.test") {
        world.setPrefs(&prefs_);
        world.setApp(&app_);
        physics = &world.emplaceSystem<eng::PhysicsWorld>();
    }

    // Wakes the components added so far (as the frame loop does at its start).
    void wake() { world.flushPending(); }

    // Runs n frames of one fixed step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);
    }

    // A static box, e.g. the ground: top face at y = topY.
    eng::BoxCollider& ground(float topY = 0, eng::Vec3 size = {200, 1, 200}) {
        eng::GameObject& g = world.createObject("Ground", {0, topY - size.y * 0.5f, 0});
        auto& box = g.addComponent<eng::BoxCollider>();
        box.setSize(size);
        return box;
    }

    // A flat triangle-mesh strip along z from z0 to z1, `width` wide, at height y.
    eng::MeshCollider& flatMesh(float z0, float z1, float width = 20, float y = 0, int segments = 50) {
        std::vector<eng::Vec3> v;
        std::vector<uint32_t> idx;
        for (int i = 0; i <= segments; ++i) {
            float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(segments);
            v.push_back({-width / 2, y, z});
            v.push_back({width / 2, y, z});
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
        eng::GameObject& g = world.createObject("Track");
        auto& mesh = g.addComponent<eng::MeshCollider>();
        mesh.setMesh(std::move(v), std::move(idx));
        return mesh;
    }

    // A dynamic box body.
    eng::RigidBody& box(const eng::Vec3& pos, eng::Vec3 size = {1, 1, 1}, float mass = 1, const char* name = "Box") {
        eng::GameObject& o = world.createObject(name, pos);
        o.addComponent<eng::BoxCollider>().setSize(size);
        auto& rb = o.addComponent<eng::RigidBody>();
        rb.setMass(mass);
        return rb;
    }

    eng::Prefs prefs_;
    eng::Application app_;
    eng::World world;
    eng::PhysicsWorld* physics = nullptr;
};
