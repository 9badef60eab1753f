/*
 * Runs the local test ads: a callback queue, timed loads and at most one full-screen ad, all
 * stepped by frameBegin(). A load waits in loads_ until its latency has passed, then its answer
 * joins queue_ and deliver() calls it. present() takes the ad and covers the world; endShown()
 * undoes both and reports the outcome through onEnd. The overlay's taps come in through the press
 * methods, which check the same closable() and skippable() that decide whether the buttons are up.
 */
#include "engine/ads/TestAdService.h"

#include <algorithm>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/TestNetworks.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr double kEndEpsilon = 1e-6;  // s, absorbs float drift of summed frame times
}

TestAdService::TestAdService(World& world, TestAdSettings settings, bool autoCloseAds, uint64_t fillSeed)
    : autoClose(autoCloseAds), settings_(std::move(settings)), fills_(fillSeed) {
    world_ = &world;
    a_ = std::make_unique<TestNetworkA>(*this);
    b_ = std::make_unique<TestNetworkB>(*this);
    consent_ = std::make_unique<LocalConsentService>(this);
    overlay_ = std::make_unique<AdOverlay>(world, *this);
}

TestAdService::~TestAdService() {
    if (world_) uncover();
}

AdNetworkA& TestAdService::networkA() { return *a_; }
AdNetworkB& TestAdService::networkB() { return *b_; }

char TestAdService::showingNetwork() const { return shown_ ? shown_->network : 0; }
std::string TestAdService::showingUnit() const { return shown_ ? shown_->unit : std::string(); }
double TestAdService::shownFor() const { return shown_ ? shown_->played : 0; }

// The close button comes up at closeAfter or at the ad's end, whichever is sooner: closeAfter 30
// with length 15 gives 15 s.
bool TestAdService::closable() const {
    return shown_ && shown_->played + kEndEpsilon >= std::min(shown_->closeAfter, shown_->length);
}

// A negative skipAfter means no skip button. With skipAfter 5 and length 15 the button is up from
// 5 s until just before 15 s; after that only closing is left.
bool TestAdService::skippable() const {
    return shown_ && shown_->skipAfter >= 0 && shown_->played + kEndEpsilon >= shown_->skipAfter &&
           shown_->played + kEndEpsilon < shown_->length;
}

bool TestAdService::bannerShown(char network) const {
    if (network == 'a') {
        for (auto& v : a_->banners)
            if (v->isShown()) return true;
        return false;
    }
    return network == 'b' && b_->bannerOnScreen();
}

// ---- queue and timers ----

void TestAdService::post(const void* target, std::function<void()> fn) { queue_.push_back({target, std::move(fn)}); }

void TestAdService::forget(const void* target) {
    // Calls posted with a null target belong to no listener and cannot be dropped.
    if (!target) return;
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [target](const Queued& q) { return q.target == target; }),
                 queue_.end());
    loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [target](const Load& l) { return l.target == target; }),
                 loads_.end());
}

// Even latency 0 waits for the next advanceLoads(), so the answer does not come from inside the
// caller.
void TestAdService::startLoad(const void* target, double latency, std::function<void()> answer) {
    loads_.push_back({target, latency, std::move(answer)});
}

bool TestAdService::drawFill(double fill) {
    // The certain cases take no number from fills_, so they leave the seeded sequence for the
    // other draws unchanged.
    if (fill >= 1) return true;
    if (fill <= 0) return false;
    return fills_.range(0.0f, 1.0f) < fill;
}

void TestAdService::advanceLoads(float dt) {
    // Answers due this frame join the queue in the order their loads began.
    std::vector<Load> due;
    for (auto& l : loads_) {
        l.remaining -= dt;
        // Moving the entry out leaves its remaining time readable, which the erase below relies on
        // to remove exactly these loads.
        if (l.remaining <= kEndEpsilon) due.push_back(std::move(l));
    }
    loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](const Load& l) { return l.remaining <= kEndEpsilon; }),
                 loads_.end());
    for (auto& l : due) post(l.target, std::move(l.answer));
}

void TestAdService::deliver() {
    // Only what was queued before this frame's delivery began: calls made by
    // the callbacks answer in a later frame.
    size_t n = queue_.size();
    for (size_t i = 0; i < n && !queue_.empty(); ++i) {
        // Taken out of the queue before the call, as the callback may itself post or forget.
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        try {
            if (q.fn) q.fn();
        } catch (const std::exception& e) {
            Log::error(std::string("test ads: a callback threw: ") + e.what());
        }
    }
}

// ---- the shown ad ----

bool TestAdService::present(std::unique_ptr<Presentation> p) {
    // A second ad is refused, and p is dropped without its onEnd being called.
    if (shown_) return false;
    shown_ = std::move(p);
    cover();
    Log::info(std::string("test ads: showing ") + (shown_->network == 'a' ? "network A " : "network B ") +
              shown_->title + " " + shown_->unit + " for " + std::to_string(shown_->length) + " s, " +
              (shown_->nonPersonalized ? "non-personalised" : "personalised"));
    overlay_->refresh();
    return true;
}

// The shown ad covers the game: held (it stands still) or running under it.
void TestAdService::cover() {
    // The flags record which of the two was taken, so uncover() releases the same one, and only
    // once.
    if (holding_ || covering_) return;
    if (settings_.holdGame) {
        world_->holdForOverlay();
        holding_ = true;
    } else {
        world_->coverByOverlay();
        covering_ = true;
    }
}

void TestAdService::uncover() {
    if (holding_) world_->releaseOverlayHold();
    if (covering_) world_->releaseOverlayCover();
    holding_ = covering_ = false;
}

void TestAdService::advanceShown(float dt) {
    if (!shown_) return;
    shown_->played += dt;
    if (autoClose && shown_->played + kEndEpsilon >= shown_->length) endShown(false);
}

void TestAdService::endShown(bool skipped) {
    // shown_ is emptied first, so onEnd finds no ad up and may present the next one, and a nested
    // call returns below.
    std::unique_ptr<Presentation> p = std::move(shown_);
    if (!p) return;
    uncover();
    // With length 15, an ad closed at 15 s counts as completed, one closed at 6 s does not, and a
    // skip never does.
    const bool completed = !skipped && p->played + kEndEpsilon >= p->length;
    Log::info(std::string("test ads: ") + p->title + " " + p->unit + (completed ? " played to its end" : skipped ? " skipped" : " closed early") +
              " after " + std::to_string(p->played) + " s");
    if (p->onEnd) p->onEnd(completed, skipped);
    overlay_->refresh();
}

bool TestAdService::pressClose(std::string* problem) {
    if (!shown_) {
        if (problem) *problem = "no ad is showing";
        return false;
    }
    if (!closable()) {
        if (problem) *problem = "the ad's close button is not up yet";
        return false;
    }
    endShown(false);
    return true;
}

bool TestAdService::pressSkip(std::string* problem) {
    if (!shown_) {
        if (problem) *problem = "no ad is showing";
        return false;
    }
    if (!skippable()) {
        if (problem) *problem = "the ad has no skip button up";
        return false;
    }
    endShown(true);
    return true;
}

bool TestAdService::pressAd(std::string* problem) {
    if (!shown_) {
        if (problem) *problem = "no ad is showing";
        return false;
    }
    if (shown_->onClick) shown_->onClick();
    return true;
}

// ---- System ----

void TestAdService::frameBegin(World& world) {
    world_ = &world;
    const float dt = world.time().unscaledDeltaTime;
    // This order lets an answer that falls due now, and any call posted by an ad that ends now, go
    // out in the same frame; the overlay is refreshed last to show the result.
    advanceLoads(dt);
    advanceShown(dt);
    deliver();
    overlay_->refresh();
}

void TestAdService::objectDestroyed(GameObject& obj) { overlay_->forget(obj); }

void TestAdService::refreshBanners() { overlay_->refresh(); }

}  // namespace eng
