// A plain Bullet world holding a copy of everything an engine world
// simulates, for a like-for-like ratio on a scene the game builds (the race):
// the same shapes (compounds copied child by child), bodies (mass, inertia
// with the engine's rotation freezes, linear factors, gravity, the engine's
// drag as Bullet damping, each collider's friction combined as the engine
// combines it), triggers (those riding a body follow it each substep), the
// joints (Bullet's 6-dof spring constraint with every limit, motor and
// spring copied) and the engine's own pair filter (layers). Stepped like the
// engine: substeps, then the angular speed caps.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/RawBulletWorld.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

struct PlainTwin : RawBulletWorld {
    // Asks the engine's filter about the engine objects the twins stand for.
    struct Filter : btOverlapFilterCallback {
        const btOverlapFilterCallback* engine = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* a = static_cast<btCollisionObject*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            auto* b = static_cast<btCollisionObject*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            return engine->needBroadphaseCollision(a->getBroadphaseHandle(), b->getBroadphaseHandle());
        }
    };
    struct Follower {
        btCollisionObject* trigger;
        btRigidBody* body;
        btTransform offset;  // the trigger in the body's frame
    };
    struct Capped {
        btRigidBody* body;
        float maxAngularVelocity;  // rad/s
    };

    Filter filter;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // statics and triggers
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
    std::unordered_map<const btCollisionObject*, btCollisionObject*> twinOf;  // engine object -> twin
    std::vector<Follower> followers;
    std::vector<Capped> capped;
    int substeps;
    float substep;  // s

    // `fixedDt`: the engine's fixed step (s), which the drags are matched at.
    PlainTwin(eng::PhysicsWorld& physics, float fixedDt)
        : RawBulletWorld(physics.bullet().dynamics().getSolverInfo(), physics.bullet().dynamics().getGravity()),
          substeps(physics.substeps()),
          substep(fixedDt / static_cast<float>(physics.substeps())) {
        btDiscreteDynamicsWorld& engine = physics.bullet().dynamics();
        filter.engine = engine.getPairCache()->getOverlapFilterCallback();
        world.getPairCache()->setOverlapFilterCallback(&filter);
        const btCollisionObjectArray& all = engine.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) copyObject(*all[i]);
        for (int i = 0; i < all.size(); ++i) copyFollower(*all[i]);
        for (int i = 0; i < engine.getNumConstraints(); ++i) copyJoint(*engine.getConstraint(i));
    }

    btCollisionShape* copyShape(btCollisionShape* s) {
        if (!s->isCompound()) return s;  // leaf shapes are read only: shared
        auto* src = static_cast<btCompoundShape*>(s);
        auto c = std::make_unique<btCompoundShape>(src->getDynamicAabbTree() != nullptr, src->getNumChildShapes());
        for (int i = 0; i < src->getNumChildShapes(); ++i)
            c->addChildShape(src->getChildTransform(i), copyShape(src->getChildShape(i)));
        compounds.push_back(std::move(c));
        return compounds.back().get();
    }

    static float frictionOf(const btCollisionObject& o, float& rolling, float& bounce) {
        const eng::Collider* c = eng::BulletWorld::colliderOf(&o, 0);
        eng::PhysicMaterial m = c ? c->material() : eng::PhysicMaterial{};
        rolling = m.rollingFriction;
        bounce = m.bounciness;
        return m.friction;
    }

    void copyObject(const btCollisionObject& o) {
        const btRigidBody* rb = btRigidBody::upcast(&o);
        btCollisionShape* shape = copyShape(const_cast<btCollisionShape*>(o.getCollisionShape()));
        btCollisionObject* twin = nullptr;
        if (rb && rb->getInvMass() > 0) {
            btRigidBody::btRigidBodyConstructionInfo ci(1 / rb->getInvMass(), nullptr, shape, btVector3(1, 1, 1));
            auto body = std::make_unique<btRigidBody>(ci);
            body->setWorldTransform(rb->getWorldTransform());
            body->setInvInertiaDiagLocal(rb->getInvInertiaDiagLocal());
            body->setLinearFactor(rb->getLinearFactor());
            body->setAngularFactor(rb->getAngularFactor());
            body->setLinearVelocity(rb->getLinearVelocity());
            body->setAngularVelocity(rb->getAngularVelocity());
            body->setFlags(rb->getFlags());
            body->setActivationState(DISABLE_DEACTIVATION);
            if (const eng::RigidBody* e = eng::BulletWorld::bodyOf(&o)) {
                body->setDamping(dampingLike(e->drag(), substep), dampingLike(e->angularDrag(), substep));
                capped.push_back({body.get(), e->maxAngularVelocity()});
            }
            body->updateInertiaTensor();
            twin = body.get();
            dress(*twin, o);
            world.addRigidBody(body.get());
            body->setGravity(rb->getGravity());
            bodies.push_back(std::move(body));
            starts.push_back(rb->getWorldTransform());
        } else {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape);
            obj->setWorldTransform(o.getWorldTransform());
            obj->setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) |
                                   btCollisionObject::CF_STATIC_OBJECT);
            twin = obj.get();
            dress(*twin, o);
            world.addCollisionObject(obj.get());
            objects.push_back(std::move(obj));
        }
        twinOf[&o] = twin;
    }

    // Material, rolling-friction axes and the way back to the engine object (for the filter).
    static void dress(btCollisionObject& twin, const btCollisionObject& o) {
        float rolling = 0, bounce = 0, friction = frictionOf(o, rolling, bounce);
        twin.setFriction(friction);
        twin.setRollingFriction(rolling);
        twin.setRestitution(bounce);
        twin.setAnisotropicFriction(o.getAnisotropicFriction(), btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
        twin.setUserPointer(const_cast<btCollisionObject*>(&o));
    }

    // A trigger that rides a body keeps its place on the body's twin.
    void copyFollower(const btCollisionObject& o) {
        const eng::Collider* c = eng::BulletWorld::colliderOf(&o, 0);
        if (!c || !c->isTrigger() || !c->attachedRigidbody() || c->ownObject() != &o) return;
        const btRigidBody* body = c->attachedRigidbody()->bulletBody();
        auto* twinBody = btRigidBody::upcast(twinOf[body]);
        if (!twinBody) return;
        followers.push_back({twinOf[&o], twinBody, body->getWorldTransform().inverse() * o.getWorldTransform()});
    }

    void copyJoint(btTypedConstraint& t) {
        auto* src = dynamic_cast<btGeneric6DofSpring2Constraint*>(&t);
        if (!src) return;
        auto twinBody = [&](btRigidBody& b) -> btRigidBody& {
            auto it = twinOf.find(&b);
            btRigidBody* r = it == twinOf.end() ? nullptr : btRigidBody::upcast(it->second);
            return r && r->getInvMass() > 0 ? *r : btTypedConstraint::getFixedBody();
        };
        auto j = std::make_unique<btGeneric6DofSpring2Constraint>(twinBody(src->getRigidBodyA()),
                                                                  twinBody(src->getRigidBodyB()),
                                                                  src->getFrameOffsetA(), src->getFrameOffsetB(),
                                                                  src->getRotationOrder());
        *j->getTranslationalLimitMotor() = *src->getTranslationalLimitMotor();
        for (int i = 0; i < 3; ++i) *j->getRotationalLimitMotor(i) = *src->getRotationalLimitMotor(i);
        // The joined bodies never touch each other (the game's joints leave collisions off).
        world.addConstraint(j.get(), true);
        joints.push_back(std::move(j));
    }

    void step(float dt) {
        const float h = dt / static_cast<float>(substeps);
        for (int i = 0; i < substeps; ++i) {
            for (const Follower& f : followers) f.trigger->setWorldTransform(f.body->getWorldTransform() * f.offset);
            world.stepSimulation(h, 0, h);
            for (const Capped& c : capped) {
                btVector3 w = c.body->getAngularVelocity();
                float len = w.length();
                if (len > c.maxAngularVelocity) c.body->setAngularVelocity(w * (c.maxAngularVelocity / len));
            }
        }
        // What a game does with the contacts: look at every touching pair.
        touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            touching += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    }
    int touching = 0;
};
