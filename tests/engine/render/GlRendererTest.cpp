// Draws known scenes off-screen through the real OpenGL path (Mesa's
// software rasteriser under a virtual X display) and checks the pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "VirtualDisplay.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SdlWindow.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

class GlScene : public ::testing::Test {
protected:
    virtual bool wantGles() const { return false; }
    void SetUp() override {
        std::string why;
        if (!testdisplay::ensureDisplay(why)) GTEST_SKIP() << "no display for GL tests: " << why;
        Log::setQuiet(getenv("RENDER_TEST_LOG") == nullptr);
        WindowSettings ws;
        ws.width = 320;
        ws.height = 180;
        ws.hidden = true;
        ws.vsync = false;
        if (getenv("RENDER_TEST_MSAA")) ws.msaaSamples = atoi(getenv("RENDER_TEST_MSAA"));
        ws.preferGles = wantGles();
        // A fresh virtual display under a loaded machine can refuse the first context.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            opened = window.open(ws);
        }
        if (!opened) GTEST_SKIP() << "no OpenGL 3.3 / ES 3.0 context on this display";
        if (window.isGles() != wantGles()) GTEST_SKIP() << "the display offers no context of the wanted kind";
        world = std::make_unique<World>();
        world->emplaceSystem<Input>();
        renderer = &world->addSystem(std::make_unique<GlRenderer>(window));
        renderer->setKeepFrames(true);  // frame() reads every frame back
        ASSERT_TRUE(renderer->ok());
    }
    void TearDown() override {
        world.reset();  // frees GL objects while the context lives
        window.close();
        Log::setQuiet(false);
    }

    Camera& addCamera(Vec3 pos, Color clear) {
        auto& o = world->createObject("Main Camera", pos);
        o.setTag("MainCamera");
        auto& cam = o.addComponent<Camera>();
        cam.clearColor = clear;
        return cam;
    }
    GameObject& addBox(Vec3 pos, Color c, Vec3 size = Vec3::one()) {
        auto& o = world->createObject("Box", pos);
        o.addComponent<MeshRenderer>(MeshFactory::box(size), Material::make(c));
        return o;
    }
    Light& addSun(Vec3 euler) {
        auto& o = world->createObject("Sun");
        o.transform().setEulerAngles(euler);
        return o.addComponent<Light>();
    }
    Texture frame() {
        world->step(1 / 60.0f);
        Texture t;
        EXPECT_TRUE(renderer->captureLastFrame(t));
        return t;
    }

    SdlWindow window;
    std::unique_ptr<World> world;
    GlRenderer* renderer = nullptr;
};

// A half transparent white UI rect from its top-left to its bottom-right corner (window pixels).
UiQuad halfWhite(Vec2 lo, Vec2 hi) {
    UiQuad ui;
    ui.p[0] = lo;
    ui.p[1] = {hi.x, lo.y};
    ui.p[2] = hi;
    ui.p[3] = {lo.x, hi.y};
    ui.color = Color(1, 1, 1, 0.5f);
    return ui;
}

void expectColor(const Texture& t, int x, int y, Color want, float tol = 0.08f) {
    Color c = t.pixel(x, y);
    EXPECT_NEAR(c.r, want.r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, tol) << "at " << x << "," << y;
}

TEST_F(GlScene, RedLitBoxOverBlueClearAndScreenshotOfTheNextFrame) {
    addCamera({0, 0, -5}, Color(0, 0, 1));
    addBox({0, 0, 0}, Color(1, 0, 0));
    addSun({30, 0, 0}).shadows = false;  // from behind the camera, tilted down onto the box
    const std::string path = (std::filesystem::temp_directory_path() / "truckduel_render_test.png").string();
    std::filesystem::remove(path);
    renderer->requestScreenshot(path);
    Texture t = frame();
    ASSERT_EQ(t.width, 320);
    ASSERT_EQ(t.height, 180);
    // The box's face toward the camera fills the centre; it is lit, so clearly
    // red and brighter than the ambient term alone.
    Color centre = t.pixel(160, 90);
    EXPECT_GT(centre.r, 0.6f);
    EXPECT_LT(centre.g, 0.05f);
    EXPECT_LT(centre.b, 0.05f);
    expectColor(t, 5, 5, {0, 0, 1});
    expectColor(t, 314, 174, {0, 0, 1});
    EXPECT_FALSE(renderer->screenshotPending());

    Texture shot;
    ASSERT_TRUE(ImageIO::load(path, shot));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 180);
    EXPECT_EQ(shot.pixel(160, 90), t.pixel(160, 90));
    EXPECT_EQ(shot.pixel(5, 5), t.pixel(5, 5));
}

// The largest difference of one colour channel between two pictures of one size.
static int worstChannelDifference(const Texture& a, const Texture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

// Frames finished in the window (what players see; only screenshots read
// them) show what kept frames show, at every render scale and multisampling,
// the UI included: at most one step of rounding apart (Mesa's softpipe, which
// draws the armhf run, rounds the window's copy by one step in a few pixels).
TEST_F(GlScene, FramesFinishedInTheWindowMatchKeptFrames) {
    auto& cam = addCamera({0, 0, -5}, Color(0, 0, 0));
    cam.clearMode = ClearMode::SkyGradient;
    cam.skyTop = Color(0, 0, 1);
    cam.skyBottom = Color(1, 1, 0);
    addBox({0, 0, 0}, Color(1, 0, 0));
    addSun({30, 0, 0}).shadows = false;
    const std::string path = (std::filesystem::temp_directory_path() / "truckduel_window_frame.png").string();
    struct Case { float scale; int msaa; };
    for (Case c : {Case{1, 0}, Case{0.5f, 0}, Case{0.75f, 2}, Case{1, 4}}) {
        RenderQuality q;
        q.renderScale = c.scale;
        q.msaaSamples = c.msaa;
        q.shadowMapSize = 0;
        renderer->setQuality(q);
        auto shoot = [&](bool keep) {
            renderer->setKeepFrames(keep);
            renderer->uiDrawList().quads.assign(1, halfWhite({10, 10}, {90, 50}));
            std::filesystem::remove(path);
            renderer->requestScreenshot(path);
            world->step(1 / 60.0f);
            EXPECT_EQ(renderer->captureLastFrame(*std::make_unique<Texture>()), keep);
            Texture shot;
            EXPECT_TRUE(ImageIO::load(path, shot));
            return shot;
        };
        Texture kept = shoot(true), shown = shoot(false);
        ASSERT_EQ(shown.width, 320) << "scale " << c.scale;
        ASSERT_EQ(shown.height, 180);
        ASSERT_EQ(shown.rgba.size(), kept.rgba.size());
        EXPECT_LE(worstChannelDifference(shown, kept), 1) << "scale " << c.scale << ", msaa " << c.msaa;
        Color sky = shown.pixel(250, 30);  // the UI: half white over the sky of its row
        expectColor(shown, 50, 30, {0.5f + sky.r * 0.5f, 0.5f + sky.g * 0.5f, 0.5f + sky.b * 0.5f}, 0.03f);
        EXPECT_GT(shown.pixel(160, 90).r, 0.6f);               // the box
    }
}

namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

}  // namespace

// Linked shader programs are kept in the data folder and loaded by the next
// start; a damaged or foreign file, or one the driver refuses, is compiled
// again and replaced, and the picture is right every time.
TEST_F(GlScene, ShaderProgramsAreKeptBetweenStartsAndBadFilesAreRebuilt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "truckduel_program_cache_test";
    fs::remove_all(dir);
    auto startDrawsTheBox = [&] {  // a new renderer over the folder, as a new start makes
        World w;
        w.emplaceSystem<Input>();
        auto& r = w.addSystem(std::make_unique<GlRenderer>(window, dir.string()));
        r.setKeepFrames(true);
        auto& cam = w.createObject("Main Camera", {0, 0, -5});
        cam.setTag("MainCamera");
        cam.addComponent<Camera>().clearColor = Color(0, 0, 1);
        w.createObject("Box").addComponent<MeshRenderer>(MeshFactory::box(), Material::make(Color(1, 0, 0)));
        w.step(1 / 60.0f);
        Texture t;
        return r.ok() && r.captureLastFrame(t) && t.pixel(160, 90).r > 0.2f && t.pixel(160, 90).b < 0.05f &&
               t.pixel(5, 5).b > 0.9f;
    };
    ASSERT_TRUE(startDrawsTheBox());
    const fs::path mesh = dir / "mesh.glprogram";
    if (!fs::exists(mesh)) GTEST_SKIP() << "the driver keeps no program binaries";
    const std::vector<uint8_t> good = readAll(mesh);
    {
        LogCapture log;
        EXPECT_TRUE(startDrawsTheBox());
        EXPECT_FALSE(log.containsSubstring("shader cache")) << "the kept programs load";
    }
    // Layout: magic[8] | u32 key length | key | u32 format | u32 length | binary | u64 FNV-1a of the binary.
    uint32_t keyLength = 0;
    std::memcpy(&keyLength, good.data() + 8, 4);
    const size_t binaryAt = 12 + keyLength + 8;
    auto resum = [&](std::vector<uint8_t>& b) {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = binaryAt; i < b.size() - 8; ++i) h = (h ^ b[i]) * 1099511628211ull;
        std::memcpy(b.data() + b.size() - 8, &h, 8);
    };
    struct Damage {
        const char* logged;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"has an impossible size", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"is no program file", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), uint8_t('x')); }},
        {"is for another driver or other sources", [](std::vector<uint8_t>& b) { b[14] ^= 1; }},
        {"is cut short or too long", [](std::vector<uint8_t>& b) { b.resize(b.size() - 9); }},
        {"fails its checksum", [&](std::vector<uint8_t>& b) { b[binaryAt + 40] ^= 0x5a; }},
        {"was refused by the driver", [&](std::vector<uint8_t>& b) {
             for (size_t i = binaryAt; i < b.size() - 8; i += 7) b[i] ^= 0xa5;
             resum(b);
         }},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        writeAll(mesh, bad);
        {
            LogCapture log;
            EXPECT_TRUE(startDrawsTheBox()) << d.logged;
            EXPECT_TRUE(log.containsSubstring(d.logged)) << d.logged;
        }
        LogCapture log;
        EXPECT_TRUE(startDrawsTheBox());
        EXPECT_FALSE(log.containsSubstring("shader cache")) << "replaced after: " << d.logged;
    }
    fs::remove_all(dir);
}

TEST_F(GlScene, ScreenOrientationMatchesWorldToScreen) {
    // A green box to the camera's right (+x) and up (+y): the pixel
    // worldToScreen names must be green, and rows must not be flipped.
    addCamera({0, 0, -10}, Color(0, 0, 0));
    addBox({3, 1.5f, 0}, Color(0, 1, 0), {0.6f, 0.6f, 0.6f});
    auto& s = addSun({0, 0, 0});
    s.shadows = false;
    Texture t = frame();
    Vec2 p;
    ASSERT_TRUE(renderer->worldToScreen({3, 1.5f, -0.3f}, p));
    EXPECT_GT(p.x, 160);
    EXPECT_LT(p.y, 90);
    EXPECT_GT(t.pixel(int(p.x), int(p.y)).g, 0.5f);
    EXPECT_LT(t.pixel(320 - int(p.x), int(p.y)).g, 0.1f);  // mirrored spot stays black
    EXPECT_LT(t.pixel(int(p.x), 180 - int(p.y)).g, 0.1f);
}

TEST_F(GlScene, UnlitVertexColoursSkyGradientUiAndParticles) {
    auto& cam = addCamera({0, 0, -5}, Color(0, 0, 0));
    cam.clearMode = ClearMode::SkyGradient;
    cam.skyTop = Color(0, 0, 1);
    cam.skyBottom = Color(1, 1, 0);
    // Unlit, vertex-coloured quad: its colour must come through unchanged.
    auto mat = Material::make(Color::white(), false);
    mat->vertexColors = true;
    auto mesh = MeshFactory::quad({1, 1});
    std::vector<Color32> cols(mesh->vertexCount(), Color32(255, 0, 255));
    mesh->setColors(cols);
    auto& q = world->createObject("Quad", {0, 0, 0});
    q.addComponent<MeshRenderer>(mesh, mat);
    // A white UI square at the top-left corner, half transparent.
    renderer->uiDrawList().quads.push_back(halfWhite({0, 0}, {40, 40}));
    Texture t = frame();
    expectColor(t, 160, 90, {1, 0, 1}, 0.02f);
    Color top = t.pixel(300, 2), bottom = t.pixel(300, 177);
    EXPECT_GT(top.b, 0.9f);
    EXPECT_GT(bottom.r, 0.9f);
    EXPECT_GT(bottom.g, 0.9f);
    // The UI blends half white over the sky near the top (blue): (0.5, 0.5, 1).
    expectColor(t, 20, 20, {0.5f, 0.5f, 1}, 0.06f);
    EXPECT_EQ(renderer->stats().uiQuads, 1);

    // Particles: a burst of white dots right in front of the camera, no fade.
    renderer->uiDrawList().clear();
    auto& fx = world->createObject("Smoke", {0, 0, -2});
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.emissionRate = 0;
    ps.burstCount = 50;
    ps.startSpeed = 0;
    ps.startSize = 1;
    ps.fadeOut = false;
    Texture t2 = frame();
    EXPECT_EQ(renderer->stats().particlesDrawn, 50);
    expectColor(t2, 160, 90, {1, 1, 1}, 0.05f);
}

TEST_F(GlScene, DirectionalShadowDarkensTheGroundUnderABox) {
    addCamera({0, 6, -8}, Color(0, 0, 0)).transform().lookAt({0, 0, 0});
    auto& ground = world->createObject("Ground", {0, -0.5f, 0});
    ground.addComponent<MeshRenderer>(MeshFactory::box({20, 1, 20}), Material::make(Color::white()));
    addBox({0, 1.5f, 0}, Color::white());
    addSun({90, 0, 0});  // straight down
    renderer->ambientColor = Color(0.2f, 0.2f, 0.2f);
    if (getenv("RENDER_TEST_SHOTS")) renderer->requestScreenshot("/tmp/render_shadow.png");
    Texture t = frame();
    Vec2 under, open;
    ASSERT_TRUE(renderer->worldToScreen({0, 0.01f, -0.3f}, under));    // below the box, seen under its bottom
    ASSERT_TRUE(renderer->worldToScreen({3.5f, 0.01f, -1.0f}, open));  // open ground beside it
    float shadowed = t.pixel(int(under.x), int(under.y)).r, lit = t.pixel(int(open.x), int(open.y)).r;
    EXPECT_GT(lit, 0.9f);
    EXPECT_LT(shadowed, 0.35f);
}

TEST_F(GlScene, PointAndSpotLightsOnlyLightWhatTheyReach) {
    addCamera({0, 0, -10}, Color(0, 0, 0));
    addBox({-2.5f, 0, 0}, Color::white());
    addBox({2.5f, 0, 0}, Color::white());
    renderer->ambientColor = Color(0, 0, 0);
    auto& lamp = world->createObject("Lamp", {-2.5f, 0, -2});
    auto& l = lamp.addComponent<Light>();
    l.type = LightType::Point;
    l.range = 3;
    l.intensity = 2;
    Texture t = frame();
    Vec2 a, b;
    ASSERT_TRUE(renderer->worldToScreen({-2.5f, 0, -0.5f}, a));
    ASSERT_TRUE(renderer->worldToScreen({2.5f, 0, -0.5f}, b));
    EXPECT_GT(t.pixel(int(a.x), int(a.y)).r, 0.5f);
    EXPECT_LT(t.pixel(int(b.x), int(b.y)).r, 0.02f);

    // A headlight: a spot beside the right box aimed at it lights it; a spot
    // aimed away lights nothing.
    lamp.setActive(false);
    auto& head = world->createObject("Headlight", {2.5f, 0, -3});
    auto& spot = head.addComponent<Light>();
    spot.type = LightType::Spot;
    spot.range = 10;
    spot.spotAngle = 40;
    spot.intensity = 2;
    Texture t2 = frame();
    EXPECT_LT(t2.pixel(int(a.x), int(a.y)).r, 0.02f);
    EXPECT_GT(t2.pixel(int(b.x), int(b.y)).r, 0.5f);
    head.transform().setEulerAngles({0, 180, 0});
    Texture t3 = frame();
    EXPECT_LT(t3.pixel(int(b.x), int(b.y)).r, 0.02f);
}

}  // namespace

namespace {

TEST_F(GlScene, SideViewTrackShowsItsSoilFaceAndGrassTopToTheCamera) {
    // The race camera looks along +z at a hilly strip: the side face toward it
    // must be drawn (not culled), soil coloured; the grass top shows when seen
    // from above.
    auto& cam = addCamera({0, 4, -14}, Color(0, 0, 0));
    cam.transform().lookAt({0, 0, 0});
    cam.clearMode = ClearMode::SkyGradient;
    std::vector<Vec2> profile;
    for (int i = 0; i <= 60; ++i) {
        float x = -30 + i;
        profile.push_back({x, std::sin(x * 0.3f) * 1.5f});
    }
    StripStyle style;
    style.bottomY = -6;
    auto mat = Material::make(Color::white());
    mat->vertexColors = true;
    auto& track = world->createObject("Track");
    track.addComponent<MeshRenderer>(MeshFactory::extrudedStrip(profile, 6, style), mat);
    addSun({50, 30, 0});
    auto& truck = addBox({0, 2.2f, 0}, Color(0.9f, 0.2f, 0.1f), {3, 1.2f, 1.8f});
    (void)truck;
    auto& fx = world->createObject("Smoke", {-2, 2, -1});
    fx.transform().setEulerAngles({-90, 0, 0});
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.startColor = Color(0.8f, 0.8f, 0.8f, 0.7f);
    for (int i = 0; i < 30; ++i) world->step(1 / 30.0f);
    if (getenv("RENDER_TEST_SHOTS")) renderer->requestScreenshot("/tmp/render_track.png");
    world->step(1 / 30.0f);
    Texture t;
    ASSERT_TRUE(renderer->captureLastFrame(t));
    Vec2 side, top;
    ASSERT_TRUE(renderer->worldToScreen({-8, -4, -3}, side));
    ASSERT_TRUE(renderer->worldToScreen({5.24f, 1.5f, 0}, top));  // a crest
    Color s = t.pixel(int(side.x), int(side.y)), g = t.pixel(int(top.x), int(top.y));
    EXPECT_GT(s.r, s.b) << "soil is brown";
    EXPECT_GT(s.r, 0.1f);
    EXPECT_GT(g.g, g.r) << "grass is green";
    EXPECT_GT(g.g, g.b);
    EXPECT_GE(renderer->stats().particlesDrawn, 9);  // about 10 per second
}

}  // namespace

namespace {

// The same shaders behind the "#version 300 es" header, on an ES 3.0 context.
class GlesScene : public GlScene {
protected:
    bool wantGles() const override { return true; }
};

TEST_F(GlesScene, ShadersBuildAndDrawOnOpenGlEs3) {
    addCamera({0, 0, -5}, Color(0, 0, 1));
    addBox({0, 0, 0}, Color(1, 0, 0));
    addSun({30, 0, 0});
    Texture t = frame();
    EXPECT_GT(t.pixel(160, 90).r, 0.6f);
    EXPECT_LT(t.pixel(160, 90).b, 0.05f);
    expectColor(t, 5, 5, {0, 0, 1});
}

}  // namespace

namespace {

TEST_F(GlScene, TexturesShowTheirTopRowOnTopOnMeshesAndInTheUi) {
    addCamera({0, 0, -2}, Color(0, 0, 0));
    auto tex = std::make_shared<Texture>();
    tex->resize(4, 4, Color(0, 1, 0));  // green ...
    for (int x = 0; x < 4; ++x) tex->setPixel(x, 0, Color(1, 0, 0)), tex->setPixel(x, 1, Color(1, 0, 0));  // ... red top half
    tex->filterLinear = false;
    auto mat = Material::make(Color::white(), false);
    mat->texture = tex;
    world->createObject("Sign").addComponent<MeshRenderer>(MeshFactory::quad({1, 1}), mat);
    UiQuad q;
    q.p[0] = {0, 0};
    q.p[1] = {40, 0};
    q.p[2] = {40, 40};
    q.p[3] = {0, 40};
    q.uv[0] = {0, 0};
    q.uv[1] = {1, 0};
    q.uv[2] = {1, 1};
    q.uv[3] = {0, 1};
    q.color = Color::white();
    q.texture = tex.get();
    renderer->uiDrawList().quads.push_back(q);
    Texture t = frame();
    Vec2 top, bottom;
    ASSERT_TRUE(renderer->worldToScreen({0, 0.3f, 0}, top));
    ASSERT_TRUE(renderer->worldToScreen({0, -0.3f, 0}, bottom));
    expectColor(t, int(top.x), int(top.y), {1, 0, 0}, 0.02f);
    expectColor(t, int(bottom.x), int(bottom.y), {0, 1, 0}, 0.02f);
    expectColor(t, 20, 5, {1, 0, 0}, 0.02f);
    expectColor(t, 20, 35, {0, 1, 0}, 0.02f);
}

}  // namespace

namespace {

TEST_F(GlScene, FramesFollowTheWindowSizeAndF11TogglesFullScreen) {
    addCamera({0, 0, -5}, Color(0, 0, 1));
    Texture t = frame();
    EXPECT_EQ(t.width, 320);
    SDL_SetWindowSize(window.sdlWindow(), 200, 120);
    Texture t2 = frame();
    EXPECT_EQ(t2.width, int(renderer->viewportSize().x));
    EXPECT_EQ(t2.height, int(renderer->viewportSize().y));
    EXPECT_EQ(t2.width, 200);
    expectColor(t2, 100, 60, {0, 0, 1});

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    window.handleEvent(e, *world);
    EXPECT_TRUE(window.fullscreen());
    e.key.repeat = 1;  // held key: no flicker
    window.handleEvent(e, *world);
    EXPECT_TRUE(window.fullscreen());
    e.key.repeat = 0;
    window.handleEvent(e, *world);
    EXPECT_FALSE(window.fullscreen());
}

}  // namespace

// An off-screen picture of an object template: only its visible parts, its
// own camera and light, the background's transparency kept, nothing drawn
// into the main view.
TEST_F(GlScene, SnapshotDrawsATemplatesVisiblePartsOnATransparentBackground) {
    addCamera({0, 0, -5}, {0, 0, 1});
    auto& tpl = world->createTemplate("Studio");
    auto& red = tpl.createChild("Red");
    red.addComponent<MeshRenderer>(MeshFactory::box({1, 1, 1}), Material::make({1, 0, 0}));
    auto& hidden = tpl.createChild("Hidden", {0, 0, -1});
    hidden.addComponent<MeshRenderer>(MeshFactory::box({3, 3, 0.1f}), Material::make({0, 1, 0}));
    hidden.setActive(false);
    SnapshotRequest req;
    req.root = &tpl;
    req.eye = {0, 0, -6};
    req.rotation = Quat::lookRotation({0, 0, 1});
    req.width = 64;
    req.height = 40;
    Texture pic;
    ASSERT_TRUE(renderer->snapshot(req, pic));
    ASSERT_EQ(pic.width, 64);
    ASSERT_EQ(pic.height, 40);
    Color mid = pic.pixel(32, 20), corner = pic.pixel(1, 1);
    EXPECT_GT(mid.r, 0.3f);
    EXPECT_LT(mid.g, 0.05f) << "the inactive part is not drawn";
    EXPECT_NEAR(mid.a, 1, 0.01f);
    EXPECT_NEAR(corner.a, 0, 0.01f);
    Texture main = frame();
    Color c = main.pixel(160, 90);
    EXPECT_GT(c.b, 0.9f) << "the template never shows in the main view";
}
