#include "engine/app/PlatformCommands.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/net/MemoryWebRequests.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/script/ScriptDriver.h"

namespace eng {

namespace {

bool webCommand(World& world, const ScriptDriver::Args& a) {
    auto* web = world.findSystem<MemoryWebRequests>();
    if (!web) {
        Log::error("script: web answers need the in-memory responder (--net memory)");
        return false;
    }
    if (a.size() >= 3 && a[0] == "answer") {
        long status = 0;
        auto [p, ec] = std::from_chars(a[2].data(), a[2].data() + a[2].size(), status);
        // The number must fill the whole argument: "200x" stops early at the x and is refused, as
        // is 99 for being below the range.
        if (ec != std::errc() || p != a[2].data() + a[2].size() || status < 100 || status > 599) {
            Log::error("script: web answer needs a status from 100 to 599, found " + a[2]);
            return false;
        }
        web->respond(a[1], status, a.size() > 3 ? a[3] : std::string());
        return true;
    }
    if (a.size() == 2 && a[0] == "fail") {
        web->fail(a[1]);
        return true;
    }
    if (a.size() == 2 && a[0] == "stall") {
        web->stall(a[1]);
        return true;
    }
    Log::error("script: web answer PREFIX STATUS [BODY] | web fail PREFIX | web stall PREFIX");
    return false;
}

bool galleryCommand(World& world, const ScriptDriver::Args& a) {
    auto* picker = world.findSystem<GalleryPicker>();
    if (!picker) {
        Log::error("script: this run has no gallery picker");
        return false;
    }
    // An empty file name is refused here because the picker is given an empty string to mean
    // cancel.
    if (a.size() == 2 && a[0] == "pick" && !a[1].empty()) {
        picker->injectPick(a[1]);
        return true;
    }
    if (a.size() == 1 && a[0] == "cancel") {
        picker->injectPick("");
        return true;
    }
    Log::error("script: gallery pick FILE | gallery cancel");
    return false;
}

}  // namespace

// The handlers keep a reference to the world, so it must outlive any command the driver runs.
void registerPlatformCommands(ScriptDriver& driver, World& world) {
    driver.registerCommand("web", [&world](const ScriptDriver::Args& a) { return webCommand(world, a); });
    driver.registerCommand("gallery", [&world](const ScriptDriver::Args& a) { return galleryCommand(world, a); });
}

}  // namespace eng
