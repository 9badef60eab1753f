/*
 * Turns a bare physical rig into a complete truck by adding components and wiring them to each
 * other. buildTruck() serves both race sides: rig, suspension, engine loop, controller,
 * side-specific parts, effects, looks, weights and headlights, in that order, because later steps
 * use the controller, wheels or bodies made earlier. Display trucks take a shorter path with their
 * own steering limits, and the celebration car has no rig at all. One TruckBodyBuilder serves them
 * all, so trucks with the same index share their paint. The world and the catalogue are held by
 * reference and must outlive the builder.
 */
#include "game/scenes/TruckBuilder.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "game/race/DonutControll.h"
#include "game/race/GroundCheck.h"
#include "game/race/GroundCheckAI.h"
#include "game/race/ResetVehicle.h"
#include "game/race/UserInputControl.h"
#include "game/race/WinnerDisplay.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/TruckEffectsBuilder.h"
#include "game/scenes/TruckLook.h"
#include "game/vehicles/MonsterTruckController.h"
#include "game/vehicles/SuspensionJoints.h"
#include "game/vehicles/TruckWeight.h"
#include "game/vehicles/UpgradePlayerCar.h"

namespace td {

namespace {
constexpr float kRivalRumbleShare = 0.9f;  // the rival engine loop's rpm as a share of the player's
}  // namespace

TruckBuilder::TruckBuilder(eng::World& world, const TruckCatalog& trucks, const GameSettings& settings,
                           const PresentationSettings& presentation)
    : world_(world),
      trucks_(trucks),
      settings_(settings),
      presentation_(presentation),
      rigs_(world, settings.rig, settings.controller),
      bodies_(trucks, settings.rig) {}

// Makes one set of wheel parts per rig and gives every look the same pointers, so the look enabled
// last decides how the wheels appear. With no list, bodies[i] is truck i; with the list {2, 5},
// bodies[0] is truck 2.
void TruckBuilder::addLooks(RaceTruck& truck, const std::vector<int>* only) {
    std::vector<eng::GameObject*> tyres, rims, spokes;
    for (eng::GameObject* w : truck.rig.wheels) {
        auto parts = bodies_.addWheelParts(*w);
        tyres.push_back(parts.tyre);
        rims.push_back(parts.rim);
        spokes.push_back(parts.spoke);
    }
    std::vector<int> all;
    if (!only)
        for (int i = 0; i < trucks_.count(); ++i) all.push_back(i);
    for (int i : only ? *only : all) {
        // Indices outside the catalogue are dropped, so bodies can be shorter than the list.
        if (i < 0 || i >= trucks_.count()) continue;
        eng::GameObject& body = bodies_.build(*truck.rig.looks, i, false);
        auto& look = body.addComponent<TruckLook>();
        look.tyres = tyres;
        look.rims = rims;
        look.spokes = spokes;
        const TruckPaint& p = bodies_.paint(i);
        look.tyreMaterial = p.tyre;
        look.rimMaterial = p.rim;
        look.tyreRadius = bodies_.tyreRadius(i);
        look.tyreWidth = trucks_.truck(i).tyreWidth;
        truck.bodies.push_back(&body);
    }
}

// The player's rig weighs what the truck on show weighs.
void TruckBuilder::addWeights(RaceTruck& truck) {
    auto* chassis = truck.rig.root->getComponent<eng::RigidBody>();
    for (size_t i = 0; i < truck.bodies.size(); ++i) {
        const float own = trucks_.truck(static_cast<int>(i)).chassisMass;
        auto& w = truck.bodies[i]->addComponent<TruckWeight>();
        w.chassis = chassis;
        w.mass = own > 0 ? own : settings_.rig.chassisMass;
    }
}

void TruckBuilder::addHeadlights(RaceTruck& truck) {
    // Puts the lamps 0.3 ahead of the chassis front: a chassis 4 long gives z 2.3. They hang on
    // the rig's root, not on a look, so changing the body leaves them in place.
    float z = settings_.rig.chassisSize.z * 0.5f + 0.3f;
    for (float x : {-0.5f, 0.5f}) {
        eng::GameObject& h = truck.rig.root->createChild(x < 0 ? "HeadlightL" : "HeadlightR", {x, 0.1f, z});
        const HeadlightSettings& hs = settings_.headlights;
        h.transform().setLocalRotation(eng::Quat::euler(hs.pitch, 0, 0));
        auto& l = h.addComponent<eng::Light>();
        l.type = eng::LightType::Spot;
        l.color = hs.color;
        l.intensity = hs.intensity;
        l.range = hs.range;
        l.spotAngle = hs.spotAngle;
        h.setActive(false);
        truck.headlights.push_back(&h);
    }
}

void TruckBuilder::addSuspension(const TruckRig& rig) {
    auto& susp = rig.root->addComponent<SuspensionJoints>();
    susp.suspensionForce = settings_.rig.suspensionForce;
    susp.damperForce = settings_.rig.suspensionDamper;
    susp.anchorOffset = 0;
    susp.Suspension_Cj.assign(rig.suspension.begin(), rig.suspension.end());
}

// What every truck's controller takes from the rig and the shared editor values.
void TruckBuilder::connectController(MonsterTruckController& mtc, const TruckRig& rig) const {
    const ControllerSettings& c = settings_.controller;
    mtc.downForce = c.downForce;
    mtc.Raydistance = c.rayDistance;
    mtc.skidWidth = c.skidWidth;
    mtc.drivable = kDrivableMask;
    mtc.centerOfMass = rig.centerOfMass;
    mtc.steeringJoint.assign(rig.steeringJoints.begin(), rig.steeringJoints.end());
    mtc.wheelJoints.assign(rig.wheelJoints.begin(), rig.wheelJoints.end());
}

RaceTruck TruckBuilder::buildTruck(const std::string& name, const std::string& tag, const eng::Vec3& position, bool ai) {
    RaceTruck t;
    t.rig = rigs_.build(name, tag, position);
    eng::GameObject& root = *t.rig.root;
    const ControllerSettings& c = settings_.controller;

    addSuspension(t.rig);

    // The rival's engine runs a little lower, so the two trucks sound apart.
    auto& engine = root.addComponent<eng::AudioSource>();
    // With an engineRpm of 1000 the player's loop is made for 1000 and the rival's for 900, and
    // the variant gives each its own clip name.
    engine.clip = TruckEffectsBuilder::engineLoop(ai ? c.engineRpm * kRivalRumbleShare : c.engineRpm, ai ? 1 : 0);
    engine.loop = true;
    engine.playOnAwake = true;
    engine.volume = c.engineVolume;

    if (!ai) root.addComponent<UserInputControl>();
    auto& mtc = root.addComponent<MonsterTruckController>();
    mtc.torque = c.torque;
    mtc.angularSpeed = c.angularSpeed;
    mtc.MaxTurnAngle = c.maxTurnAngle;
    mtc.allWheelDrive = c.allWheelDrive;
    mtc.allWheelTurn = c.allWheelTurn;
    mtc.allWheelBrake = c.allWheelBrake;
    connectController(mtc, t.rig);
    mtc.engineSound = &engine;
    mtc.minPitch = c.minPitch;
    mtc.maxPitch = c.maxPitch;
    // This flag goes with the missing UserInputControl: the rival has no input component to be
    // driven by.
    mtc.AIControl = ai;
    // The countdown switches the controllers on.
    mtc.setEnabled(false);
    t.controller = &mtc;

    if (ai) {
        root.addComponent<GroundCheckAI>();
    } else {
        // Upgrades and weights go to the player alone; the rival runs on the shared settings.
        root.addComponent<UpgradePlayerCar>().mtc = &mtc;
        root.addComponent<GroundCheck>().worldLayer = kDrivableMask;
    }
    root.addComponent<ResetVehicle>();
    // Uses the rig's wheel radius, so the smoke's position does not change with the tyre size of
    // the look on show.
    TruckEffectsBuilder effects(presentation_, settings_.rig.wheelRadius);
    effects.addWheels(t.rig, true);
    effects.addEngine(t.rig, mtc, ai ? presentation_.engine.opponentGain : presentation_.engine.playerGain);
    addLooks(t);
    // Needs the bodies that addLooks() has just filled in.
    if (!ai) addWeights(t);
    addHeadlights(t);
    return t;
}

RaceTruck TruckBuilder::buildPlayer(const eng::Vec3& position) { return buildTruck("PlayerTruck", "Player", position, false); }

RaceTruck TruckBuilder::buildOpponent(const eng::Vec3& position) {
    return buildTruck("OpponentTruck", "Opponent", position, true);
}

RaceTruck TruckBuilder::buildDisplayTruck(eng::GameObject& parent, const eng::Vec3& position,
                                          const DisplayTruckSettings& d, int k) {
    RaceTruck t;
    RigPlacement free;
    free.laneLocked = false;
    free.bodyLayer = kDisplayTruckLayer;
    free.wheelLayer = kDisplayWheelLayer;
    // A copy, so the race trucks keep their own steering limit. rigs_ was made with the race
    // settings, which is why a separate rig builder is used below.
    ControllerSettings steer = settings_.controller;
    steer.maxTurnAngle = d.maxTurnAngle;  // the steering limits must allow the tighter lock
    t.rig = TruckRigBuilder(world_, settings_.rig, steer).build("DisplayTruck" + std::to_string(k), "Untagged", position, free);
    eng::GameObject& root = *t.rig.root;
    root.transform().setParent(&parent.transform(), true);
    addSuspension(t.rig);
    // Unlike in buildTruck(), the controller is not switched off here, so the truck does not wait
    // for the countdown. No engine sound is connected either.
    auto& mtc = root.addComponent<MonsterTruckController>();
    mtc.torque = d.torque;
    mtc.angularSpeed = d.angularSpeed;
    mtc.MaxTurnAngle = d.maxTurnAngle;
    connectController(mtc, t.rig);
    mtc.AIControl = true;
    t.controller = &mtc;
    TruckEffectsBuilder(presentation_, settings_.rig.wheelRadius).addWheels(t.rig, false);
    addLooks(t, &d.looks);
    // Bodies come in the order of d.looks, without the indices that addLooks() dropped.
    root.addComponent<DonutControll>().Carbodys = t.bodies;
    return t;
}

eng::GameObject& TruckBuilder::buildCelebrationCar() {
    eng::GameObject& car = world_.createObject("CelebrationCar");
    car.transform().setRotation(eng::Quat::euler(0, 90, 0));
    auto& wd = car.addComponent<WinnerDisplay>();
    // Built with wheels, as there is no rig to supply them. The list follows the catalogue, so
    // entry i is the look of truck i.
    for (int i = 0; i < trucks_.count(); ++i) wd.all_CarBodys.push_back(&bodies_.build(car, i, true));
    car.setActive(false);
    return car;
}

}  // namespace td
