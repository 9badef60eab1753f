/*
 * Attaches skid, smoke and sound components to a finished rig and links them by pointer.
 * addWheels() works wheel by wheel, with the sound sources as an optional second half, and
 * addEngine() puts a synthesiser on a child object and its driver on the root. The two squeal and
 * impact clips are made once per builder and shared by its wheels. engineLoop() needs no rig and
 * can be called before the others.
 */
#include "game/scenes/TruckEffectsBuilder.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/render/ParticleSystem.h"
#include "game/scenes/EffectBuilder.h"
#include "game/scenes/TyreSounds.h"
#include "game/vehicles/CarSoundSystem_Mivo.h"
#include "game/vehicles/MonsterTruckController.h"
#include "game/vehicles/TireSmoke.h"
#include "game/vehicles/WheelSkid.h"

namespace td {

namespace {
constexpr int kSmokeParticles = 48;     // live puffs per wheel at most
constexpr float kSmokeDrop = 0.8f;      // share of the wheel radius below the hub the smoke starts
constexpr float kSmokeBack = 1.0f;      // share of the wheel radius behind the hub (out of the tyre)
}  // namespace

TruckEffectsBuilder::TruckEffectsBuilder(const PresentationSettings& settings, float wheelRadius)
    : settings_(settings), wheelRadius_(wheelRadius) {}

void TruckEffectsBuilder::addWheels(const TruckRig& rig, bool withSound) {
    // Clips are made on the first call that wants sound, so a silent truck never pays for them.
    if (withSound && !squeal_) {
        squeal_ = TyreSounds::squealLoop(settings_.engine.skidSquealHz);
        impact_ = TyreSounds::impact();
    }
    for (eng::GameObject* w : rig.wheels) {
        if (!w) continue;
        auto& skid = w->addComponent<WheelSkid>();
        skid.rb = rig.body;
        skid.fullIntensitySlip = settings_.skidmarks.fullIntensitySlip;
        eng::Transform* knuckle = w->transform().parent();
        // With a wheel radius of 0.6 the smoke starts 0.48 below and 0.6 behind the hub. A wheel
        // without a parent carries the smoke itself.
        eng::GameObject& smokeObj =
            (knuckle ? knuckle->gameObject() : *w).createChild("TireSmoke", {0, -wheelRadius_ * kSmokeDrop, -wheelRadius_ * kSmokeBack});
        smokeObj.transform().setLocalRotation(eng::Quat::euler(-90, 0, 0));  // puffs rise
        auto& ps = smokeObj.addComponent<eng::ParticleSystem>();
        applyEffect(settings_.tyreSmoke, ps);
        // Set after applyEffect(), so these two values hold whatever the effect settings bring
        // along.
        ps.playOnAwake = false;
        ps.maxParticles = kSmokeParticles;
        skid.smoke = &smokeObj.addComponent<TireSmoke>();
        // Silent wheels still have skid marks and smoke; their two sound pointers are left
        // untouched.
        if (!withSound) continue;
        auto& squeal = w->createChild("SkidSound").addComponent<eng::AudioSource>();
        squeal.clip = squeal_;
        squeal.loop = true;
        // The loop is set to run from the start, but muted and at zero volume, so it is not heard
        // until something raises it through skidSound.
        squeal.playOnAwake = true;
        squeal.mute = true;
        squeal.volume = 0;
        skid.skidSound = &squeal;
        auto& thud = w->createChild("TireImpact").addComponent<eng::AudioSource>();
        thud.clip = impact_;
        thud.playOnAwake = false;
        thud.volume = settings_.engine.impactVolume;
        skid.tireImpact = &thud;
    }
}

void TruckEffectsBuilder::addEngine(const TruckRig& rig, MonsterTruckController& mtc, float gain) {
    const EngineSoundSettings& e = settings_.engine;
    eng::GameObject& synthObj = rig.root->createChild("EngineSound");
    auto& synth = synthObj.addComponent<eng::EngineSoundSynth>();
    synth.minRpm = e.synthMinRpm;
    // Synthesiser and driver get the same top and idle rpm, so both work over one range.
    synth.maxRpm = e.maxRPM;
    synth.rpm = e.idle;
    synth.cylinders = e.cylinders;
    // Each layer's gain is replaced, not multiplied, so the layers end up equally strong.
    for (eng::EngineLayer& l : synth.layers) l.gain = gain;
    auto& sound = rig.root->addComponent<CarSoundSystem_Mivo>();
    sound.CControl = &mtc;
    sound.RC = &synth;
    sound.accelerationSpeed = e.accelerationSpeed;
    sound.maxRPM = e.maxRPM;
    sound.idle = e.idle;
    sound.setUserControl(e.userControl);
}

eng::ClipRef TruckEffectsBuilder::engineLoop(float rpm, int variant) {
    // A dull exhaust rumble under the synthesiser's layers; each truck its own.
    eng::EngineTimbre t;
    t.harmonics = 6;
    t.brightness = 0.2f;
    t.noise = 0.12f;
    t.rumble = 0.6f;
    // The variant also goes into the clip's name, so two trucks with different variants get
    // distinct names.
    t.phaseTurn = variant;
    return eng::ClipSynth::engineLoop(eng::ClipSynth::firingFrequency(rpm), t, 1.0f,
                                      "engine rumble " + std::to_string(variant));
}

}  // namespace td
