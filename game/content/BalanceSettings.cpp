/*
 * Lays the values of a JSON document over defaults already held in the struct. load() starts from
 * a default-built set-up, whose two player models come from carefulDefaults() and
 * medianDefaults(), and returns it as it is when the document cannot be read. Each read passes the
 * current value as its fallback, so a refused field keeps the default of its own player model. The
 * two lists are taken whole or not at all.
 */
#include "game/content/BalanceSettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

// `m` must already hold the defaults of the player being read, since they are the fallbacks here.
void readModel(const JsonFields& f, PlayerModelSettings& m) {
    if (!f.json().is_object()) return;
    m.flipPitch = f.number("flipPitch", m.flipPitch, 5, 89);
    m.risingPitch = f.number("risingPitch", m.risingPitch, 0, 89);
    m.risingRate = f.number("risingRate", m.risingRate, 0, 1000);
    m.lookAhead = f.number("lookAhead", m.lookAhead, 1, 40);
    m.descentSlope = f.number("descentSlope", m.descentSlope, 0.02f, 5);
    m.runawaySpeed = f.number("runawaySpeed", m.runawaySpeed, 1, 100);
    m.crestSpeed = f.number("crestSpeed", m.crestSpeed, 1, 100);
    m.coastAboveCruise = f.flag("coastAboveCruise", m.coastAboveCruise);
    m.easeOffInAir = f.flag("easeOffInAir", m.easeOffInAir);
    m.crestHoldChance = f.number("crestHoldChance", m.crestHoldChance, 0, 1);
    m.reactionMin = f.number("reactionMin", m.reactionMin, 0, 2);
    // Uses the reactionMin read just above, so the order matters: a minimum of 0.5 with a maximum
    // of 0.3 gives 0.5 for both, and the range is never inverted.
    m.reactionMax = std::max(m.reactionMin, f.number("reactionMax", m.reactionMax, 0, 2));
    m.liftRate = f.number("liftRate", m.liftRate, 0, 5);
    m.liftMin = f.number("liftMin", m.liftMin, 0, 5);
    m.liftMax = std::max(m.liftMin, f.number("liftMax", m.liftMax, 0, 5));
    m.fuelReserve = f.number("fuelReserve", m.fuelReserve, -1, 100);
    m.groundProbe = f.number("groundProbe", m.groundProbe, 0.5f, 10);
}

// A non-empty list of numbers in [lo, hi] (whole numbers with `whole`); a bad
// one keeps `out` with one logged line.
template <class T>
void readList(const nlohmann::json& doc, const char* key, double lo, double hi, bool whole, const char* what,
              std::vector<T>& out) {
    if (!doc.contains(key)) return;
    const auto& list = doc[key];
    std::vector<T> read;
    bool ok = list.is_array() && !list.empty();
    // A value that is not a filled list is replaced by an empty array, so the loop does nothing
    // and `ok` stays false.
    for (const auto& v : ok ? list : nlohmann::json::array()) {
        const bool number = whole ? v.is_number_integer() : v.is_number();
        // One bad entry refuses the whole list: with a limit of 2, [0.1, 3] reads 0.1, then clears
        // `ok` and neither is used. The type test comes first because get() throws on a string.
        if (!number || v.get<double>() < lo || v.get<double>() > hi) ok = false;
        else read.push_back(v.get<T>());
    }
    if (ok) out = read;
    else eng::Log::error(std::string("balance.json: field \"") + key + "\" must be a list of " + what + "; using the default");
}

}  // namespace

PlayerModelSettings BalanceSettings::carefulDefaults() {
    PlayerModelSettings m;
    m.runawaySpeed = 20;
    m.coastAboveCruise = true;
    m.crestSpeed = 10;
    m.reactionMin = 0.15f;
    m.reactionMax = 0.3f;
    m.fuelReserve = 1;
    return m;
}

PlayerModelSettings BalanceSettings::medianDefaults() {
    PlayerModelSettings m;
    m.descentSlope = 0.3f;
    m.runawaySpeed = 14;
    m.crestHoldChance = 0.5f;
    m.reactionMin = 0.25f;
    m.reactionMax = 0.6f;
    m.liftRate = 0.15f;
    return m;
}

BalanceSettings BalanceSettings::load(const std::string& path) {
    BalanceSettings s;
    nlohmann::json doc;
    if (!readJsonFile(path, doc)) return s;
    JsonFields f(doc, "balance.json");
    s.enabled = f.flag("enabled", s.enabled);
    s.seeds = f.integer("seeds", s.seeds, 1, 100);
    s.raceSeconds = f.number("raceSeconds", s.raceSeconds, 10, 1200);
    readList(doc, "upgradeLevels", 0.0, 2.0, false, "numbers 0..2", s.upgradeLevels);
    readList(doc, "trucks", 0, 99, true, "truck indices", s.trucks);
    readModel(f.child("careful"), s.careful);
    readModel(f.child("median"), s.median);
    return s;
}

}  // namespace td
