#include "game/ads/popupclose.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/state/GameLoader.h"

void popupclose::onEnable() {
    if (!closebtn) {
        eng::Log::error("popupclose on " + gameObject().name() + ": no close button set");
        return;
    }
    if (!GameLoader::switchOn(GameLoader::popupclosedelay)) {
        closebtn->setActive(true);
        return;
    }
    closebtn->setActive(false);
    startSequence(ClosebuttonEnable(GameLoader::popupclosetime));
}

eng::Sequence popupclose::ClosebuttonEnable(int closetime) {
    // Counted in game time, except that a popup over a paused game (the
    // wreck screen stops time) counts real time: its button must come.
    // A negative delay from the remote configuration counts as none.
    const double wait = closetime > 0 ? closetime : 0;
    double waited = 0;
    co_await eng::nextFrame();
    for (;;) {
        const eng::Time& t = world().time();
        waited += t.timeScale == 0 ? t.unscaledDeltaTime : t.deltaTime;
        if (waited + 1e-6 >= wait) break;
        co_await eng::nextFrame();
    }
    if (closebtn) closebtn->setActive(true);
}
