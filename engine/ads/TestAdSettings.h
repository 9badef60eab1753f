// How the local test-ad service behaves, per network and per ad unit or
// placement: read from a JSON file (content/ads/settings.json) and
// overridden by one option string, e.g. "a.fill=0.5,a.latency=2,b.init=fail".
//
// Override keys: NET.FIELD sets the network's default for every unit, or
// NET.UNIT.FIELD one unit or placement (the last dot starts the field);
// "gameUnderAd" (hold/run) is the one key of the whole service.
// NET is "a" or "b". Fields per unit: fill (0..1), latency (s), loadError
// (error code, "" none), showFail (yes/no), paid (micros), currency, length
// (s), closeAfter (s), skipAfter (s, < 0 never), kind (interstitial,
// rewarded, banner; network B). Fields per network: init (ok/fail),
// initLatency (s), adapters ("Name:ready;Other:notready", or "invalid"),
// supported (yes/no, network B), platform (the name network B reports).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkA.h"

namespace eng {

struct TestAdUnit {
    double fill = 1;            // 0..1, chance a load is answered with an ad, default 1
    double latency = 0.5;       // s of real time from a load call to its answer, default 0.5
    std::string loadError;      // a load error code every load answers with; "" none, default ""
    bool showFail = false;      // every show fails to open, default off
    int64_t paid = 1000;        // micros reported by the paid event, default 1000
    std::string currency = "USD";  // currency of the paid event, default "USD"
    double length = 5;          // s an ad plays, default 5
    double closeAfter = 3;      // s until the close button shows (the end at most), default 3
    double skipAfter = -1;      // s until the skip button shows; < 0 never, default -1
    std::string kind;           // "interstitial", "rewarded" or "banner"; "" from the call, default ""
    std::string card;           // picture of the ad card in the image folder, default "" (the network's)
};

struct TestAdNetwork {
    bool initFails = false;          // initialisation fails, default off
    double initLatency = 0.3;        // s from initialise to its answer, default 0.3
    bool adaptersValid = true;       // the status map can be read, default on
    std::vector<AdapterStatus> adapters;  // reported by network A's initialisation, default none
    bool supported = true;           // the platform is supported (network B), default on
    std::string platform;            // the platform's name network B reports; "" (default) this system's (uname)
    std::string card;                // default ad-card picture of the network, default ""
    TestAdUnit defaults;             // every unit, unless its own entry says otherwise
    // Per unit identifier or placement name: the fields it sets itself
    // (field name -> value as text). A network-wide override clears that
    // field here, so the command line wins over the file.
    std::map<std::string, std::map<std::string, std::string>> units;

    // The settings of one unit: the defaults with its own fields applied.
    TestAdUnit unit(const std::string& id) const;
    // The name of the system the game runs on ("Linux"), "Unknown" when it cannot be read.
    static std::string systemName();
};

struct TestAdSettings {
    TestAdNetwork a;
    TestAdNetwork b;
    std::string imageFolder;  // folder of the ad-card pictures, default "" (plain cards)
    // What the game does while a full-screen ad is up: true ("hold") it
    // stands still under the ad; false ("run") it keeps running, as a real
    // SDK may let it (only the ad takes pointer input, the sound is silent).
    // Key "gameUnderAd", default "hold".
    bool holdGame = true;

    // Reads a settings file; a missing or broken file keeps the defaults
    // (one error line). The image folder defaults to the file's folder.
    static TestAdSettings load(const std::string& path);
    // Parses JSON text; false (logged) when it is not valid.
    bool parse(const std::string& text, const std::string& source);
    // Applies "key=value,key=value"; bad entries are logged and skipped.
    // Returns false when any entry was refused.
    bool applyOverrides(const std::string& overrides);
    // The first entry of such a list that would be refused, or "" when every
    // entry is valid (the command line checks --ads with it before a run).
    static std::string firstRefusedOverride(const std::string& overrides);
    bool set(const std::string& key, const std::string& value);
    // "hold" or "run"; false for anything else.
    bool setGameUnderAd(const std::string& value);
    bool setEntry(const std::string& keyEqualsValue);
};

}  // namespace eng
