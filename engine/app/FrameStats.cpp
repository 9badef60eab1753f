/*
 * Measures each frame between the world's hooks and turns the figures into an exit report and an
 * on-screen panel. frameBegin notes the running physics and render timers, and frameEnd subtracts
 * them to get the frame's own cost. Each result goes into a long ring for the report, a short ring
 * for the panel and run-wide sums. afterUpdate draws the panel from text built at an earlier
 * frameEnd, so the hooks must run in the order begin, update, end.
 */
#include "engine/app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace eng {

namespace {

// Picks the value at the nearest rank without a full sort; p runs from 0 to 1. With 120 values and
// p 0.95 the rank is 0.95 * 119 + 0.5 = 113.55, so index 113. It reorders v, so callers pass a
// copy.
double percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

constexpr float kOverlayTextPx = 16;  // glyph height of the overlay
// At 60 fps this refreshes the figures four times a second, slow enough to read.
constexpr int kTextEvery = 15;        // frames between overlay text updates

}  // namespace

// The long ring gets its full size here, so frameEnd only ever overwrites slots and never grows
// it.
FrameStats::FrameStats(Clock::time_point runStart) : runStart_(runStart) { history_.resize(kHistory); }

// Reads the process's high-water mark from the system, so the value never falls during a run.
double FrameStats::peakMemoryMb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kB on Linux
}

// The system pointers are looked up until found and then kept, so both systems must outlive their
// use here. The timers are cumulative, hence the snapshot. Without a physics or render system, its
// share simply stays 0.
void FrameStats::frameBegin(World& world) {
    if (!renderer_) renderer_ = world.findSystem<Renderer>();
    if (!physics_) physics_ = world.findSystem<PhysicsWorld>();
    physicsAtBegin_ = physics_ ? physics_->stepSeconds() : 0;
    renderAtBegin_ = renderer_ ? renderer_->renderSeconds() : 0;
    // Only the first frame starts its clock here; later ones start at the previous frame's end.
    if (!haveFrame_) lastEnd_ = Clock::now();
}

// Uses the renderer found in frameBegin. A toggle takes effect at once: the panel appears or
// vanishes in the frame of the key press.
void FrameStats::afterUpdate(World& world) {
    // Read after the frame's updates: scripted key taps land during the frame.
    if (auto* input = world.findSystem<Input>(); input && input->getKeyDown(Key::F3)) overlay_ = !overlay_;
    if (overlay_ && renderer_) drawOverlay(*renderer_);
}

void FrameStats::frameEnd(World&) {
    Clock::time_point now = Clock::now();
    if (!haveFrame_) {
        haveFrame_ = true;
        firstFrame_ = std::chrono::duration<double>(now - runStart_).count();
    }
    // Measured from end to end, so time spent between two frames, such as waiting, counts towards
    // the later one.
    float ms = static_cast<float>(std::chrono::duration<double, std::milli>(now - lastEnd_).count());
    lastEnd_ = now;
    float phys = physics_ ? static_cast<float>((physics_->stepSeconds() - physicsAtBegin_) * 1000) : 0;
    float rend = renderer_ ? static_cast<float>((renderer_->renderSeconds() - renderAtBegin_) * 1000) : 0;
    int calls = renderer_ ? renderer_->stats().drawCalls : 0;
    int tris = renderer_ ? renderer_->stats().triangles : 0;
    // Once the ring is full the oldest entry is replaced: frame number 65536, counting from 0,
    // lands in slot 0 again.
    history_[recorded_ % kHistory] = ms;
    size_t r = recorded_ % kRecent;
    recent_[r] = ms;
    recentPhysics_[r] = phys;
    recentRender_[r] = rend;
    recentCalls_[r] = calls;
    recentTris_[r] = tris;
    ++recorded_;
    totalMs_ += ms;
    physicsMs_ += phys;
    renderMs_ += rend;
    drawCallSum_ += calls;
    triangleSum_ += tris;
    maxDrawCalls_ = std::max(maxDrawCalls_, calls);
    maxTriangles_ = std::max(maxTriangles_, tris);
    if (overlay_ && ++sinceText_ >= kTextEvery) {
        sinceText_ = 0;
        refreshOverlayText();
    }
}

// Percentiles and the maximum come from the frames still in the long ring, while shares and
// averages come from sums over the whole run. With no frames, only the memory figure is filled and
// nothing is divided by zero.
FrameSummary FrameStats::summary() const {
    FrameSummary s;
    s.frames = recorded_;
    s.firstFrameSeconds = firstFrame_;
    s.peakMemoryMb = peakMemoryMb();
    if (recorded_ == 0) return s;
    // Copies only the slots written so far, since the untouched ones hold 0 and would pull the
    // percentiles down. The copy also keeps the ring in order while percentile shuffles it.
    std::vector<float> v(history_.begin(), history_.begin() + static_cast<long>(std::min(recorded_, kHistory)));
    s.p50Ms = percentile(v, 0.50);
    s.p95Ms = percentile(v, 0.95);
    s.p99Ms = percentile(v, 0.99);
    s.maxMs = *std::max_element(v.begin(), v.end());
    if (totalMs_ > 0) {
        s.physicsShare = physicsMs_ / totalMs_;
        s.renderShare = renderMs_ / totalMs_;
        // Game code gets whatever physics and rendering leave over, held at 0 if their timers add
        // up to more than the frame time.
        s.gameShare = std::max(0.0, 1.0 - s.physicsShare - s.renderShare);
    }
    s.drawCalls = drawCallSum_ / static_cast<double>(recorded_);
    s.triangles = triangleSum_ / static_cast<double>(recorded_);
    s.maxDrawCalls = maxDrawCalls_;
    s.maxTriangles = maxTriangles_;
    return s;
}

std::string FrameStats::report() const {
    FrameSummary s = summary();
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  "stats: %zu frames, first frame after %.3f s\n"
                  "stats: frame time ms p50 %.3f  p95 %.3f  p99 %.3f  max %.3f\n"
                  "stats: shares physics %.1f %%  game %.1f %%  render %.1f %%\n"
                  "stats: per frame %.1f draw calls (max %d), %.0f triangles (max %d)\n"
                  "stats: peak memory %.1f MB\n",
                  s.frames, s.firstFrameSeconds, s.p50Ms, s.p95Ms, s.p99Ms, s.maxMs, 100 * s.physicsShare,
                  100 * s.gameShare, 100 * s.renderShare, s.drawCalls, s.maxDrawCalls, s.triangles, s.maxTriangles,
                  s.peakMemoryMb);
    return buf;
}

// Rebuilds the four text lines from the short ring. Before the first recorded frame it leaves them
// empty, and drawOverlay then asks again on its next call.
void FrameStats::refreshOverlayText() {
    size_t n = std::min(recorded_, kRecent);
    if (n == 0) return;
    // Selection reorders its input, so it works on the preallocated scratch array; recent_ must
    // keep its slots because the next write replaces the oldest. Repeated selections on the same
    // scratch data are fine, as the set of values stays the same.
    std::copy(recent_.begin(), recent_.begin() + static_cast<long>(n), scratch_.begin());
    auto pct = [&](double p) {
        size_t k = std::min(n - 1, static_cast<size_t>(p * static_cast<double>(n - 1) + 0.5));
        std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<long>(k), scratch_.begin() + static_cast<long>(n));
        return scratch_[k];
    };
    float p50 = pct(0.5), p95 = pct(0.95), p99 = pct(0.99);
    float mx = *std::max_element(recent_.begin(), recent_.begin() + static_cast<long>(n));
    double total = 0, phys = 0, rend = 0, calls = 0, tris = 0;
    for (size_t i = 0; i < n; ++i) {
        total += recent_[i];
        phys += recentPhysics_[i];
        rend += recentRender_[i];
        calls += recentCalls_[i];
        tris += recentTris_[i];
    }
    double ps = total > 0 ? phys / total : 0, rs = total > 0 ? rend / total : 0;
    std::snprintf(text_[0], sizeof text_[0], "frame ms  p50 %.2f  p95 %.2f  p99 %.2f  max %.2f", p50, p95, p99, mx);
    std::snprintf(text_[1], sizeof text_[1], "physics %.0f%%  game %.0f%%  render %.0f%%", 100 * ps,
                  100 * std::max(0.0, 1 - ps - rs), 100 * rs);
    std::snprintf(text_[2], sizeof text_[2], "draw calls %.0f  triangles %.0f", calls / static_cast<double>(n),
                  tris / static_cast<double>(n));
    std::snprintf(text_[3], sizeof text_[3], "peak memory %.1f MB", peakMemoryMb());
}

void FrameStats::drawOverlay(Renderer& r) {
    Font* font = Font::standard(false);
    if (!font || !font->atlas()) return;
    if (text_[0][0] == 0) refreshOverlayText();
    // Font metrics are in baked pixels; k scales them to the overlay's text height.
    const float k = kOverlayTextPx / font->bakeSize();
    const float line = font->lineHeight() * k;
    UiDrawList& out = r.uiDrawList();
    float width = 0;
    for (const auto& t : text_) width = std::max(width, font->measure(t) * k);
    const Vec2 view = r.viewportSize();
    // Centres the panel on overlayAt but keeps x at 4 or more, so the padding stops at the
    // window's left edge. A 400 px wide text in a 1280 px window starts at 640 - 200 = 440.
    const float x0 = std::max(4.0f, view.x * overlayAt.x - width * 0.5f), y0 = view.y * overlayAt.y;
    const float h = line * 4 + 8;
    UiQuad bg;
    bg.p[0] = {x0 - 4, y0 - 4};
    bg.p[1] = {x0 + width + 4, y0 - 4};
    bg.p[2] = {x0 + width + 4, y0 + h - 4};
    bg.p[3] = {x0 - 4, y0 + h - 4};
    bg.color = Color(0, 0, 0, 0.75f);
    // The dark backing goes into the list ahead of the glyphs, so the text is drawn over it.
    out.quads.push_back(bg);
    for (int l = 0; l < 4; ++l) {
        float pen = x0, base = y0 + font->ascent() * k + line * static_cast<float>(l);
        std::string_view s = text_[l];
        // nextCodepoint moves i past the character it reads, which is why the loop has no step of
        // its own.
        for (size_t i = 0; i < s.size();) {
            const Font::Glyph& g = font->glyph(Font::nextCodepoint(s, i));
            // Glyphs without an area, such as a space, add no quad but still advance the pen
            // below.
            if (g.valid && g.x1 > g.x0) {
                UiQuad q;
                q.p[0] = {pen + g.x0 * k, base + g.y0 * k};
                q.p[1] = {pen + g.x1 * k, base + g.y0 * k};
                q.p[2] = {pen + g.x1 * k, base + g.y1 * k};
                q.p[3] = {pen + g.x0 * k, base + g.y1 * k};
                q.uv[0] = {g.u0, g.v0};
                q.uv[1] = {g.u1, g.v0};
                q.uv[2] = {g.u1, g.v1};
                q.uv[3] = {g.u0, g.v1};
                q.color = Color(1, 1, 1, 1);
                q.texture = font->atlas().get();
                out.quads.push_back(q);
            }
            pen += g.advance * k;
        }
    }
}

}  // namespace eng
