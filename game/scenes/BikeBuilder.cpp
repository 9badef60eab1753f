/*
 * Assembles a complete bike, with its physics, looks, sounds, rider and camera views, out of
 * simple meshes and the park's settings. build() first creates the root, the controller, MainBody
 * and Steer, because the helpers after it hang their objects on these and store pointers to them
 * in the controller. Most positions are written in the bike's own frame and converted by
 * subtracting the parent's offset. The layer pass runs last, over the finished tree.
 */
#include "game/scenes/BikeBuilder.h"

#include <cmath>

#include "engine/anim/Humanoid.h"
#include "engine/anim/LimbRig.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Animator.h"
#include "game/scenes/BikeParkLayers.h"
#include "game/vehicles/bike/BikeAnimationMivo.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#include "game/vehicles/bike/GizmoObject.h"
#include "game/vehicles/bike/PoliceLights.h"
#include "game/vehicles/bike/RearLookAt.h"

namespace td {

namespace {

using eng::Vec3;

constexpr float kTyreWidth = 0.14f;  // m
// The seat box is centred 0.05 below this and is 0.1 tall, so its top meets the height at which
// the rider is placed.
constexpr float kSeatHeight = 0.32f; // m above the bike's origin

eng::MaterialPtr lit(eng::Color c) { return eng::Material::make(c); }
eng::MaterialPtr glow(eng::Color c) { return eng::Material::glow(c); }
// The size goes into the object's own scale, so anything later parented to a part inherits that
// scale. The meshes passed in are therefore expected to be of unit size.
eng::GameObject& part(eng::GameObject& parent, const char* name, Vec3 pos, Vec3 size, const eng::MeshPtr& mesh,
                      const eng::MaterialPtr& mat) {
    eng::GameObject& o = parent.createChild(name, pos);
    o.transform().setLocalScale(size);
    o.addComponent<eng::MeshRenderer>(mesh, mat);
    return o;
}

// A looping sound starts at once but at volume 0, so it is unheard until its volume is raised. A
// one-shot has full volume and waits to be played.
eng::AudioSource& sound(eng::GameObject& parent, const char* name, const eng::ClipRef& clip, bool loop) {
    auto& s = parent.createChild(name).addComponent<eng::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    s.playOnAwake = loop;
    s.volume = loop ? 0.0f : 1.0f;
    return s;
}

eng::ParticleSystem& flame(eng::GameObject& parent, const char* name, Vec3 pos) {
    eng::GameObject& o = parent.createChild(name, pos);
    o.transform().setLocalRotation(eng::Quat::euler(0, 180, 0));  // blows backwards
    auto& ps = o.addComponent<eng::ParticleSystem>();
    // No particles appear until the rate is raised from outside; the flame is only prepared here.
    ps.emissionRate = 0;
    ps.startColor = {1.0f, 0.55f, 0.15f, 1};
    ps.startSize = 0.18f;
    ps.endSizeScale = 0.3f;
    ps.startSpeed = 4;
    ps.startLifetime = 0.25f;
    ps.coneAngle = 8;
    ps.additive = true;
    return ps;
}

// The figure sits on the seat, leans to the bar, knees bent to the pegs.
eng::HumanoidPose ridingPose() {
    using B = eng::HumanBone;
    // Angles are relative to the parent bone, so they add up along a limb. The leg's -75, 100 and
    // -25 about X sum to 0, which keeps the feet level on the pegs, and the head's -20 takes back
    // most of the torso's 25.
    eng::HumanoidPose p;
    p[B::Torso] = {25, 0, 0};
    p[B::Head] = {-20, 0, 0};
    p[B::UpperArmL] = {-75, 0, -6};
    p[B::UpperArmR] = {-75, 0, 6};
    p[B::LowerArmL] = {-20, 0, 0};
    p[B::LowerArmR] = {-20, 0, 0};
    p[B::UpperLegL] = {-75, 0, -8};
    p[B::UpperLegR] = {-75, 0, 8};
    p[B::LowerLegL] = {100, 0, 0};
    p[B::LowerLegR] = {100, 0, 0};
    p[B::FootL] = {-25, 0, 0};
    p[B::FootR] = {-25, 0, 0};
    return p;
}

// Lean into turns with "right", tuck in with "speed", stand on the pegs in the air.
void riderAnimation(eng::Animator& a) {
    // Torso angles are keyed on parameter values here, not on time. At speed 0 the lean is 25
    // degrees, the same as in the riding pose, so a standing bike shows no jump between the two.
    eng::AnimState& ride = a.addState("Ride", 1, true);
    ride.paramKey("right", eng::AnimProperty::RotationZ, -1, 14, "Torso");
    ride.paramKey("right", eng::AnimProperty::RotationZ, 1, -14, "Torso");
    ride.paramKey("speed", eng::AnimProperty::RotationX, -60, 15, "Torso");
    ride.paramKey("speed", eng::AnimProperty::RotationX, 0, 25, "Torso");
    ride.paramKey("speed", eng::AnimProperty::RotationX, 150, 40, "Torso");
    eng::AnimState& air = a.addState("Air", 0.4f, true);
    air.key(eng::AnimProperty::RotationX, 0, 8).childKey("Torso", eng::AnimProperty::RotationX, 0, 8);
    air.childKey("Torso/Head", eng::AnimProperty::RotationX, 0, -10);
    a.addTransition("Ride", "Air").whenBool("grounded", false);
    a.addTransition("Air", "Ride").whenBool("grounded", true);
    // Starts as true so that the figure stays in Ride until something reports the bike airborne;
    // an initial false would satisfy the transition to Air.
    a.setBool("grounded", true);
}

// Every part of the bike on the bike's layer; the rider keeps its own.
void onBikeLayer(eng::GameObject& o) {
    // Returning here skips the whole subtree below the rider's root too, so none of its limbs are
    // moved to the bike's layer.
    if (o.layer() == kRiderLayer) return;
    o.setLayer(kBikeLayer);
    for (eng::Transform* t : o.transform().children()) onBikeLayer(t->gameObject());
}

}  // namespace

BikeBuilder::BikeBuilder(eng::World& world, const BikeParkSettings& park, const BikeParkAssets& assets)
    : world_(world), park_(park), assets_(assets) {}

// Creates the dust template on the first call and hands out the same one afterwards, so all bikes
// from this builder share it. It is a template for the controller to use, not an effect of one
// particular bike.
eng::GameObject& BikeBuilder::tyreEffectTemplate() {
    if (tyreTemplate_) return *tyreTemplate_;
    eng::GameObject& t = world_.createTemplate("TyreDust");
    eng::GameObject& puff = t.createChild("Dust");
    puff.transform().setLocalRotation(eng::Quat::euler(-60, 180, 0));  // up and back
    auto& ps = puff.addComponent<eng::ParticleSystem>();
    ps.playOnAwake = false;
    ps.emissionRate = 40;
    ps.startSize = 0.35f;
    ps.endSizeScale = 2.5f;
    ps.startSpeed = 1.5f;
    ps.startLifetime = 0.9f;
    ps.coneAngle = 30;
    // Negative gravity makes the dust drift upwards while it grows to 2.5 times its starting size.
    ps.gravityModifier = -0.05f;
    ps.maxParticles = 200;
    tyreTemplate_ = &t;
    return t;
}

void BikeBuilder::buildBody(BuiltBike& b, eng::GameObject& mb, bool police) {
    const float wb = park_.body.wheelBase;
    const Vec3 pivot = mb.transform().localPosition();
    // Converts a point from the bike's frame to MainBody's. With a 1.4 m wheel base the pivot's z
    // is -0.7, so the tank's 0.18 becomes 0.88 locally. A part added without this would sit half a
    // wheel base too far back.
    auto at = [&](Vec3 p) { return p - pivot; };
    auto box = eng::MeshFactory::box();
    eng::Color paint = police ? eng::Color{0.92f, 0.93f, 0.95f} : eng::Color{0.85f, 0.12f, 0.1f};
    eng::Color trim = police ? eng::Color{0.1f, 0.2f, 0.6f} : eng::Color{0.1f, 0.1f, 0.1f};
    auto body = lit(paint), dark = lit({0.12f, 0.12f, 0.13f}), chrome = lit({0.7f, 0.7f, 0.74f}), accent = lit(trim);
    part(mb, "Tank", at({0, 0.17f, 0.18f}), {0.3f, 0.24f, 0.55f}, box, body);
    part(mb, "Stripe", at({0, 0.3f, 0.18f}), {0.1f, 0.01f, 0.56f}, box, accent);
    part(mb, "Seat", at({0, kSeatHeight - 0.05f, -0.28f}), {0.28f, 0.1f, 0.55f}, box, dark);
    part(mb, "Engine", at({0, -0.12f, 0.02f}), {0.32f, 0.3f, 0.42f}, box, chrome);
    part(mb, "Frame", at({0, 0.02f, -0.05f}), {0.12f, 0.12f, wb * 0.85f}, box, dark);
    part(mb, "Tail", at({0, 0.22f, -0.62f}), {0.22f, 0.14f, 0.35f}, box, body);
    part(mb, "TailLamp", at({0, 0.22f, -0.8f}), {0.14f, 0.06f, 0.02f}, box, glow({0.9f, 0.08f, 0.05f}));
    part(mb, "Fairing", at({0, 0.32f, wb * 0.5f - 0.1f}), {0.34f, 0.3f, 0.16f}, box, body);
    part(mb, "HeadLamp", at({0, 0.3f, wb * 0.5f - 0.01f}), {0.16f, 0.1f, 0.02f}, box, glow({1, 0.95f, 0.75f}));
    // Diameter 1 and length 1 along Z, so the scale given to the exhaust reads directly as its
    // thickness and length in metres.
    auto pipe = eng::MeshFactory::cylinder(0.5f, 1, 12, eng::Axis::Z);
    for (float sx : {-1.0f, 1.0f}) {
        part(mb, "Exhaust", at({sx * 0.19f, -0.12f, -0.45f}), {0.08f, 0.08f, 0.6f}, pipe, chrome);
        part(mb, "Peg", at({sx * 0.2f, -0.2f, -0.05f}), {0.1f, 0.03f, 0.04f}, box, chrome);
    }
    // The flames sit just behind the pipes: each pipe is centred at z -0.45 and is 0.6 long, so it
    // ends at -0.75, and the flame starts at -0.76. The controller must already be set in `b`.
    b.control->bikeParticles.shiftParticle1 = &flame(mb, "BoostFlameL", at({-0.19f, -0.12f, -0.76f}));
    b.control->bikeParticles.shiftParticle2 = &flame(mb, "BoostFlameR", at({0.19f, -0.12f, -0.76f}));
    eng::GameObject& lamp = mb.createChild("BrakeLight", at({0, 0.22f, -0.85f}));
    auto& brakeLight = lamp.addComponent<eng::Light>();
    brakeLight.type = eng::LightType::Point;
    brakeLight.color = {1, 0.1f, 0.05f};
    brakeLight.range = 0.7f;
    // Dark until its intensity is raised; the controller gets the light through its brakeLights
    // list.
    brakeLight.intensity = 0;
    b.control->bikeLights.brakeLights.push_back(&brakeLight);
}

void BikeBuilder::buildWheels(BuiltBike& b, eng::GameObject& mb, eng::GameObject& steer) {
    const float wb = park_.body.wheelBase, ay = park_.body.axleHeight, r = park_.wheels.Radius;
    const Vec3 pivot = mb.transform().localPosition();
    // Steer is a child of MainBody, so adding the pivot brings its position back into the frame in
    // which the axle positions are given.
    const Vec3 steerPos = steer.transform().localPosition() + pivot;  // in the bike's frame
    auto cylX = eng::MeshFactory::cylinder(0.5f, 1, 24, eng::Axis::X);
    auto box = eng::MeshFactory::box();
    auto tyre = lit({0.07f, 0.07f, 0.07f}), rim = lit({0.75f, 0.75f, 0.78f}), fork = lit({0.2f, 0.2f, 0.22f});
    auto wheel = [&](eng::GameObject& axle, const char* name) -> eng::GameObject& {
        eng::GameObject& w = axle.createChild(name);
        // Each layer is slightly wider than the one before, 0.14, 0.16 and 0.17 m, so the rim
        // shows outside the tyre and the spokes outside the rim instead of being hidden or
        // flickering in the same plane.
        part(w, "Tyre", {}, {kTyreWidth, r * 2, r * 2}, cylX, tyre);
        part(w, "Rim", {}, {kTyreWidth + 0.02f, r * 1.3f, r * 1.3f}, cylX, rim);
        part(w, "Spoke", {}, {kTyreWidth + 0.03f, r * 1.25f, 0.05f}, box, rim);
        part(w, "Spoke", {}, {kTyreWidth + 0.03f, 0.05f, r * 1.25f}, box, rim);
        // Rolls on this only while the rider is off (a crashed bike).
        auto& c = w.addComponent<eng::SphereCollider>();
        c.setRadius(r);
        c.setEnabled(false);
        return w;
    };
    // The front axle hangs on Steer and turns with the bar, while the rear one hangs on the body.
    // Steer stands 0.2 m behind the front axle line, so the front axle's local z is 0.2 for any
    // wheel base.
    eng::GameObject& front = steer.createChild("AxleFront", Vec3{0, ay, wb * 0.5f} - steerPos);
    eng::GameObject& back = mb.createChild("AxleBack", Vec3{0, ay, -wb * 0.5f} - pivot);
    ConnectWheel& cw = b.control->bikeWheels.wheels;
    cw.AxleFront = &front;
    cw.AxleBack = &back;
    cw.wheelFront = &wheel(front, "WheelFront");
    cw.wheelBack = &wheel(back, "WheelBack");
    // Height from the axle up to Steer's origin. Each leg is centred half that length below the
    // origin, so it spans exactly from one to the other: with Steer at 0.35 and an axle height of
    // -0.15 it is 0.5 m long.
    const float forkLen = steerPos.y - ay;
    for (float sx : {-1.0f, 1.0f})
        part(steer, "Fork", {sx * 0.09f, -forkLen * 0.5f, 0}, {0.04f, forkLen, 0.04f}, box, fork);
}

void BikeBuilder::buildSounds(BuiltBike& b) {
    eng::GameObject& root = *b.root;
    BikeSounds& s = b.control->bikeSounds;
    s.IdleEngine = &sound(root, "IdleEngine", assets_.idleEngine, true);
    s.LowEngine = &sound(root, "LowEngine", assets_.lowEngine, true);
    s.HighEngine = &sound(root, "HighEngine", assets_.highEngine, true);
    s.nitro = &sound(root, "Nitro", assets_.nitro, false);
    // Made as a one-shot and switched to looping afterwards, so unlike the engine loops it does
    // not start on awake. It waits, silent, to be both played and turned up.
    s.nitro->loop = true;
    s.nitro->volume = 0;
    s.switchGear = &sound(root, "SwitchGear", assets_.gearClick, false);
    s.lowCrash = &sound(root, "LowCrash", assets_.bodyHit, false);
    BikeSetting& set = b.control->bikeSetting;
    // Surfaces and their clips are paired by index, so both lists must keep the same order. A
    // surface beyond the end of the clip list is still added, with its clips left at their
    // defaults.
    for (size_t i = 0; i < park_.surfaces.size(); ++i) {
        const SurfaceSettings& su = park_.surfaces[i];
        HitGround h;
        h.tag = su.tag;
        h.grounded = su.grounded;
        h.brakeColor = su.brakeColor;
        if (i < assets_.surfaces.size()) {
            h.groundSound = assets_.surfaces[i].roll;
            h.brakeSound = assets_.surfaces[i].slide;
        }
        // Appends to whatever the settings copied in build() already hold, so that copy must come
        // first.
        set.hitGround.push_back(h);
    }
}

void BikeBuilder::buildRider(BuiltBike& b, eng::GameObject& mb, eng::GameObject& steer, bool police) {
    const Vec3 pivot = mb.transform().localPosition();
    eng::HumanoidShape shape;
    shape.mass = park_.rider.mass;
    shape.suit = lit(police ? eng::Color{0.1f, 0.15f, 0.35f} : eng::Color{0.15f, 0.15f, 0.17f});
    shape.skin = lit({0.85f, 0.65f, 0.5f});
    shape.helmet = lit(police ? eng::Color{0.95f, 0.95f, 0.95f} : eng::Color{0.95f, 0.75f, 0.1f});
    shape.boots = lit({0.08f, 0.08f, 0.08f});
    eng::HumanoidRig& rig = eng::HumanoidBuilder::build(mb, "Rider", shape, ridingPose(), kRiderLayer);
    eng::GameObject& rider = rig.gameObject();
    // Must come before the grips and pegs are made below: they copy the bones' positions at that
    // moment, and a later move would leave them behind.
    rider.transform().setLocalPosition(Vec3{0, kSeatHeight, -0.3f} - pivot);
    b.rig = &rig;
    auto& anim = rider.addComponent<eng::Animator>();
    riderAnimation(anim);
    auto& limbs = rider.addComponent<eng::LimbRig>();
    limbs.animator = &anim;
    // Hands the rig's bone chain for each hand and foot to the limb solver, stored under the
    // solver's own index for that goal.
    for (eng::AvatarGoal g : {eng::AvatarGoal::LeftFoot, eng::AvatarGoal::RightFoot, eng::AvatarGoal::LeftHand,
                              eng::AvatarGoal::RightHand})
        limbs.limbs[eng::LimbRig::index(g)] = rig.chain(g);

    eng::GameObject& rootObj = *b.root;
    auto& ba = rootObj.addComponent<BikeAnimationMivo>();
    ba.myBike = &rootObj;
    ba.player = &rider;
    ba.RestTime = park_.rider.RestTime;
    ba.ikActive = park_.rider.ikActive;
    ba.throwSpeed = park_.rider.throwSpeed;
    // The crash sensor sits at the bar's height ahead of the front wheel: it
    // sees walls and crates, not the ground under a landing.
    ba.eventPoint = &rootObj.createChild("EventPoint",
                                         {0, 0.45f, park_.body.wheelBase * 0.5f + park_.wheels.Radius + 0.1f});
    ba.crashSound = &sound(rootObj, "RiderFall", assets_.riderFall, false);
    // Grips on the bar (they turn with it) and pegs on the body, where hands and
    // feet rest in the riding pose; the bar runs through the grips.
    auto point = [&](eng::GameObject& on, eng::HumanBone end, const char* name) {
        eng::GameObject& p = on.createChild(name);
        // Takes over the bone's pose as it stands now, whichever parent the point hangs on. That
        // lets the grips follow the bar and the pegs follow the body while both start exactly at
        // the hands and feet.
        p.transform().setPositionAndRotation(rig.bone(end)->position(), rig.bone(end)->rotation());
        return &p;
    };
    ba.IKPoints.leftHand = point(steer, eng::HumanBone::HandL, "GripL");
    ba.IKPoints.rightHand = point(steer, eng::HumanBone::HandR, "GripR");
    ba.IKPoints.leftFoot = point(mb, eng::HumanBone::FootL, "PegL");
    ba.IKPoints.rightFoot = point(mb, eng::HumanBone::FootR, "PegR");
    // The bar's centre line lies 5 cm below the hand bone. The value is local to Steer, the grip's
    // parent, so the parts below can use it directly. The left side is taken as the mirror image
    // of the right.
    const Vec3 grip = ba.IKPoints.rightHand->transform().localPosition() - Vec3{0, 0.05f, 0};
    auto box = eng::MeshFactory::box();
    auto metal = lit({0.2f, 0.2f, 0.22f}), chrome = lit({0.75f, 0.75f, 0.78f});
    // Reaches 7 cm past the grip on each side: a grip at x 0.25 gives a bar 0.64 m long.
    part(steer, "Handlebar", {0, grip.y, grip.z}, {grip.x * 2 + 0.14f, 0.035f, 0.035f}, box, metal);
    // Centred halfway between Steer's origin and the bar to join the two. The absolute value keeps
    // the box's scale positive if the grips lie below the origin.
    part(steer, "Riser", {0, grip.y * 0.5f, grip.z * 0.5f}, {0.04f, std::fabs(grip.y) + 0.02f, 0.04f}, box, metal);
    eng::GameObject& mirror = part(steer, "Mirror", {-grip.x - 0.02f, grip.y + 0.15f, grip.z}, {0.1f, 0.06f, 0.01f},
                                   box, chrome);
    auto& look = mirror.addComponent<RearLookAt>();
    // The aim point lies 3 m behind the bar and turns with it. It is a child of Steer rather than
    // of the mirror, whose small scale would shrink the offset.
    look.target = &steer.createChild("MirrorAim", {-grip.x, grip.y + 0.2f, grip.z - 3});
    b.rider = &ba;
    b.control->bikeSetting.bikerMan = &rider;
}

// Adds the two lamps and the siren, everything switched off at first. Called only for a police
// bike; on others `b.police` stays null.
void BikeBuilder::buildPolice(BuiltBike& b, eng::GameObject& mb) {
    const Vec3 pivot = mb.transform().localPosition();
    auto& pl = b.root->addComponent<PoliceLights>();
    pl.time = park_.policeSteps;
    pl.activeLight = false;  // the E key or the police button switches them on
    auto box = eng::MeshFactory::box();
    for (int i = 0; i < 2; ++i) {
        bool red = i == 0;
        float sx = red ? -0.12f : 0.12f;
        eng::Color c = red ? eng::Color{1, 0.1f, 0.1f} : eng::Color{0.15f, 0.3f, 1};
        eng::GameObject& lamp = part(mb, red ? "PoliceRed" : "PoliceBlue", Vec3{sx, 0.42f, -0.7f} - pivot,
                                     {0.12f, 0.09f, 0.09f}, box, glow(c));
        auto& l = lamp.createChild("Light", {0, 0.3f, 0}).addComponent<eng::Light>();
        l.type = eng::LightType::Point;
        l.color = c;
        l.range = 9;
        l.intensity = 4;
        // Off to match activeLight above; the lamp boxes themselves glow regardless, as that comes
        // from their material.
        l.setEnabled(false);
        (red ? pl.RedLights : pl.BlueLights).push_back(&l);
    }
    auto& siren = b.root->createChild("Siren").addComponent<eng::AudioSource>();
    siren.loop = true;
    siren.playOnAwake = false;
    siren.volume = 0.5f;
    // Muted as well as not started, so playing the source alone gives no sound; it has to be
    // unmuted too.
    siren.mute = true;
    pl.policeAudioSource = &siren;
    pl.policeAudioClips = assets_.sirens;
    b.police = &pl;
}

void BikeBuilder::buildViews(BuiltBike& b) {
    struct View {
        const char* name;
        Vec3 pos, euler;
    };
    // Offsets and angles are relative to the bike's root. Forward is +Z, so the side view, 3.2 m
    // to the right, needs a yaw of -90 to look back at the bike, and the front view needs 180.
    const View views[] = {{"ViewCockpit", {0, 1.05f, 0.05f}, {12, 0, 0}},
                          {"ViewSide", {3.2f, 0.9f, 0.2f}, {8, -90, 0}},
                          {"ViewFront", {0, 1.1f, 4.5f}, {10, 180, 0}}};
    for (const View& v : views) {
        eng::GameObject& o = b.root->createChild(v.name, v.pos);
        o.transform().setLocalEulerAngles(v.euler);
        o.addComponent<GizmoObject>().GColor = {0, 1, 1, 1};
        // The table's order becomes the order of the controller's view list, after any views the
        // copied settings already contain.
        b.control->bikeSetting.cameraSwitchView.push_back(&o);
    }
}

BuiltBike BikeBuilder::build(const std::string& name, const eng::Vec3& pos, float yaw, bool police) {
    BuiltBike b;
    // The tyre bottoms lie at ay - r from the root, and the root is shifted by the opposite of
    // that plus half of Distance. The tyres thus end up Distance / 2 above pos: a Distance of 0.1
    // leaves a 5 cm gap.
    const float wb = park_.body.wheelBase, ay = park_.body.axleHeight, r = park_.wheels.Radius;
    // Stand the bike with its tyres just above the ground at pos.
    eng::GameObject& root = world_.createObject(name, pos + Vec3{0, -(ay - r - park_.wheels.Distance * 0.5f), 0});
    root.transform().setRotation(eng::Quat::euler(0, yaw, 0));
    root.setLayer(kBikeLayer);
    b.root = &root;
    // Stays null unless buildPolice runs, so check it before use.
    b.police = nullptr;
    auto& rb = root.addComponent<eng::RigidBody>();
    rb.setMass(park_.body.mass);
    rb.setDrag(park_.body.drag);
    rb.setAngularDrag(park_.body.angularDrag);
    auto& hull = root.addComponent<eng::BoxCollider>();
    // One box covers the bike between the axles, from 0.145 m below the origin to 0.305 m above
    // it. The wheels' own colliders start disabled.
    hull.setSize({0.36f, 0.45f, wb + 0.1f});
    hull.setCenter({0, 0.08f, 0});
    auto& c = root.addComponent<BikeControlMivo>();
    b.control = &c;
    c.controlMode = park_.controlMode;
    // Overwrites the whole settings struct, so it has to happen before MainBody, bikeSteer, the
    // rider, surfaces and views are put into it; copying later would wipe them.
    c.bikeSetting = park_.bike;
    c.bikeWheels.setting = park_.wheels;
    c.efficiencyTable = park_.efficiencyTable;
    c.bikeParticles.brakeParticlePrefab = &tyreEffectTemplate();
    // The origin is the lowest point of the rear tyre: the axle height less the radius, half a
    // wheel base back. Tilting MainBody about X therefore lifts the front around the rear contact
    // point.
    eng::GameObject& mb = root.createChild("MainBody", {0, ay - r, -wb * 0.5f});
    c.bikeSetting.MainBody = &mb;
    eng::GameObject& steer = mb.createChild("Steer", Vec3{0, 0.35f, wb * 0.5f - 0.2f} - mb.transform().localPosition());
    c.bikeSetting.bikeSteer = &steer;
    buildBody(b, mb, police);
    buildWheels(b, mb, steer);
    buildSounds(b);
    // Comes after the wheels and sounds but needs only Steer and MainBody, to which it fits the
    // bar, grips and pegs according to the posed figure.
    buildRider(b, mb, steer, police);
    if (police) buildPolice(b, mb);
    buildViews(b);
    // Visits only the objects that exist now, so it has to follow every helper; a part added later
    // would keep its own layer.
    onBikeLayer(root);
    return b;
}

}  // namespace td
