// The menu scene headless: building it (40 show-room bodies, 40 truck tiles,
// four screens), one garage frame (every frame refreshes the upgrade bars,
// the count, the coin counter and the truck name), and one truck pick (the
// old show-room truck goes, a copy of the 40-body template comes).
#include <benchmark/benchmark.h>

#include "engine/app/HeadlessWorld.h"
#include "game/content/GameContent.h"
#include "game/garage/UIManager.h"
#include "game/scenes/GameScenes.h"
#include "game/state/GameLoader.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct Garage {
    GameContent content = loadGameContent(TRUCKDUEL_CONTENT_DIR);
    eng::HeadlessWorld h{3};
    Garage() {
        eng::World::resetStatics();
        registerGameScenes(h.world, content);
        GameLoader::gamefrom = 1;  // back from a race: the garage opens at once
        h.world.loadScene(1);
        h.world.step(kFrame);
    }
    ~Garage() { eng::World::resetStatics(); }
};

void BM_MenuSceneLoad(benchmark::State& state) {
    Garage g;
    for (auto _ : state) {
        g.h.world.loadScene(1);
        g.h.world.step(kFrame);
    }
}
BENCHMARK(BM_MenuSceneLoad)->Unit(benchmark::kMillisecond);

void BM_GarageFrame(benchmark::State& state) {
    Garage g;
    for (int i = 0; i < 60; ++i) g.h.world.step(kFrame);
    for (auto _ : state) g.h.world.step(kFrame);
}
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMicrosecond);

void BM_TruckPick(benchmark::State& state) {
    Garage g;
    int car = 0;
    for (auto _ : state) {
        UIManager::uim->CarSelect(car = (car + 7) % 40);
        g.h.world.step(kFrame);  // the old show-room truck goes at the frame's end
    }
}
BENCHMARK(BM_TruckPick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
