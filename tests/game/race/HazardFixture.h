// A small race scene for the track-hazard and finish tests: a headless world
// with real physics, a race controller whose set-up is skipped (the tests
// place everything themselves), box trucks that float without gravity so they
// stay exactly where a test puts them, ground slabs and trigger zones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/race/ResetVehicle.h"

struct HazardScene {
    eng::HeadlessWorld h;
    eng::World& world = h.world;
    GameControllerScript* gcs = nullptr;

    // A truck-sized dynamic box without gravity, tagged for the trigger zones.
    eng::RigidBody& makeTruck(const std::string& name, const std::string& tag, const eng::Vec3& pos,
                              const eng::Vec3& eulerDeg = {}, float mass = 1000.0f) {
        auto& o = world.createObject(name, pos);
        o.setTag(tag);
        o.transform().setRotation(eng::Quat::euler(eulerDeg));
        auto& box = o.addComponent<eng::BoxCollider>();
        box.setSize({2, 1, 4});
        auto& rb = o.addComponent<eng::RigidBody>();
        rb.setMass(mass);
        rb.setUseGravity(false);
        rb.setAngularDrag(0);
        o.addComponent<ResetVehicle>();
        return rb;
    }

    // A static slab whose top face lies at height `top`.
    eng::GameObject& makeGround(float top, const eng::Vec3& size = {60, 1, 60}) {
        auto& o = world.createObject("Ground", {0, top - size.y * 0.5f, 0});
        o.addComponent<eng::BoxCollider>().setSize(size);
        return o;
    }

    // A static trigger box.
    eng::GameObject& makeZone(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size = {6, 4, 6}) {
        auto& o = world.createObject(name, pos);
        auto& box = o.addComponent<eng::BoxCollider>();
        box.setSize(size);
        box.setIsTrigger(true);
        return o;
    }

    // A race controller with the fields the hazards and the finish use. It is
    // disabled, so its scene set-up and per-frame read-outs stay out of the
    // way; its operations and timed sequences work as in a race.
    GameControllerScript& makeController(eng::RigidBody& player, eng::RigidBody& opponent) {
        auto& o = world.createObject("GameController");
        auto& c = o.addComponent<GameControllerScript>();
        c.setEnabled(false);
        c.Playerrigidbody = &player;
        c.Opponent = &opponent.gameObject();
        c.PlayerWreckedUI = &hidden("PlayerWreckedUI");
        c.StartRace = true;
        GameControllerScript::gcs = &c;
        gcs = &c;
        return c;
    }

    // An inactive scene object (banners, screens, effects).
    eng::GameObject& hidden(const std::string& name) {
        auto& o = world.createObject(name);
        o.setActive(false);
        return o;
    }

    void frames(int n) { h.run(n); }

    // Live (non-template, not yet destroyed) objects called `name`.
    int liveCount(const std::string& name) const {
        int n = 0;
        for (auto& o : world.objects())
            if (!o->isTemplate() && !o->isDestroyed() && o->name().rfind(name, 0) == 0) ++n;
        return n;
    }
};

class HazardTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::World::resetStatics();
        eng::Log::setQuiet(true);
    }
    void TearDown() override {
        eng::Log::setQuiet(false);
        eng::World::resetStatics();
    }
};
