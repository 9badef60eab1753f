/*
 * Connects driver scripts to the running game through two commands and two readings, all
 * registered by registerGameCommands(). Commands check their words first, then change the
 * GameLoader switches or call the ad manager, and report failure through refuse(). Readings search
 * below the given object and hand back a number, or a problem text that they leave to the driver
 * to report.
 */
#include "game/script/GameCommands.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/script/ScriptDriver.h"
#include "game/ads/AdManager.h"
#include "game/garage/Data.h"
#include "game/state/GameLoader.h"
#include "game/vehicles/CarSoundSystem_Mivo.h"
#include "game/vehicles/TireSmoke.h"

namespace td {

namespace {

using Args = eng::ScriptDriver::Args;

// Returns false so that a handler can log and fail in a single return statement.
bool refuse(const std::string& message) {
    eng::Log::error("script: " + message);
    return false;
}

// The close delay as the remote configuration allows it: a whole number of
// seconds in 0..600, the whole word ("-5" and "5abc" are refused).
bool parseCloseTime(const std::string& word, int& out) {
    // The range is checked on the wide value before narrowing to int; otherwise 4294967297 could
    // wrap to 1 and pass. On failure `out` keeps its old value.
    long long v = 0;
    if (!eng::parseScriptInt(word, v) || v < 0 || v > Data::kMaxPopupCloseTime) return false;
    out = static_cast<int>(v);
    return true;
}

// The first three switches store their text exactly as given, with no check of its content;
// popupclosetime alone is parsed.
bool setGameLoader(const Args& args) {
    if (args.size() != 2)
        return refuse("gameloader needs KEY VALUE (onlysornaads, loadingadenable, popupclosedelay, popupclosetime)");
    const std::string& key = args[0];
    const std::string& value = args[1];
    if (key == "onlysornaads") GameLoader::onlysornaads = value;
    else if (key == "loadingadenable") GameLoader::loadingadenable = value;
    else if (key == "popupclosedelay") GameLoader::popupclosedelay = value;
    else if (key == "popupclosetime") {
        int seconds = 0;
        if (!parseCloseTime(value, seconds))
            return refuse("gameloader popupclosetime needs whole seconds from 0 to " +
                          std::to_string(Data::kMaxPopupCloseTime) + ", found \"" + value + "\"");
        GameLoader::popupclosetime = seconds;
    } else {
        return refuse("gameloader has no switch \"" + key + "\"");
    }
    return true;
}

bool adManager(const Args& args) {
    if (args.size() != 1 || (args[0] != "appopen" && args[0] != "checkads"))
        return refuse("admanager needs appopen or checkads");
    // Tested after the words, so a misspelt verb is reported as such even when no manager exists.
    if (!AdManager::instance) return refuse("admanager: no ad network A manager runs");
    if (args[0] == "appopen") AdManager::instance->ShowAppOpenAd();
    else AdManager::instance->StartCheckAds();
    return true;
}

// On failure `value` is left untouched and `problem` names the object.
bool engineRpm(eng::GameObject& obj, double& value, std::string& problem) {
    auto* sound = obj.getComponentInChildren<CarSoundSystem_Mivo>(true);
    if (!sound) {
        problem = "no engine sound on " + obj.name();
        return false;
    }
    value = sound->rpm;
    return true;
}

bool smokingWheels(eng::GameObject& obj, double& value, std::string& problem) {
    std::vector<TireSmoke*> smokes;
    obj.getComponentsInChildren(smokes, true);
    if (smokes.empty()) {
        problem = "no tyre smoke on " + obj.name();
        return false;
    }
    int playing = 0;  // wheels smoking now
    // A wheel without an effect counts as not smoking; the null test has to come before
    // isPlaying().
    for (TireSmoke* s : smokes) playing += s->effect() && s->effect()->isPlaying();
    // The count is reduced to a yes or no: two smoking wheels out of four read as 1, not 2.
    value = playing > 0 ? 1 : 0;
    return true;
}

}  // namespace

// The strings here are the words scripts use, so renaming one breaks existing scripts.
void registerGameCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("gameloader", setGameLoader);
    driver.registerCommand("admanager", adManager);
    driver.registerReading("rpm", engineRpm);
    driver.registerReading("smoke", smokingWheels);
}

}  // namespace td
