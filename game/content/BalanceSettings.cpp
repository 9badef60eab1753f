#include "game/content/BalanceSettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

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
    m.reactionMax = std::max(m.reactionMin, f.number("reactionMax", m.reactionMax, 0, 2));
    m.liftRate = f.number("liftRate", m.liftRate, 0, 5);
    m.liftMin = f.number("liftMin", m.liftMin, 0, 5);
    m.liftMax = std::max(m.liftMin, f.number("liftMax", m.liftMax, 0, 5));
    m.fuelReserve = f.number("fuelReserve", m.fuelReserve, -1, 100);
    m.groundProbe = f.number("groundProbe", m.groundProbe, 0.5f, 10);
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
    if (f.has("upgradeLevels")) {
        const auto& list = doc["upgradeLevels"];
        std::vector<float> levels;
        bool ok = list.is_array() && !list.empty();
        for (const auto& v : ok ? list : nlohmann::json::array()) {
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 2) ok = false;
            else levels.push_back(v.get<float>());
        }
        if (ok) s.upgradeLevels = levels;
        else eng::Log::error("balance.json: field \"upgradeLevels\" must be a list of numbers 0..2; using the default");
    }
    if (f.has("trucks")) {
        const auto& list = doc["trucks"];
        std::vector<int> trucks;
        bool ok = list.is_array() && !list.empty();
        for (const auto& v : ok ? list : nlohmann::json::array()) {
            if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 99) ok = false;
            else trucks.push_back(v.get<int>());
        }
        if (ok) s.trucks = trucks;
        else eng::Log::error("balance.json: field \"trucks\" must be a list of truck indices; using the default");
    }
    readModel(f.child("careful"), s.careful);
    readModel(f.child("median"), s.median);
    return s;
}

}  // namespace td
