/*
 * Turns text into settings for the local consent and review back-ends. Both sources end in set():
 * load() flattens the JSON file into dotted keys such as "review.latency" with string values, and
 * applyOverrides() splits a comma list into the same kind of pairs, so one set of ranges covers
 * both. Later calls win, so overrides have to be applied after load(). firstRefusedOverride() runs
 * the same splitter and checks on a throwaway object, which tests a list without touching real
 * settings.
 */
#include "game/content/ServiceSettings.h"

#include <cmath>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// The match is exact and case-sensitive: "True" is refused, and a refusal leaves `out` as it was.
bool parseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "1" || v == "yes") out = true;
    else if (v == "false" || v == "0" || v == "no") out = false;
    else return false;
    return true;
}

// Both bounds are inclusive. std::stod throws on text without a number, stops early on "3x"
// (caught by comparing `used`), and accepts "nan" and "inf", hence the finite check: NaN would
// pass both range comparisons.
bool parseNumber(const std::string& v, double lo, double hi, double& out) {
    try {
        size_t used = 0;
        const double d = std::stod(v, &used);
        if (used != v.size() || !std::isfinite(d) || d < lo || d > hi) return false;
        out = d;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ServiceSettings::set(const std::string& key, const std::string& value) {
    double n = 0;
    eng::TestConsentSettings& c = consent;
    if (key == "consent.region") return eng::TestConsentSettings::parseRegion(value, c.region);
    if (key == "consent.updateError") return parseBool(value, c.updateError);
    if (key == "consent.formAvailable") return parseBool(value, c.formAvailable);
    if (key == "consent.loadError") return parseBool(value, c.loadError);
    if (key == "consent.showError") return parseBool(value, c.showError);
    // A fraction such as "3.5" parses but fails the floor test, then matches no later key and
    // reaches the final false.
    if (key == "review.requestErrorCode" && parseNumber(value, -1000, 1000, n) && n == std::floor(n)) {
        review.requestErrorCode = static_cast<int>(n);
        return true;
    }
    if (key == "review.launchErrorCode" && parseNumber(value, -1000, 1000, n) && n == std::floor(n)) {
        review.launchErrorCode = static_cast<int>(n);
        return true;
    }
    if (key == "review.latency" && parseNumber(value, 0, 60, n)) {
        review.latency = static_cast<float>(n);
        return true;
    }
    if (key == "review.headlessCardSeconds" && parseNumber(value, 0, 600, n)) {
        review.headlessCardSeconds = static_cast<float>(n);
        return true;
    }
    return false;
}

ServiceSettings ServiceSettings::load(const std::string& path) {
    ServiceSettings s;
    nlohmann::json doc;
    if (!readJsonFile(path, doc) || !doc.is_object()) return s;
    for (const char* group : {"consent", "review"}) {
        auto g = doc.find(group);
        if (g == doc.end()) continue;
        if (!g->is_object()) {
            eng::Log::error(std::string("services.json: \"") + group + "\" is not an object; using the defaults");
            continue;
        }
        for (auto it = g->begin(); it != g->end(); ++it) {
            const std::string key = std::string(group) + "." + it.key();
            // dump() gives a bare true or 3 the same text as the quoted form, so the file may use
            // either.
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            if (!s.set(key, value)) eng::Log::error("services.json: bad value or unknown key \"" + key + "\"; ignored");
        }
    }
    return s;
}

namespace {

// Sets every "key=value" part of a comma list; calls refused(part) for each
// part that is not one.
template <class Refused>
void setEach(ServiceSettings& s, const std::string& list, Refused&& refused) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t eq = item.find('=');
        // The split is at the first '=', so a value may itself contain one.
        if (eq == std::string::npos || !s.set(item.substr(0, eq), item.substr(eq + 1))) refused(item);
        // A trailing comma puts `start` at the end and adds no part, but "a=1,,b=2" yields an
        // empty part, which is refused.
        start = end + 1;
    }
}

}  // namespace

bool ServiceSettings::applyOverrides(const std::string& list) {
    bool ok = true;
    // A refused part does not stop the rest: valid parts before and after it still apply.
    setEach(*this, list, [&ok](const std::string& item) {
        eng::Log::error("--services " + item + ": expected key=value with a known key and a valid value; ignored");
        ok = false;
    });
    return ok;
}

std::string ServiceSettings::firstRefusedOverride(const std::string& list) {
    ServiceSettings probe;
    std::string first;
    setEach(probe, list, [&first](const std::string& item) {
        // An empty part gets a visible text because an empty result means that nothing was
        // refused.
        if (first.empty()) first = item.empty() ? std::string("(an empty part)") : item;
    });
    return first;
}

}  // namespace td
