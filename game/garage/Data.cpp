/*
 * Reads the remote configuration text in stages, each guarding the next: a bracket count limits
 * nesting before the parser runs, then the text must parse, then it must be an object. Only after
 * that are single keys read, and from there a bad value costs just its own key. The result is
 * built in a local record and moved out at the end, so a refused document cannot leave a
 * half-filled one.
 */
#include "game/garage/Data.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {

void readSwitch(const nlohmann::json& doc, const char* key, std::optional<std::string>& out) {
    // Cleared first, so both early returns leave the switch unset.
    out.reset();
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_string()) {
        eng::Log::error(std::string("remote configuration: \"") + key + "\" is not a string; treated as unset");
        return;
    }
    out = it->get<std::string>();
}

// 5 and 5.0 are both accepted; 5.5, -1, 601 and "5" are reported and give 0. A missing key gives 0
// without an error.
int readCloseTime(const nlohmann::json& doc) {
    auto it = doc.find("popupclosetime");
    if (it == doc.end()) return 0;
    bool whole = it->is_number_integer();
    if (!whole && it->is_number_float()) {
        const double v = it->get<double>();
        whole = std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= 1e9;
    }
    if (whole) {
        // Compared as a double before narrowing: 4294967301 read straight into a 32-bit int would
        // wrap to 5 and pass the range check.
        const double v = it->get<double>();
        if (v >= 0 && v <= Data::kMaxPopupCloseTime) return static_cast<int>(v);
    }
    eng::Log::error("remote configuration: \"popupclosetime\" is not a whole number of seconds in 0.." +
                    std::to_string(Data::kMaxPopupCloseTime) + "; treated as 0");
    return 0;
}

// How deep arrays and objects nest, counted without parsing (brackets
// inside strings do not count). Stops counting past `limit`.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first level past the limit, so with a limit of 16 the result is at most
            // 17.
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closing brackets must not push the depth below zero, or they would hide the
            // same number of later openings.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool Data::parse(std::string_view text, Data& out) {
    if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
        eng::Log::error("remote configuration: the answer nests deeper than " + std::to_string(kMaxDepth) +
                        " levels; nothing changes");
        return false;
    }
    // Invalid UTF-8 anywhere makes the text invalid JSON: nothing changes.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        eng::Log::error("remote configuration: the answer is not valid JSON; nothing changes");
        return false;
    }
    if (!doc.is_object()) {
        eng::Log::error("remote configuration: the answer is not a JSON object; nothing changes");
        return false;
    }
    Data d;
    readSwitch(doc, "popupclosedelay", d.popupclosedelay);
    d.popupclosetime = readCloseTime(doc);
    readSwitch(doc, "displaylockedtruck", d.displaylockedtruck);
    readSwitch(doc, "rateenable", d.rateenable);
    readSwitch(doc, "adloadcheck", d.adloadcheck);
    readSwitch(doc, "loadingadenable", d.loadingadenable);
    readSwitch(doc, "triggercheck1", d.triggercheck1);
    readSwitch(doc, "triggercheck2", d.triggercheck2);
    readSwitch(doc, "triggercheck3", d.triggercheck3);
    readSwitch(doc, "sornaadsonly", d.sornaadsonly);
    out = std::move(d);
    return true;
}
