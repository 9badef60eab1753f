/*
 * Makes the bike park's sounds and dashboard pictures from numbers, with no asset files read. make
 * fills one BikeParkAssets value: the engine loops go through loop, which turns an engine speed
 * into a firing frequency, and the two painters fill their textures pixel by pixel through blend.
 * The dial's scale is tied to the needle's rotation by one formula, so a change to it here must be
 * matched where the needle is turned.
 */
#include "game/scenes/BikeParkAssets.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace td {

namespace {

constexpr int kCylinders = 2;  // a twin

eng::ClipRef loop(float rpm, float brightness, float noise, int turn, const char* name) {
    eng::EngineTimbre t;
    t.harmonics = 14;
    t.brightness = brightness;
    t.noise = noise;
    t.rumble = 0.5f;
    t.phaseTurn = turn;
    return eng::ClipSynth::engineLoop(eng::ClipSynth::firingFrequency(rpm, kCylinders), t, 1.0f, name);
}

void blend(eng::Texture& t, int x, int y, eng::Color c, float cov) {
    if (cov <= 0 || x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    // Coverage above 1 counts as full and is then scaled by the colour's alpha: full coverage with
    // alpha 0.35 moves the pixel 35% of the way to the new colour.
    cov = std::min(cov, 1.0f) * c.a;
    eng::Color o = t.pixel(x, y);
    t.setPixel(x, y, {o.r + (c.r - o.r) * cov, o.g + (c.g - o.g) * cov, o.b + (c.b - o.b) * cov, o.a + (1 - o.a) * cov});
}

// The rev dial: a dark face, a white scale from -175 to +90 degrees of the
// needle (0 to 5300 rpm), ticks every 500 rpm and red from 4000 rpm.
eng::TexturePtr paintDial() {
    const int n = 256;
    auto t = std::make_shared<eng::Texture>();
    t->resize(n, n, eng::Color::clear());
    t->name = "RevDial";
    const float c = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from the pixel's centre; dy is flipped because rows run downwards while the
            // angle needs up as positive.
            float dx = static_cast<float>(x) + 0.5f - c, dy = c - (static_cast<float>(y) + 0.5f);
            float r = std::hypot(dx, dy);
            blend(*t, x, y, {0.06f, 0.07f, 0.1f, 0.92f}, std::clamp(c - 2 - r, 0.0f, 1.0f));
            blend(*t, x, y, {0.8f, 0.8f, 0.85f, 1}, std::clamp(1.5f - std::fabs(r - (c - 4)), 0.0f, 1.0f));
            // The needle points up at angle 0 and turns clockwise by (rpm / 20 - 175) degrees.
            float a = std::atan2(dx, dy) * eng::kRad2Deg;  // clockwise from up
            // Inverse of the needle formula: straight up gives (0 + 175) * 20 = 3500 rpm and 90
            // degrees gives 5300.
            float rpm = (a + 175) * 20;
            // Angles between -180 and -175 come out negative and wrap: -180 gives -100, then 7100,
            // which the next test leaves unpainted.
            if (rpm < 0) rpm += 360 * 20;
            if (rpm > 5300) continue;
            bool red = rpm >= 4000;
            if (r > c - 30 && r < c - 12)
                blend(*t, x, y, red ? eng::Color{0.9f, 0.15f, 0.1f, 1} : eng::Color{0.9f, 0.9f, 0.9f, 0.35f}, 1);
            float step = std::fmod(rpm, 500.0f);
            // A tick covers 28 rpm, or 1.4 degrees, on both sides of a multiple of 500; the second
            // test on the remainder catches the side just below it.
            if (r > c - 40 && r < c - 12 && (step < 28 || step > 472)) blend(*t, x, y, {1, 1, 1, 1}, 1);
        }
    return t;
}

eng::TexturePtr paintNeedle() {
    auto t = std::make_shared<eng::Texture>();
    t->resize(16, 128, eng::Color::clear());
    t->name = "RevNeedle";
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 16; ++x) {
            float half = 1.5f + 5.0f * static_cast<float>(y) / 128.0f;  // thin at the tip (top row)
            blend(*t, x, y, {1, 0.35f, 0.1f, 1}, std::clamp(half - std::fabs(static_cast<float>(x) + 0.5f - 8), 0.0f, 1.0f));
        }
    return t;
}

}  // namespace

BikeParkAssets BikeParkAssets::make(const BikeParkSettings& park) {
    BikeParkAssets a;
    a.idleEngine = loop(900, 0.3f, 0.05f, 0, "BikeIdle");
    a.lowEngine = loop(1300, 0.45f, 0.08f, 1, "BikeLow");
    a.highEngine = loop(1700, 0.75f, 0.1f, 2, "BikeHigh");
    eng::EngineTimbre hiss;
    hiss.harmonics = 2;
    hiss.noise = 1;
    a.nitro = eng::ClipSynth::engineLoop(120, hiss, 0.8f, "Nitro");
    a.gearClick = eng::ClipSynth::click(0.03f, 0.7f);
    a.bodyHit = eng::ClipSynth::noiseBurst(0.35f, 900, 0.7f, 7);
    a.riderFall = eng::ClipSynth::thump(80, 0.35f, 0.9f);
    a.sirens = {eng::ClipSynth::sweep(650, 1300, 1.2f, 0.35f), eng::ClipSynth::sweep(900, 1500, 0.5f, 0.35f)};
    uint32_t seed = 11;
    // Pairs keep the order of the settings. The seed rises for both clips, left to right within
    // the braces: 11 and 12 for the first surface, 13 and 14 for the next.
    for (const SurfaceSettings& s : park.surfaces)
        a.surfaces.push_back({eng::ClipSynth::noiseBurst(0.9f, s.noiseCutoff, 0.25f, seed++),
                              eng::ClipSynth::noiseBurst(0.6f, std::min(s.noiseCutoff * 3, 16000.0f), 0.5f, seed++)});
    a.dial = paintDial();
    a.needle = paintNeedle();
    a.bar = eng::Texture::solid(4, 4, eng::Color::white());
    return a;
}

}  // namespace td
