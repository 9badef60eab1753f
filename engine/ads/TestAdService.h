// The local test-ad service: both ad networks as their test modes behave,
// for machines without the networks' SDKs. Loads answer after the unit's
// latency with an ad or an error (fill drawn from the service's own
// generator, seeded by the run's seed: a --seed run is reproducible, and
// ads never shift the draws of the game's generator); shown ads are drawn
// over the game (AdOverlay): an ad card, a countdown, a close button once
// the ad may be closed, a skip button on network B's skippable placements.
// A rewarded ad earns its reward only when it played to its end. While a
// full-screen ad is up, pointer input reaches only the ad and the game's
// sound is silent (World::coveredByOverlay); with settings().holdGame the
// World is also held (no game hooks, physics or game time), otherwise the
// game runs on under the ad as a real SDK may let it. The game's time scale
// is left alone. With autoClose (headless runs) an ad closes itself at its
// end.
//
// Every callback is queued and delivered in this system's frameBegin, in
// the order it was queued, never from inside the call that caused it.
//
//   auto& ads = world.emplaceSystem<eng::TestAdService>(world, eng::TestAdSettings::load(path), headless);
//   ads.settings().a.defaults.fill = 0;   // tests change outcomes at any time
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdServices.h"
#include "engine/ads/TestAdSettings.h"
#include "engine/core/Random.h"

namespace eng {

class AdOverlay;
class TestNetworkA;
class TestNetworkB;
class TestFullScreenAd;

class TestAdService final : public AdServices {
public:
    static constexpr uint64_t kDefaultFillSeed = 1;  // the fill draws' seed when the run gives none

    explicit TestAdService(World& world, TestAdSettings settings = {}, bool autoClose = true,
                           uint64_t fillSeed = kDefaultFillSeed);
    ~TestAdService() override;
    TestAdService(const TestAdService&) = delete;
    TestAdService& operator=(const TestAdService&) = delete;

    AdNetworkA& networkA() override;
    AdNetworkB& networkB() override;

    TestAdSettings& settings() { return settings_; }
    bool autoClose;  // a shown ad closes itself when it has played to its end (headless runs)

    // ---- what is on screen (tests, the script driver) ----
    bool showing() const { return shown_ != nullptr; }
    char showingNetwork() const;          // 'a', 'b' or 0
    std::string showingUnit() const;      // unit identifier or placement, "" when none
    double shownFor() const;              // s the shown ad has played
    bool closable() const;                // the close button is up
    bool skippable() const;               // the skip button is up
    bool bannerShown(char network) const; // a loaded banner of that network is on screen
    struct Presentation;
    const Presentation* presentation() const { return shown_.get(); }
    TestNetworkA& testA() { return *a_; }
    TestNetworkB& testB() { return *b_; }
    int queuedCallbacks() const { return static_cast<int>(queue_.size()); }
    int loadsInFlight() const { return static_cast<int>(loads_.size()); }

    // ---- the player's presses (the overlay's buttons call these) ----
    // False with a reason when the button is not up.
    bool pressClose(std::string* problem = nullptr);
    bool pressSkip(std::string* problem = nullptr);
    bool pressAd(std::string* problem = nullptr);  // a tap on the ad card (a click)

    // ---- System ----
    void frameBegin(World& world) override;
    void objectDestroyed(GameObject& obj) override;

    // ---- for the two network back-ends ----
    void post(const void* target, std::function<void()> fn);
    void forget(const void* target);
    void startLoad(const void* target, double latency, std::function<void()> answer);
    // Draws a fill of `fill` (no draw at 0 or 1).
    bool drawFill(double fill);
    bool present(std::unique_ptr<Presentation> p);
    void refreshBanners();

private:
    struct Queued {
        const void* target;
        std::function<void()> fn;
    };
    struct Load {
        const void* target;
        double remaining;
        std::function<void()> answer;
    };
    void advanceLoads(float dt);
    void advanceShown(float dt);
    void endShown(bool skipped);
    void deliver();

    TestAdSettings settings_;
    std::unique_ptr<TestNetworkA> a_;
    std::unique_ptr<TestNetworkB> b_;
    std::unique_ptr<AdOverlay> overlay_;
    std::deque<Queued> queue_;
    std::vector<Load> loads_;
    void cover();
    void uncover();

    std::unique_ptr<Presentation> shown_;
    Random fills_;              // the fill draws' own generator
    bool holding_ = false;      // the World is held under the shown ad
    bool covering_ = false;     // the shown ad covers a running World
};

// One full-screen ad on screen.
struct TestAdService::Presentation {
    char network = 'a';
    std::string unit;            // unit identifier or placement name
    std::string title;           // "Rewarded", "Interstitial", "App open"
    bool rewarded = false;
    double length = 5;           // s
    double closeAfter = 3;       // s
    double skipAfter = -1;       // s, < 0 never
    double played = 0;           // s
    std::string card;            // picture file name
    bool nonPersonalized = false;  // the request asked for non-personalised ads (the consent answer)
    // Called once when the ad goes: completed = played to its end.
    std::function<void(bool completed, bool skipped)> onEnd;
    std::function<void()> onClick;
};

}  // namespace eng
