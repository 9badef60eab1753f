// The race fixture with ads: the local test-ad service with quick outcomes
// (answers in 0.1 s, ads of 1 s closable after 0.5 s) and both ad managers,
// started as the loader scene starts them. Settings and the headless
// self-closing can be changed before anything runs.
//
//   AdsFixture f;                   // managers started, first loads answered
//   f.a->ShowRewardedAd();
//   f.runSeconds(1.2);              // the ad played and closed itself
#pragma once

#include <gtest/gtest.h>

#include "engine/ads/TestAdService.h"
#include "engine/ads/TestNetworks.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/state/GameLoader.h"
#include "tests/game/race/RaceFixture.h"
#include "tests/support/TestAdMode.h"

inline eng::TestAdSettings quickAdSettings(const std::string& overrides = "") {
    eng::TestAdSettings s;
    for (eng::TestAdNetwork* n : {&s.a, &s.b}) {
        n->initLatency = 0.05;
        n->defaults.latency = 0.1;
        n->defaults.length = 1;
        n->defaults.closeAfter = 0.5;
    }
    s.b.defaults.skipAfter = 0.2;
    for (const char* p : {"Rewarded_Android", "Rewarded_Highest", "Rewarded_High", "Rewarded_Medium"})
        s.b.units[p]["kind"] = "rewarded";
    s.a.adapters = {{"LocalTestAdapter", eng::AdapterState::Ready, ""}};
    withTestAdMode(s);
    s.applyOverrides(overrides);
    return s;
}

struct AdsFixture : RaceFixture {
    eng::TestAdService* ads = nullptr;
    AdManager* a = nullptr;
    sornaadsScript* b = nullptr;

    explicit AdsFixture(const std::string& overrides = "", bool autoClose = true) {
        GameLoader::resetStatics();
        ads = &world.emplaceSystem<eng::TestAdService>(world, quickAdSettings(overrides), autoClose);
        eng::GameObject& o = world.createObject("AdManagers");
        a = &o.addComponent<AdManager>();
        b = &o.addComponent<sornaadsScript>();
        step();
        runSeconds(0.3);  // both networks started, the first loads answered
    }
    ~AdsFixture() { GameLoader::resetStatics(); }
};
