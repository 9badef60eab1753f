// Shutting down with the window first: the renderer, which goes after it,
// finds its GL context gone and must not call GL on it. The GL calls that
// release objects are counted here (this program's own definitions, which
// pass every call on to the driver), split by whether a context was current.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <SDL2/SDL.h>

#include "VirtualDisplay.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SdlWindow.h"
#include "engine/scene/World.h"

namespace {

struct ReleaseCounts {
    int withContext = 0;
    int withoutContext = 0;
    int errorLines = 0;  // error log lines during the teardown
};
ReleaseCounts gReleases;

void countRelease() {
    if (SDL_GL_GetCurrentContext()) ++gReleases.withContext;
    else ++gReleases.withoutContext;
}

template <class Fn>
Fn driverEntry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
void glDeleteTextures(GLsizei n, const GLuint* ids) {
    static auto real = driverEntry<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    countRelease();
    if (real) real(n, ids);
}
void glDeleteBuffers(GLsizei n, const GLuint* ids) {
    static auto real = driverEntry<void (*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    countRelease();
    if (real) real(n, ids);
}
void glDeleteVertexArrays(GLsizei n, const GLuint* ids) {
    static auto real = driverEntry<void (*)(GLsizei, const GLuint*)>("glDeleteVertexArrays");
    countRelease();
    if (real) real(n, ids);
}
void glDeleteProgram(GLuint id) {
    static auto real = driverEntry<void (*)(GLuint)>("glDeleteProgram");
    countRelease();
    if (real) real(id);
}
}

namespace {

using namespace eng;

// A world with a window and a renderer that has drawn one frame. Systems go
// in reverse order of addition: with `windowFirst` the renderer is added
// before the window, so the window (and its context) is torn down first.
ReleaseCounts tearDown(bool windowFirst) {
    auto world = std::make_unique<World>();
    auto win = std::make_unique<SdlWindow>();
    WindowSettings ws;
    ws.width = 128;
    ws.height = 72;
    ws.hidden = true;
    if (!win->open(ws)) return {-1, -1, 0};
    auto renderer = std::make_unique<GlRenderer>(*win);
    if (windowFirst) {
        world->addSystem(std::move(renderer));
        world->addSystem(std::move(win));
    } else {
        world->addSystem(std::move(win));
        world->addSystem(std::move(renderer));
    }
    world->createObject("cam").addComponent<Camera>();
    world->createObject("box").addComponent<MeshRenderer>(MeshFactory::box(), nullptr);
    world->step(1 / 60.0f);
    gReleases = {};
    LogCapture log;
    world.reset();
    for (const LogLine& l : log.lines()) gReleases.errorLines += l.level == LogLevel::Error;
    return gReleases;
}

TEST(GlShutdown, WindowAddedBeforeTheRendererMayGoFirst) {
    std::string why;
    if (!testdisplay::ensureDisplay(why)) GTEST_SKIP() << why;
    // The counting works: going first, the renderer releases its objects on a live context.
    const ReleaseCounts rendererFirst = tearDown(false);
    if (rendererFirst.withContext < 0) GTEST_SKIP() << "no GL context";
    EXPECT_GT(rendererFirst.withContext, 0);
    EXPECT_EQ(rendererFirst.withoutContext, 0);
    // With the window first its context is gone: nothing is released on it, nothing logs an error.
    const ReleaseCounts windowFirst = tearDown(true);
    if (windowFirst.withContext < 0) GTEST_SKIP() << "no second GL context";
    EXPECT_EQ(windowFirst.withoutContext, 0);
    EXPECT_EQ(windowFirst.withContext, 0);
    EXPECT_EQ(windowFirst.errorLines, 0);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

}  // namespace
