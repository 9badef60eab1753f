/*
 * Simulates particles on the CPU in one vector that holds only live ones. Each simulate() call
 * first ages, moves and restyles the existing particles and then emits new ones, so a fresh
 * particle first moves on the next call. Bursts, the steady rate and direct calls all go through
 * emit(), which applies the quality share and the cap.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;  // m/s^2
constexpr int kHardCap = 100000;
}  // namespace

int ParticleSystem::cap() const { return std::clamp(maxParticles, 0, kHardCap); }

void ParticleSystem::awake() {
    rt_.particles.reserve(static_cast<size_t>(cap()));
    static uint64_t systems = 0;
    // The counter is raised before use, so the first system gets 1 times the constant and each
    // later one a different seed.
    rt_.rng = 0x9E3779B97F4A7C15ull * ++systems;
}

float ParticleSystem::random01() {
    // splitmix64: tiny, fast and good enough for spray directions.
    uint64_t z = (rt_.rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 24 bits, which a float holds exactly, so the result runs from 0 to just
    // below 1.
    return float(z >> 40) / float(1 << 24);
}

void ParticleSystem::onEnable() {
    if (auto* r = world().findSystem<Renderer>()) r->add(this);
    // autoPlayed stays set, so disabling and enabling again does not restart a system that was
    // stopped.
    if (playOnAwake && !rt_.autoPlayed) {
        rt_.autoPlayed = true;
        play();
    }
}

void ParticleSystem::onDisable() {
    if (auto* r = world().findSystem<Renderer>()) r->remove(this);
}

void ParticleSystem::play() {
    if (rt_.playing) return;
    rt_.playing = true;
    rt_.cycleTime = 0;
    rt_.emitCarry = 0;
    if (burstCount > 0) emit(burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
    rt_.playing = false;
    rt_.emitCarry = 0;
    if (clearParticles) clear();
}

void ParticleSystem::clear() { rt_.particles.clear(); }

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    // A lower quality level emits a share of the particles (at least one).
    if (auto* r = world().findSystem<Renderer>(); r && r->quality().particleShare < 1)
        count = std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * r->quality().particleShare)));
    const Vec3 origin = transform().position();
    const Quat rot = transform().rotation();
    // Particles beyond the cap are dropped, not owed to a later call.
    for (int i = 0; i < count && particleCount() < cap(); ++i) emitOne(origin, rot);
}

void ParticleSystem::emitOne(const Vec3& origin, const Quat& rot) {
    // A direction inside the cone: uniform over the cap's solid angle.
    float half = std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad;
    // The cosine is drawn evenly between 1 and cos(half): 0 degrees always gives straight ahead,
    // 90 a half sphere, 180 a full one.
    float cosT = 1 - random01() * (1 - std::cos(half));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = random01() * 2 * kPi;
    Vec3 local{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    Particle p;
    p.position = origin;
    p.velocity = (rot * local) * startSpeed;
    p.color = startColor;
    p.size = std::max(0.0f, startSize);
    p.age = 0;
    p.lifetime = std::max(0.01f, startLifetime);
    rt_.particles.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const Vec3 gravity{0, -kGravity * gravityModifier, 0};
    const float endScale = std::max(0.0f, endSizeScale);
    const float size0 = std::max(0.0f, startSize);
    // Age and move; dead ones are swapped out (order does not matter).
    for (size_t i = 0; i < rt_.particles.size();) {
        Particle& p = rt_.particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still processed
            // in this pass.
            p = rt_.particles.back();
            rt_.particles.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float life = p.age / p.lifetime;
        p.size = size0 * lerp(1.0f, endScale, life);
        p.color = startColor;
        if (fadeOut) p.color.a = startColor.a * (1 - life);
        ++i;
    }
    if (!rt_.playing) return;
    // Emission, cycle by cycle, so a long frame still ends the cycle right.
    const float cycle = std::max(0.01f, duration);
    const float rate = std::max(0.0f, emissionRate);
    float left = dt;
    while (left > 0 && rt_.playing) {
        float step = std::min(left, cycle - rt_.cycleTime);
        // The fraction carries over: at 10 per second and 0.02 s steps each call adds 0.2, so
        // about every fifth call emits one particle.
        rt_.emitCarry += rate * step;
        int n = static_cast<int>(rt_.emitCarry);
        rt_.emitCarry -= static_cast<float>(n);
        emit(n);
        rt_.cycleTime += step;
        left -= step;
        // The tolerance ends a cycle that rounding left a hair short. With a 5 s cycle at 4.9 s, a
        // 0.3 s frame spends 0.1 s here and 0.2 s in the next cycle.
        if (rt_.cycleTime >= cycle - 1e-6f) {
            if (looping) {
                rt_.cycleTime = 0;
                if (burstCount > 0) emit(burstCount);
            } else {
                rt_.playing = false;
            }
        }
    }
}

void ParticleSystem::lateUpdate() { simulate(world().time().deltaTime); }

}  // namespace eng
