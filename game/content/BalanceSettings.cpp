#include "game/content/BalanceSettings.h"

#include "engine/core/Log.h"
#include "game/content/JsonFields.h"

namespace td {

namespace {

void readModel(const JsonFields& f, PlayerModelSettings& m) {
    if (!f.json().is_object()) return;
    m.flipPitch = f.number("flipPitch", m.flipPitch, 5, 89);
    m.risingPitch = f.number("risingPitch", m.risingPitch, 0, 89);
    m.risingRate = f.number("risingRate", m.risingRate, 0, 1000);
    m.descentPitch = f.number("descentPitch", m.descentPitch, 0, 89);
    m.descentSpeed = f.number("descentSpeed", m.descentSpeed, 0, 100);
    m.easeOffInAir = f.flag("easeOffInAir", m.easeOffInAir);
    m.reactionSeconds = f.number("reactionSeconds", m.reactionSeconds, 0, 2);
    m.reactionJitter = f.number("reactionJitter", m.reactionJitter, 0, 2);
    m.overRevChance = f.number("overRevChance", m.overRevChance, 0, 1);
    m.groundProbe = f.number("groundProbe", m.groundProbe, 0.5f, 10);
}

}  // namespace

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
    readModel(f.child("careful"), s.careful);
    readModel(f.child("median"), s.median);
    return s;
}

}  // namespace td
