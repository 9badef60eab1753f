// How the local back-ends of the consent and in-app review services behave
// on machines without the real services (content/services.json), and one
// option to change them for a run: --services consent.region=required,
// review.requestErrorCode=3 (keys as in the file, comma-separated). A bad
// value logs an error and keeps the one before.
#pragma once
#include <string>
#include <vector>

#include "engine/ads/TestConsentService.h"
#include "engine/services/ReviewService.h"

namespace td {

struct ServiceSettings {
    eng::TestConsentSettings consent;  // the consent service's back-end
    eng::ReviewServiceSettings review; // the review service's back-end

    static ServiceSettings load(const std::string& path);
    // "consent.region=required,review.latency=0"; returns false when any part was refused.
    bool applyOverrides(const std::string& list);
    // The first part of such a list that would be refused, or "" when all are
    // valid (the command line checks --services with it before a run).
    static std::string firstRefusedOverride(const std::string& list);
    bool set(const std::string& key, const std::string& value);
};

}  // namespace td
