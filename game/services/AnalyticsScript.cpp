#include "game/services/AnalyticsScript.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void AnalyticsScript::start() {
    gameObject().dontDestroyOnLoad();
    try {
        auto* service = world().findSystem<eng::AnalyticsService>();
        if (!service) return;
        service->checkDependencies([slot = app, app = service->defaultApp()](eng::DependencyStatus status) {
            if (status == eng::DependencyStatus::Available) *slot = app;
        });
    } catch (...) {
        // A failing start-up check is silent: events are logged without it.
    }
}
