/*
 * Reads test-ad settings from JSON text and from "key=value" overrides. Both routes end in the
 * same text-based setters, so JSON values are turned into text first and one set of range checks
 * serves both. A network's defaults are kept as parsed values, while a unit's own fields stay as
 * text and are laid over the defaults whenever unit() is called. Later calls win: a network-wide
 * field also erases that field from every unit, so the file has to be loaded before the overrides
 * are applied.
 */
#include "engine/ads/TestAdSettings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Callers test a name against this list before they try setUnitField, so a field needs both an
// entry here and a branch there. With the branch alone, the field would be refused everywhere.
constexpr const char* kUnitFields[] = {"fill",   "latency",    "loadError", "showFail", "paid", "currency",
                                       "length", "closeAfter", "skipAfter", "kind",     "card"};

bool isUnitField(const std::string& f) {
    for (const char* k : kUnitFields)
        if (f == k) return true;
    return false;
}

// Accepts a finite number within min..max that fills the whole text: "2s" is refused because
// std::stod used one of its two characters. On failure `out` keeps its old value, which is what
// lets a bad entry leave a setting alone.
bool parseDouble(const std::string& v, double min, double max, double& out) {
    try {
        size_t used = 0;
        double d = std::stod(v, &used);
        if (used != v.size() || !std::isfinite(d) || d < min || d > max) return false;
        out = d;
        return true;
    } catch (...) {
        // std::stod throws when there is no number or it does not fit a double; both count as a
        // bad value.
        return false;
    }
}

bool parseBool(const std::string& v, bool& out) {
    if (v == "yes" || v == "true" || v == "1" || v == "on") return out = true, true;
    if (v == "no" || v == "false" || v == "0" || v == "off") return out = false, true;
    return false;
}

// Sets one unit field from text; false when the value is not valid for it.
bool setUnitField(TestAdUnit& u, const std::string& field, const std::string& v) {
    if (field == "fill") return parseDouble(v, 0, 1, u.fill);
    if (field == "latency") return parseDouble(v, 0, 3600, u.latency);
    if (field == "length") return parseDouble(v, 0.1, 3600, u.length);
    if (field == "closeAfter") return parseDouble(v, 0, 3600, u.closeAfter);
    // The lower bound of -1 lets a setting turn the skip button off again.
    if (field == "skipAfter") return parseDouble(v, -1, 3600, u.skipAfter);
    if (field == "showFail") return parseBool(v, u.showFail);
    if (field == "loadError") return u.loadError = v, true;
    if (field == "currency") return u.currency = v, true;
    if (field == "card") return u.card = v, true;
    if (field == "kind") {
        if (v != "interstitial" && v != "rewarded" && v != "banner" && !v.empty()) return false;
        return u.kind = v, true;
    }
    if (field == "paid") {
        double d = 0;
        // The value passes through a double, so the limit stays below 2^53, where every whole
        // number is exact. "1e3" gives 1000, while "1.5" fails the floor test.
        if (!parseDouble(v, 0, 9.0e15, d) || d != std::floor(d)) return false;
        u.paid = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

// The list is built aside and moved in at the end, so one bad item leaves the network's adapters
// as they were. An empty text is valid and gives an empty list.
bool parseAdapters(const std::string& v, TestAdNetwork& n) {
    if (v == "invalid") {
        n.adaptersValid = false;
        n.adapters.clear();
        return true;
    }
    std::vector<AdapterStatus> list;
    std::stringstream in(v);
    std::string item;
    while (std::getline(in, item, ';')) {
        if (item.empty()) continue;
        // The last colon splits name from state, so "x:y:notready" names the adapter "x:y".
        // Without a colon, substr takes the whole item as the name and the state is ready.
        size_t colon = item.rfind(':');
        AdapterStatus st;
        st.name = item.substr(0, colon);
        std::string state = colon == std::string::npos ? "ready" : item.substr(colon + 1);
        if (st.name.empty() || (state != "ready" && state != "notready")) return false;
        st.state = state == "ready" ? AdapterState::Ready : AdapterState::NotReady;
        st.description = state == "ready" ? "Ready" : "Adapter not started";
        list.push_back(st);
    }
    n.adaptersValid = true;
    n.adapters = std::move(list);
    return true;
}

bool setNetworkField(TestAdNetwork& n, const std::string& field, const std::string& v) {
    if (field == "init") {
        if (v != "ok" && v != "fail") return false;
        n.initFails = v == "fail";
        return true;
    }
    if (field == "initLatency") return parseDouble(v, 0, 3600, n.initLatency);
    if (field == "supported") return parseBool(v, n.supported);
    if (field == "platform") {
        if (v.empty()) return false;
        n.platform = v;
        return true;
    }
    if (field == "adapters") return parseAdapters(v, n);
    if (isUnitField(field)) {
        if (!setUnitField(n.defaults, field, v)) return false;
        // A unit's own value would hide the new default, so it is dropped from each unit. With a
        // unit holding fill "1" and latency "2", setting the network's fill to 0 leaves that unit
        // only its latency.
        for (auto& [id, fields] : n.units) fields.erase(field);
        return true;
    }
    return false;
}

// Gives a JSON value the form an override would have. Strings are taken without the quotes dump()
// would add, and a number such as 0.5 becomes "0.5".
std::string jsonText(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>() ? "yes" : "no";
    return j.dump();
}

void readNetwork(const nlohmann::json& j, TestAdNetwork& n, const std::string& where) {
    if (!j.is_object()) {
        Log::error("test ads: " + where + " is not an object; keeping its defaults");
        return;
    }
    // nlohmann::json iterates object keys in sorted order, and "units" sorts after every unit
    // field name. The network-wide fields are therefore set first, and their erasing cannot remove
    // unit entries from the same object, however the file orders them.
    for (auto& [key, value] : j.items()) {
        if (key == "adapters" && value.is_array()) {
            std::string list;
            // The array ["X:ready", "Y"] becomes "X:ready;Y;"; the trailing separator adds no
            // item.
            for (auto& a : value) list += jsonText(a) + ";";
            if (!parseAdapters(list, n)) Log::error("test ads: " + where + ".adapters is not valid; ignored");
        } else if (key == "units" && value.is_object()) {
            for (auto& [id, fields] : value.items()) {
                if (!fields.is_object()) continue;
                // Values are tried on a throwaway unit and stored only if accepted. unit() relies
                // on this: it applies the stored text without checking the result.
                TestAdUnit probe;
                for (auto& [f, fv] : fields.items()) {
                    std::string text = jsonText(fv);
                    if (isUnitField(f) && setUnitField(probe, f, text))
                        n.units[id][f] = text;
                    else
                        Log::error("test ads: " + where + ".units." + id + "." + f + " = " + text + " is not valid; ignored");
                }
            }
        } else if (!setNetworkField(n, key, jsonText(value))) {
            Log::error("test ads: " + where + "." + key + " = " + jsonText(value) + " is not valid; ignored");
        }
    }
}

}  // namespace

std::string TestAdNetwork::systemName() {
    struct utsname u {};
    return ::uname(&u) == 0 && u.sysname[0] ? std::string(u.sysname) : std::string("Unknown");
}

// Works on a copy of the defaults, so changes made between two calls show up in the second. With a
// default latency of 0.5 and an own fill of "0", the result has fill 0 and latency 0.5. An id with
// no entry gets the plain defaults.
TestAdUnit TestAdNetwork::unit(const std::string& id) const {
    TestAdUnit u = defaults;
    auto it = units.find(id);
    if (it != units.end())
        for (auto& [f, v] : it->second) setUnitField(u, f, v);
    return u;
}

TestAdSettings TestAdSettings::load(const std::string& path) {
    TestAdSettings s;
    // Must be set before parse(), which resolves a relative "imageFolder" against it: for
    // "content/ads/settings.json", the value "cards" becomes "content/ads/cards".
    s.imageFolder = std::filesystem::path(path).parent_path().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("test ads: cannot read " + path + "; every ad unit fills at once with default settings");
        return s;
    }
    std::stringstream text;
    text << in.rdbuf();
    s.parse(text.str(), path);
    return s;
}

// Changes only what the text mentions and leaves other settings as they are. A refused field is
// logged but does not make the result false; only text that is not a JSON object does.
bool TestAdSettings::parse(const std::string& text, const std::string& source) {
    // With exceptions switched off, a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("test ads: " + source + " is not a JSON object; keeping the defaults");
        return false;
    }
    if (j.contains("networkA")) readNetwork(j["networkA"], a, "networkA");
    if (j.contains("networkB")) readNetwork(j["networkB"], b, "networkB");
    if (j.contains("gameUnderAd") && !setGameUnderAd(jsonText(j["gameUnderAd"])))
        Log::error("test ads: gameUnderAd = " + jsonText(j["gameUnderAd"]) + " is not hold or run; the game holds");
    if (j.contains("imageFolder") && j["imageFolder"].is_string()) {
        std::filesystem::path folder = j["imageFolder"].get<std::string>();
        if (folder.is_relative() && !imageFolder.empty()) folder = std::filesystem::path(imageFolder) / folder;
        imageFolder = folder.lexically_normal().string();
    }
    return true;
}

bool TestAdSettings::setGameUnderAd(const std::string& value) {
    if (value != "hold" && value != "run") return false;
    holdGame = value == "hold";
    return true;
}

std::string TestAdSettings::firstRefusedOverride(const std::string& overrides) {
    // Whether an entry is accepted depends on its text alone, not on the settings it is applied
    // to, so the verdict from a default object holds for the real one.
    TestAdSettings probe;
    std::stringstream in(overrides);
    std::string entry;
    while (std::getline(in, entry, ','))
        if (!entry.empty() && !probe.setEntry(entry)) return entry;
    return {};
}

bool TestAdSettings::setEntry(const std::string& entry) {
    // Splits at the first '=', so the value may itself contain one.
    size_t eq = entry.find('=');
    return eq != std::string::npos && set(entry.substr(0, eq), entry.substr(eq + 1));
}

// The text between the first and last dot is the unit id, so ids may contain dots:
// "b.level.end.fill" sets fill for "level.end". With a single dot, as in "a.fill", the field is
// the network's. An empty id, as in "a..fill", is refused.
bool TestAdSettings::set(const std::string& key, const std::string& value) {
    if (key == "gameUnderAd") return setGameUnderAd(value);
    size_t first = key.find('.');
    if (first == std::string::npos) return false;
    std::string net = key.substr(0, first);
    TestAdNetwork* n = net == "a" ? &a : net == "b" ? &b : nullptr;
    if (!n) return false;
    size_t last = key.rfind('.');
    std::string field = key.substr(last + 1);
    if (last == first) return setNetworkField(*n, field, value);
    std::string id = key.substr(first + 1, last - first - 1);
    TestAdUnit probe;
    if (id.empty() || !isUnitField(field) || !setUnitField(probe, field, value)) return false;
    n->units[id][field] = value;
    return true;
}

// Entries apply from left to right, and order matters: "a.x.fill=1,a.fill=0" leaves unit x at 0,
// while the reverse order leaves it at 1. The split is at each comma, so no value can contain one.
bool TestAdSettings::applyOverrides(const std::string& overrides) {
    bool ok = true;
    std::stringstream in(overrides);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        if (entry.empty()) continue;
        if (!setEntry(entry)) {
            Log::error("--ads: '" + entry + "' is not a valid test-ad setting; ignored");
            ok = false;
            continue;
        }
        Log::info("test ads: " + entry);
    }
    return ok;
}

}  // namespace eng
