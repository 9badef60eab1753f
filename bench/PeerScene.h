// The peer scene: two simple trucks on a long hilly track, the yardstick the
// game's physics is measured against. A 1200 kg box chassis on four 60 kg
// wheels (radius 0.6 m, half-width 0.25 m) turned by motorised hinges (800 and
// 1000 deg/s, at most 20 N*m*s per step), friction 1, no damping, held in the
// side-view plane, on a 1200 m track of 2400 segments, 8 m wide, stepped at
// 0.02 s with one substep and 10 solver iterations.
//
// The engine's tyres touch the ground as balls of their radius with a
// tyre's rolling resistance (0.01 m); their inertia is the cylinder's.
//
// PlainPeerScene builds it on Bullet alone, as anyone would: a triangle mesh,
// Bullet's hinge with its angular motor, the engine's solver settings and
// material rule. Its tyres are the engine's balls (like for like) or Bullet's
// round cylinders (Tyres::Cylinders, our modelling choice measured apart).
#pragma once

#include <btBulletDynamicsCommon.h>

#include "bench/RawBulletWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace peer {

constexpr float kTrackLength = 1200;  // m
constexpr int kSegments = 2400;
constexpr float kTrackWidth = 8;      // m
constexpr float kStep = 0.02f;        // s
constexpr int kIterations = 10;
constexpr float kChassisMass = 1200;  // kg
constexpr float kWheelMass = 60;      // kg
constexpr float kWheelRadius = 0.6f;  // m
constexpr float kWheelHalfWidth = 0.25f;  // m
constexpr float kMotorImpulse = 20;   // N*m*s per step
constexpr float kFriction = 1;
constexpr float kRollingFriction = 0.01f;  // m, the tyres' rolling resistance
constexpr float kSpeeds[2] = {800, 1000};   // deg/s, one per truck
constexpr float kLanes[2] = {-2, 2};        // m, lane centres across the track
constexpr float kStartX = 30;               // m, on a downhill stretch
constexpr float kChassisHalf[3] = {2.0f, 0.4f, 1.0f};  // m
// Wheel centres relative to the chassis centre: front and rear, either side.
constexpr float kCorners[4][3] = {{1.5f, -0.5f, -1.3f}, {1.5f, -0.5f, 1.3f}, {-1.5f, -0.5f, -1.3f}, {-1.5f, -0.5f, 1.3f}};
constexpr int kTravelSteps = 1500;  // 30 s: the distance both versions are compared by

inline float trackHeight(float x) {
    return 6.0f * std::sin(x / 37.0f) + 3.0f * std::sin(x / 11.0f) + 0.02f * x;
}
inline float segmentLength() { return kTrackLength / kSegments; }
// Chassis centre at the start: the lowest wheel 0.1 m above the ground.
inline float startHeight() {
    float g = std::max({trackHeight(kStartX - 1.5f), trackHeight(kStartX), trackHeight(kStartX + 1.5f)});
    return g + 1.2f;
}

enum class Tyres { Balls, Cylinders };

struct PlainPeerScene : RawBulletWorld {
    btBoxShape chassisBox{btVector3(kChassisHalf[0], kChassisHalf[1], kChassisHalf[2])};
    btCylinderShapeZ cylinder{btVector3(kWheelRadius, kWheelRadius, kWheelHalfWidth)};
    btSphereShape ball{kWheelRadius};
    Tyres tyres;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges;
    std::vector<btRigidBody*> chassis;

    explicit PlainPeerScene(Tyres t = Tyres::Balls)
        : RawBulletWorld(engineSolverInfo(kIterations), btVector3(0, -9.81f, 0)), tyres(t) {
        for (int i = 0; i <= kSegments; ++i) {
            float x = static_cast<float>(i) * segmentLength(), y = trackHeight(x);
            for (float z : {-kTrackWidth / 2, kTrackWidth / 2}) xyz.insert(xyz.end(), {x, y, z});
        }
        for (int i = 0; i < kSegments; ++i) {
            int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            idx.insert(idx.end(), {a, b, c, c, b, d});
        }
        addTrack(kFriction);
        for (int k = 0; k < 2; ++k) addTruck(btVector3(kStartX, startHeight(), kLanes[k]), kSpeeds[k]);
        dragLikeTheEngine(kStep);
    }

    void addTruck(const btVector3& pos, float speed) {
        btRigidBody* c = addBody(kChassisMass, &chassisBox, btTransform(btQuaternion::getIdentity(), pos), kFriction);
        c->setLinearFactor(btVector3(1, 1, 0));  // held in the side-view plane
        c->setAngularFactor(btVector3(0, 0, 1));
        chassis.push_back(c);
        for (auto& k : kCorners) {
            btVector3 off(k[0], k[1], k[2]);
            btCollisionShape* tyre = tyres == Tyres::Balls ? static_cast<btCollisionShape*>(&ball) : &cylinder;
            btRigidBody* w = addBody(kWheelMass, tyre, btTransform(btQuaternion::getIdentity(), pos + off), kFriction,
                                     &cylinder);
            if (tyres == Tyres::Balls) w->setRollingFriction(kRollingFriction);
            auto h = std::make_unique<btHingeConstraint>(*c, *w, off, btVector3(0, 0, 0), btVector3(0, 0, 1),
                                                         btVector3(0, 0, 1));
            // Positive: rolling towards +x.
            h->enableAngularMotor(true, speed * SIMD_RADS_PER_DEG, kMotorImpulse);
            world.addConstraint(h.get(), true);
            hinges.push_back(std::move(h));
        }
    }

    void step() { world.stepSimulation(kStep, 0, kStep); }
    float travelled(int truck) const { return chassis[static_cast<size_t>(truck)]->getWorldTransform().getOrigin().x() - kStartX; }
};

}  // namespace peer
