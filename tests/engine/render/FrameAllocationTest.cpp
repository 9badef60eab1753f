// Once a scene runs, drawing and simulating a frame must not touch the heap:
// counts operator new calls over steady-state frames (headless and GL).
// Every form of new/delete is replaced so the pairs stay consistent (the GL
// driver's own C++ code allocates through them too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "VirtualDisplay.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SdlWindow.h"
#include "engine/scene/World.h"

#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

using namespace eng;

namespace {

// A small race-like scene: a camera, a sun, a few boxes, a dynamic mesh
// refilled every frame, smoke, and a UI list refilled every frame.
struct SceneParts {
    MeshPtr dynamicMesh = std::make_shared<Mesh>("marks");
    std::vector<Vec3> verts = std::vector<Vec3>(400);
    std::vector<uint32_t> tris = std::vector<uint32_t>(600);

    void build(World& w) {
        auto& cam = w.createObject("cam", {0, 3, -12});
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        w.createObject("sun").addComponent<Light>();
        for (int i = 0; i < 5; ++i)
            w.createObject("box", {float(i) - 2, 0, 0})
                .addComponent<MeshRenderer>(MeshFactory::box(), Material::make(Color(1, 0, 0)));
        dynamicMesh->markDynamic();
        dynamicMesh->setBounds({{0, 0, 0}, {5000, 5000, 5000}});
        w.createObject("marks").addComponent<MeshRenderer>(dynamicMesh, Material::make(Color::black()));
        auto& ps = w.createObject("smoke").addComponent<ParticleSystem>();
        ps.emissionRate = 200;
        ps.startLifetime = 0.5f;
    }
    void refill(World& w, Renderer& r, int frame) {
        for (size_t i = 0; i < verts.size(); ++i) verts[i] = {float(i % 20), float(frame % 7), float(i / 20)};
        for (size_t i = 0; i < tris.size(); ++i) tris[i] = uint32_t(i % verts.size());
        dynamicMesh->setVertices(verts);
        dynamicMesh->setTriangles(tris);
        r.uiDrawList().clear();
        for (int q = 0; q < 20; ++q) r.uiDrawList().quads.push_back(UiQuad{});
        w.step(1 / 60.0f);
    }
};

long allocationsOverFrames(World& w, Renderer& r, SceneParts& parts) {
    for (int f = 0; f < 90; ++f) parts.refill(w, r, f);  // warm-up: storage reaches its working size
    frame_alloc::Scope scope;
    for (int f = 0; f < 60; ++f) parts.refill(w, r, f);
    return scope.allocations();
}

TEST(FrameAllocation, HeadlessFramesDoNotAllocate) {
    if (!frame_alloc::kCounting) GTEST_SKIP() << "sanitizer build";
    World w;
    auto& r = w.emplaceSystem<NullRenderer>();
    SceneParts parts;
    parts.build(w);
    EXPECT_EQ(allocationsOverFrames(w, r, parts), 0);
}

TEST(FrameAllocation, GlFramesDoNotAllocate) {
    if (!frame_alloc::kCounting) GTEST_SKIP() << "sanitizer build";
    std::string why;
    if (!testdisplay::ensureDisplay(why)) GTEST_SKIP() << why;
    Log::setQuiet(true);
    SdlWindow window;
    WindowSettings ws;
    ws.width = 160;
    ws.height = 90;
    ws.hidden = true;
    ws.vsync = false;
    if (!window.open(ws)) GTEST_SKIP() << "no GL context";
    {
        World w;
        auto& r = w.addSystem(std::make_unique<GlRenderer>(window));
        SceneParts parts;
        parts.build(w);
        EXPECT_EQ(allocationsOverFrames(w, r, parts), 0);
    }
    window.close();
    Log::setQuiet(false);
}

}  // namespace
