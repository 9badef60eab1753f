// Addresses and ad identifiers of one deployment of the game, read from
// content/deployment.json and overridable on the command line with
// --deploy key=value (nested keys with a dot: adNetworkA.bannerUnitId).
// They name the accounts and pages of a release, not secrets. Every value is
// a string; a missing, mistyped or empty one logs an error and keeps its
// default below.
#pragma once
#include <string>
#include <vector>

namespace td {

struct AdNetworkAIds {
    std::string bannerUnitId = "test-a/banner";                            // banner unit
    std::string interstitialUnitId = "test-a/interstitial";                // interstitial unit
    std::string rewardedUnitId = "test-a/rewarded";                        // rewarded unit
    std::string interstitialLoadingUnitId = "test-a/interstitial-loading"; // interstitial shown while the race loads
    std::string appOpenUnitId = "test-a/app-open";                         // app-open unit
    std::string testDeviceId = "SIMULATOR";                                // the one test-device entry
};

struct AdNetworkBIds {
    std::string gameId = "test-b-game";  // the game's identifier on network B
};

struct DeploymentSettings {
    std::string connectivityCheckUrl = "https://www.debian.org/";  // probed by the race's connectivity check
    std::string storeListingUrl = "https://store.example.com/store/apps/details?id=com.truckduel.game";  // opened by rate()
    std::string privacyPolicyUrl = "https://truckduel.example.com/privacy";  // opened from the main menu
    std::string remoteConfigUrl = "https://truckduel.example.com/config.json";  // the remote configuration document
    std::string storeHost = "https://store.example.com";  // host of the store page of the rating fallback
    AdNetworkAIds adNetworkA;
    AdNetworkBIds adNetworkB;

    // Reads `path`; a missing or broken file keeps the defaults (logged).
    static DeploymentSettings load(const std::string& path);
    // Applies "key=value" overrides; an unknown key or a missing '=' is
    // logged and ignored. Returns false when any override was refused.
    bool applyOverrides(const std::vector<std::string>& overrides);
    // The first override that would be refused, with the reason
    // ("nosuch=1: no such deployment setting"), or "" when all are valid.
    static std::string firstRefusedOverride(const std::vector<std::string>& overrides);
    // Sets one value by key ("storeHost", "adNetworkA.rewardedUnitId");
    // false for an unknown key.
    bool set(const std::string& key, const std::string& value);
};

}  // namespace td
