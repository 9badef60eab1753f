// Decodes picture files off the frame thread: a system of the World with a
// worker (eng::WorkQueue); each finished picture is handed back on the main
// loop, at the start of a later frame, with the decode's error lines written
// to the log there. For pictures the player supplies (the gallery's
// thumbnails, a picked photo), which may be large enough to hold a frame for
// seconds.
//
//   auto* loader = world.findSystem<eng::ImageLoader>();
//   loader->loadBounded(path, 512, limits, [](eng::TexturePtr t) { if (t) show(t); });
#pragma once

#include <functional>
#include <string>

#include "engine/platform/WorkQueue.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/World.h"

namespace eng {

class ImageLoader : public System {
public:
    // `everyNextFrame`: each picture is handed back exactly one frame after
    // it was asked for, the frame waiting for the worker when it must
    // (headless runs, where nobody sees the wait and a seeded run must
    // play the same every time). Default off: whenever the worker is done.
    explicit ImageLoader(bool everyNextFrame = false) : everyNextFrame_(everyNextFrame) {}

    // Gets the picture, or nullptr when it could not be read (the reason is
    // in the log by then).
    using Done = std::function<void(TexturePtr)>;
    // Asked on the worker just before decoding; false skips the decode (a
    // thumbnail of a page no longer shown). Must be safe to call there.
    using StillWanted = std::function<bool()>;

    // ImageIO::loadBounded of `path` on the worker; `done` runs on the main loop.
    void loadBounded(std::string path, int maxSize, ImageLimits limits, Done done, StillWanted wanted = {});

    void frameBegin(World& world) override;
    // Pictures asked for whose answer has not been handed back yet.
    size_t pending() const { return work_.pending(); }
    // Blocks until the worker has nothing left to decode (tests).
    void waitIdle() { work_.waitIdle(); }

private:
    bool everyNextFrame_;
    WorkQueue work_;
};

}  // namespace eng
