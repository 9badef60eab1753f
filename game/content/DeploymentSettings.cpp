/*
 * Fills and overrides a deployment's addresses and ad identifiers through one table that pairs
 * each key with a reference to its string. load() walks the table to look the keys up in the JSON
 * document, and set() walks it to find a single key for the override functions. A setting missing
 * from the table can therefore be neither read nor overridden. load() returns a new object, so
 * overrides have to be applied to its result.
 */
#include "game/content/DeploymentSettings.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// Every deployment value with its key, so that the file, the command line and
// the tests all go through one list.
template <class F>
void forEachField(DeploymentSettings& d, F&& f) {
    f("connectivityCheckUrl", d.connectivityCheckUrl);
    f("storeListingUrl", d.storeListingUrl);
    f("privacyPolicyUrl", d.privacyPolicyUrl);
    f("remoteConfigUrl", d.remoteConfigUrl);
    f("storeHost", d.storeHost);
    f("adNetworkA.bannerUnitId", d.adNetworkA.bannerUnitId);
    f("adNetworkA.interstitialUnitId", d.adNetworkA.interstitialUnitId);
    f("adNetworkA.rewardedUnitId", d.adNetworkA.rewardedUnitId);
    f("adNetworkA.interstitialLoadingUnitId", d.adNetworkA.interstitialLoadingUnitId);
    f("adNetworkA.appOpenUnitId", d.adNetworkA.appOpenUnitId);
    f("adNetworkA.testDeviceId", d.adNetworkA.testDeviceId);
    f("adNetworkB.gameId", d.adNetworkB.gameId);
}

}  // namespace

DeploymentSettings DeploymentSettings::load(const std::string& path) {
    DeploymentSettings d;
    nlohmann::json doc;
    if (!readJsonFile(path, doc)) return d;
    if (!doc.is_object()) {
        eng::Log::error(path + ": not a JSON object; using the built-in deployment settings");
        return d;
    }
    JsonFields root(doc, "deployment.json");
    forEachField(d, [&](std::string_view key, std::string& value) {
        // Splits at the first dot: "adNetworkB.gameId" reads `gameId` from the group `adNetworkB`.
        // A group that is not an object leaves its defaults in place.
        auto dot = key.find('.');
        if (dot == std::string_view::npos) {
            value = root.text(key, value);
            return;
        }
        JsonFields group = root.child(key.substr(0, dot));
        if (group.json().is_object()) value = group.text(key.substr(dot + 1), value);
    });
    return d;
}

bool DeploymentSettings::set(const std::string& key, const std::string& value) {
    bool found = false;
    forEachField(*this, [&](std::string_view k, std::string& v) {
        if (k == key) {
            v = value;
            found = true;
        }
    });
    return found;
}

namespace {

// Why one "key=value" override cannot be applied, or "" when it can.
std::string refusal(DeploymentSettings& d, const std::string& o) {
    // Splitting at the first '=' lets a value contain more of them: "storeHost=a=b" stores "a=b".
    auto eq = o.find('=');
    if (eq == std::string::npos || eq == 0) return "expected key=value";
    // This test also applies the override, because set() stores the value when it knows the key.
    if (!d.set(o.substr(0, eq), o.substr(eq + 1))) return "no such deployment setting";
    return {};
}

}  // namespace

bool DeploymentSettings::applyOverrides(const std::vector<std::string>& overrides) {
    bool ok = true;
    for (const std::string& o : overrides) {
        // A refused override does not stop the rest, and of two for the same key the later one
        // wins.
        if (std::string why = refusal(*this, o); !why.empty()) {
            eng::Log::error("--deploy " + o + ": " + why + "; ignored");
            ok = false;
        }
    }
    return ok;
}

std::string DeploymentSettings::firstRefusedOverride(const std::vector<std::string>& overrides) {
    // refusal() writes to the object it is given, so the check runs on a throwaway one.
    DeploymentSettings probe;
    for (const std::string& o : overrides)
        if (std::string why = refusal(probe, o); !why.empty()) return o + ": " + why;
    return {};
}

}  // namespace td
