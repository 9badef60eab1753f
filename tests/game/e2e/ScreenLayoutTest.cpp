// Widgets that must not lie on each other, in the scenes as the game builds
// them (laid out for the 1280 x 720 window): the start hint and the speed
// box, the result banners and the ghost's labels, the loading screen's
// spinner and subtitle, the bike park's key help and its gauges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/e2e/RaceTestWorld.h"

namespace {

struct Box {
    float x0, y0, x1, y1;  // window pixels
};

// Shows `name` (and its parents) and returns its box on screen.
Box boxOf(eng::World& world, const std::string& name) {
    eng::GameObject* o = eng::UiSystem::find(world, name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return {};
    for (eng::GameObject* p = o; p; p = p->parentObject()) p->setActive(true);
    world.get<eng::UiSystem>().layoutNow(world);
    eng::Vec2 c[4];
    o->getComponent<eng::RectTransform>()->screenCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const eng::Vec2& p : c) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

void expectApart(eng::World& world, const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [a, b] : pairs) EXPECT_FALSE(overlap(boxOf(world, a), boxOf(world, b))) << a << " lies on " << b;
}

bool under(eng::World& world, const std::string& name, const std::string& ancestor) {
    for (eng::GameObject* p = eng::UiSystem::findByName(world, name); p; p = p->parentObject())
        if (p->name() == ancestor) return true;
    return false;
}

}  // namespace

TEST(ScreenLayout, RaceHintsBannersAndGhostLabelsKeepApart) {
    e2e::RaceWorld r;
    eng::World& w = r.h.world;
    expectApart(w, {{"Acceltostarttxt", "Speedometer"}, {"Acceltostarttxt", "AccelButton"},
                    {"Hand_accel", "Acceltostarttxt"}, {"LevelClearedBanner", "GhostBest"},
                    {"LevelClearedBanner", "GhostDifference"}, {"LevelFailedBanner", "GhostBest"},
                    {"LevelFailedBanner", "GhostDifference"}, {"GhostBest", "TopBar"},
                    {"PauseButton", "TopBar"}, {"PauseButton", "ProfileButton"}, {"PauseButton", "FuelGauge"}});
    // Drawn under the result screens, so their dim covers them too.
    EXPECT_TRUE(under(w, "GhostBest", "HUD"));
    EXPECT_TRUE(under(w, "GhostDifference", "HUD"));
}

TEST(ScreenLayout, TheLoadingSpinnerKeepsOffTheSubtitleAndTheBikeParkHelpOffItsGauges) {
    eng::HeadlessWorld h(1);
    eng::World::resetStatics();
    registerGameScenes(h.world, e2e::shippedContent());
    h.world.loadScene(1);
    h.run(1);
    expectApart(h.world, {{"Canvas/LoadingScreen/Spinner", "Canvas/LoadingScreen/Subtitle"}, {"Canvas/LoadingScreen/Spinner", "Canvas/LoadingScreen/LoadingText"}});
    h.world.loadScene(3);
    h.run(1);
    expectApart(h.world, {{"KeysHint", "BoostGauge"}, {"KeysHint", "Dashboard"}, {"KeysHint", "CameraButton"},
                          {"KeysHint", "SwitchBikeButton"}, {"KeysHint", "ResetButton"}, {"KeysHint", "PoliceButton"}});
    eng::World::resetStatics();
}
