// Readies the analytics service once per run: before the first frame it asks
// the service to check its dependencies and keeps the default app handle
// when they are available. It lives for the whole run (created in the first
// scene) and writes nothing to the log.
#pragma once
#include <memory>
#include <optional>

#include "engine/scene/Component.h"
#include "engine/services/AnalyticsService.h"

class AnalyticsScript : public eng::ComponentT<AnalyticsScript> {
public:
    void start() override;

    // For tests: whether the service reported itself available.
    bool hasApp() const { return app->has_value(); }

private:
    // The service's default app handle once available; nothing reads it. The
    // slot is shared with the check's continuation, which may outlive us.
    std::shared_ptr<std::optional<eng::AnalyticsApp>> app = std::make_shared<std::optional<eng::AnalyticsApp>>();
};
