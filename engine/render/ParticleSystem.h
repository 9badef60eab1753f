// A particle effect simulated on the CPU every frame (in lateUpdate, with the
// scaled frame time, so time scale 0 freezes it), headless or not. Particles
// live in world space: once emitted they no longer follow the emitter. They
// are emitted from the object's position into a cone around its forward (+z)
// axis and drawn as camera-facing quads.
//
// A cycle lasts `duration` seconds: it starts with `burstCount` particles and
// emits `emissionRate` per second until it ends; a looping system starts the
// next cycle at once, a one-shot one stops emitting. stop() ends emission at
// once; the particles already out live their lifetime unless cleared.
//
// Emission directions come from the system's own random stream (seeded per
// system from a process-wide counter), never from the World's generator, so
// the game's seeded random draws do not depend on which effects are playing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/FreshOnCopy.h"

namespace eng {

struct Particle {
    Vec3 position;   // world space
    Vec3 velocity;   // m/s
    Color color;     // current colour (start colour, faded over life when fadeOut is on)
    float size = 1;  // m, current edge length
    float age = 0;   // s since emission
    float lifetime = 1;  // s
};

class ParticleSystem : public ComponentT<ParticleSystem> {
public:
    float emissionRate = 10;     // particles per second while playing, negative taken as 0, default 10
    int burstCount = 0;          // particles emitted at once at the start of each cycle, default 0
    Color startColor = Color::white();  // default white
    float startSize = 0.5f;      // m, quad edge at emission, default 0.5
    float endSizeScale = 1;      // size at end of life as a multiple of startSize, default 1
    float startSpeed = 2;        // m/s along the emission direction, default 2
    float startLifetime = 2;     // s, raised to 0.01 when smaller, default 2
    float gravityModifier = 0;   // multiple of 9.81 m/s^2 downwards, default 0
    float coneAngle = 25;        // degrees, half angle of the emission cone around forward, default 25
    bool looping = true;         // restart the cycle when it ends, default on
    float duration = 5;          // s, length of one cycle, raised to 0.01 when smaller, default 5
    bool playOnAwake = true;     // start playing when first enabled, default on
    bool fadeOut = true;         // alpha falls to 0 over each particle's life, default on
    int maxParticles = 1000;     // cap on live particles, clamped to 0..100000, default 1000
    TexturePtr texture;          // nullptr: a soft round dot, default none
    bool additive = false;       // additive blending (sparks, fire) instead of alpha, default off

    ParticleSystem() = default;  // a copy takes the settings and starts with no particles

    void play();   // starts a new cycle (no effect while already playing)
    void stop(bool clearParticles = false);
    void clear();  // removes every live particle
    void emit(int count);  // emits now, playing or not
    bool isPlaying() const { return rt_.playing; }
    bool isAlive() const { return rt_.playing || !rt_.particles.empty(); }
    int particleCount() const { return static_cast<int>(rt_.particles.size()); }
    const std::vector<Particle>& particles() const { return rt_.particles; }
    float cycleTime() const { return rt_.cycleTime; }  // s into the current cycle
    // Advances the simulation by dt seconds (lateUpdate calls it with the frame time).
    void simulate(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void emitOne(const Vec3& origin, const Quat& rotation);
    int cap() const;

    struct Runtime {
        std::vector<Particle> particles;
        bool playing = false;
        bool autoPlayed = false;
        float cycleTime = 0;
        float emitCarry = 0;  // fractional particles owed by the emission rate
        // Own random stream, so effects never shift the game's random draws.
        uint64_t rng = 0;
    };
    FreshOnCopy<Runtime> rt_;
    float random01();
};

}  // namespace eng
