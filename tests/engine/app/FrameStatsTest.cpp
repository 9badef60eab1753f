// Frame statistics: every frame counted, percentiles in order, shares that
// add up, peak memory known; F3 toggles the overlay, which draws over the UI.
#include <gtest/gtest.h>

#include <thread>

#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessWorld.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

using namespace eng;

TEST(FrameStats, SummarisesEveryFrameAndTogglesTheOverlayWithF3) {
    HeadlessWorld h;
    auto& stats = h.world.emplaceSystem<FrameStats>();
    for (int i = 0; i < 40; ++i) {
        if (i == 39) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // one slow frame
        h.world.step(1.0f / 60);
    }
    FrameSummary s = stats.summary();
    EXPECT_EQ(s.frames, 40u);
    EXPECT_GT(s.p50Ms, 0);
    EXPECT_LE(s.p50Ms, s.p95Ms);
    EXPECT_LE(s.p95Ms, s.p99Ms);
    EXPECT_LE(s.p99Ms, s.maxMs);
    EXPECT_GE(s.maxMs, 20);
    EXPECT_NEAR(s.physicsShare + s.gameShare + s.renderShare, 1.0, 1e-6);
    EXPECT_GT(s.firstFrameSeconds, 0);
    EXPECT_GT(s.peakMemoryMb, 1);
    EXPECT_NE(stats.report().find("p99"), std::string::npos);

    auto& input = h.world.get<Input>();
    auto& r = h.world.get<Renderer>();
    EXPECT_FALSE(stats.overlayVisible());
    input.setKey(Key::F3, true);
    h.world.step(1.0f / 60);
    input.setKey(Key::F3, false);
    h.world.step(1.0f / 60);
    EXPECT_TRUE(stats.overlayVisible());
    EXPECT_GT(r.uiDrawList().quads.size(), 10u);  // the panel and its text
}
