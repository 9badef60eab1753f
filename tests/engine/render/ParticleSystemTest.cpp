// Particle simulation on the CPU, as game logic and tests see it headless.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

// Runs a particle system inside a World with a NullRenderer, so counts, motion and colours can be
// checked without a display. The fixture builds the world first, because the renderer, object and
// system are references into it. Tests change the public settings, advance time through run(), and
// then read the particles or the renderer's statistics. Lifetime and duration start at 100
// seconds, so nothing expires or loops unless a test shortens them.
struct Particles : ::testing::Test {
    World world;
    NullRenderer& renderer = world.emplaceSystem<NullRenderer>();
    GameObject& obj = world.createObject("fx", {1, 2, 3});
    ParticleSystem& ps = obj.addComponent<ParticleSystem>();

    Particles() {
        world.createObject("cam", {1, 2, -10}).addComponent<Camera>();
        ps.startLifetime = 100;
        ps.duration = 100;
    }
    void run(float seconds, float dt = 0.05f) {
        // The small slack stops rounding in the summed float from adding an extra step: one second
        // at 0.05 is 20 steps.
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.step(dt);
    }
};

TEST_F(Particles, EmitsRateTimesTimeAndStopsOnStop) {
    ps.emissionRate = 40;
    run(1);
    EXPECT_NEAR(ps.particleCount(), 40, 1);
    EXPECT_TRUE(ps.isPlaying());
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    int n = ps.particleCount();
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), n) << "no emission after stop; live ones stay";
    EXPECT_EQ(renderer.stats().particlesDrawn, n);
    // Passing true also removes the live particles, which the plain stop() above left in place.
    ps.stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.play();
    run(0.5f);
    EXPECT_NEAR(ps.particleCount(), 20, 1);
}

TEST_F(Particles, OneShotCycleEndsAndLoopingOneRepeatsItsBurst) {
    ps.emissionRate = 10;
    ps.burstCount = 5;
    ps.looping = false;
    ps.duration = 0.5f;
    run(1);
    EXPECT_FALSE(ps.isPlaying());
    // The single cycle emits 10 per second for 0.5 s, which is 5, plus the burst of 5. The second
    // half of the run adds nothing.
    EXPECT_NEAR(ps.particleCount(), 5 + 5, 1);
    EXPECT_TRUE(ps.isAlive());

    ps.clear();
    ps.looping = true;
    ps.emissionRate = 0;
    ps.play();  // burst now, then at 0.5 s and 1.0 s
    // Runs just past 1.0 s so the third burst is included: 3 bursts of 5 make 15.
    run(1.01f, 0.01f);
    EXPECT_EQ(ps.particleCount(), 15);
}

TEST_F(Particles, LifetimeGravityAndWorldSpace) {
    // Clears what is there first, so that only the three particles emitted below, with the new
    // settings, are measured.
    ps.stop(true);
    ps.emissionRate = 0;
    ps.startSpeed = 0;
    ps.startLifetime = 1;
    ps.gravityModifier = 2;
    ps.play();
    ps.emit(3);
    run(0.5f);
    ASSERT_EQ(ps.particleCount(), 3);
    obj.transform().setPosition({50, 50, 50});  // emitted particles stay behind
    run(0.25f);
    for (const Particle& p : ps.particles()) {
        // After 0.75 s at twice gravity the speed is 2 x 9.81 x 0.75, about 14.7 downward. The x
        // stays at the emitter's old 1, not 50.
        EXPECT_NEAR(p.velocity.y, -2 * 9.81f * 0.75f, 0.05f);
        EXPECT_NEAR(p.position.x, 1, 1e-4f);
        EXPECT_LT(p.position.y, 2);
        EXPECT_LT(p.color.a, 0.3f) << "faded three quarters of the way";
    }
    run(0.3f);
    EXPECT_EQ(ps.particleCount(), 0) << "dead after their lifetime";
}

TEST_F(Particles, TimeScaleZeroFreezesAndTheCapHolds) {
    ps.emissionRate = 1000;
    ps.maxParticles = 30;
    // At 1000 per second, 0.2 s would give 200 particles, so the cap of 30 is what limits the
    // count.
    run(0.2f);
    EXPECT_EQ(ps.particleCount(), 30);
    ps.stop(true);
    ps.play();
    world.time().timeScale = 0;
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(ps.cycleTime(), 0);
}

TEST_F(Particles, PlayOnAwakeOffWaitsAndCopiesStartEmpty) {
    auto& other = world.createObject("quiet");
    auto& quiet = other.addComponent<ParticleSystem>();
    quiet.playOnAwake = false;
    ps.emissionRate = 50;
    run(0.5f);
    EXPECT_FALSE(quiet.isPlaying());
    EXPECT_EQ(quiet.particleCount(), 0);
    ASSERT_GT(ps.particleCount(), 0);
    auto& copy = world.instantiate(obj);
    auto* cps = copy.getComponent<ParticleSystem>();
    ASSERT_NE(cps, nullptr);
    // Settings such as the emission rate are copied, but live particles are not.
    EXPECT_EQ(cps->particleCount(), 0);
    EXPECT_EQ(cps->emissionRate, 50);
    // Disabled systems are not simulated and leave the renderer.
    ps.setEnabled(false);
    int n = ps.particleCount();
    run(0.2f);
    EXPECT_EQ(ps.particleCount(), n);
    EXPECT_EQ(renderer.particleSystems().size(), 2u);  // quiet and the copy
}

}  // namespace

namespace {

TEST_F(Particles, EmissionLeavesTheGamesRandomStreamAlone) {
    world.random().seed(42);
    ps.emissionRate = 500;
    run(0.5f);
    ASSERT_GT(ps.particleCount(), 100);
    // The first draw after emitting must equal the first draw from a fresh stream with the same
    // seed. Had emission taken even one number from the world's generator, the two would be
    // expected to differ.
    int afterEffects = world.random().range(0, 1000000);
    world.random().seed(42);
    EXPECT_EQ(world.random().range(0, 1000000), afterEffects);
    // Directions stay inside the 25 degree cone around forward (+z).
    for (const Particle& p : ps.particles()) {
        Vec3 d = p.velocity.normalized();
        // The z of a unit vector is the cosine of its angle to +z, so 25 degrees means at least
        // about 0.906.
        EXPECT_GE(d.z, std::cos(25 * kDeg2Rad) - 1e-4f);
    }
}

}  // namespace
