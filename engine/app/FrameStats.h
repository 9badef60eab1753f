// Frame statistics for players and developers: frame times (percentiles and
// worst), the shares of physics, game code and rendering, draw calls and
// triangles per frame, the time to the first frame and peak memory. Printed
// at exit with --stats; F3 in a window toggles an overlay with the same
// figures over the last two seconds. Records without allocating once made.
//
// Add it after the UI system and before the renderer: it appends the overlay
// to the renderer's UI list after the UI system has filled it.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace eng {

class Renderer;
class PhysicsWorld;

struct FrameSummary {
    size_t frames = 0;
    double p50Ms = 0, p95Ms = 0, p99Ms = 0, maxMs = 0;  // frame times
    double physicsShare = 0, gameShare = 0, renderShare = 0;  // of the summed frame time, 0..1
    double drawCalls = 0, triangles = 0;  // average per frame
    int maxDrawCalls = 0, maxTriangles = 0;
    double firstFrameSeconds = 0;  // from the start of the run to the end of the first frame
    double peakMemoryMb = 0;       // peak resident memory of the process
};

class FrameStats : public System {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kHistory = 1 << 16;  // frame times kept for the exit report (about 18 min at 60 fps)
    static constexpr size_t kRecent = 120;       // frames the overlay summarises

    // Where the overlay's top centre sits, as fractions of the window (x from
    // the left, y from the top); default 0.5, 0.26: clear of a game's
    // top-row read-outs and corner buttons.
    Vec2 overlayAt{0.5f, 0.26f};

    explicit FrameStats(Clock::time_point runStart = Clock::now());

    void frameBegin(World& world) override;
    void afterUpdate(World& world) override;
    void frameEnd(World& world) override;

    FrameSummary summary() const;        // every recorded frame
    std::string report() const;          // the exit report, a few lines
    bool overlayVisible() const { return overlay_; }
    void setOverlayVisible(bool v) { overlay_ = v; }
    // Peak resident memory of this process in MB (0 when unknown).
    static double peakMemoryMb();

private:
    void refreshOverlayText();
    void drawOverlay(Renderer& r);

    Clock::time_point runStart_;
    Clock::time_point lastEnd_;
    bool haveFrame_ = false;
    double firstFrame_ = 0;
    std::vector<float> history_;  // ms, ring of kHistory
    size_t recorded_ = 0;
    double totalMs_ = 0, physicsMs_ = 0, renderMs_ = 0;
    double drawCallSum_ = 0, triangleSum_ = 0;
    int maxDrawCalls_ = 0, maxTriangles_ = 0;
    double physicsAtBegin_ = 0, renderAtBegin_ = 0;
    // Overlay: the last kRecent frames and their shares.
    std::array<float, kRecent> recent_{};
    std::array<float, kRecent> recentPhysics_{}, recentRender_{};
    std::array<int, kRecent> recentCalls_{}, recentTris_{};
    std::array<float, kRecent> scratch_{};
    bool overlay_ = false;
    int sinceText_ = 0;
    char text_[4][96] = {};
    Renderer* renderer_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace eng
