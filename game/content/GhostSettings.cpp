/*
 * Loads the ghost's settings over their built-in defaults, one checked field at a time.
 */
#include "game/content/GhostSettings.h"

#include "game/content/JsonFields.h"

namespace td {

GhostSettings GhostSettings::load(const std::string& path) {
    GhostSettings s;
    nlohmann::json doc;
    // A file that parses but is not an object passes here, yet still gives defaults, as each
    // lookup finds nothing.
    if (!readJsonFile(path, doc)) return s;
    JsonFields f(doc, "ghost.json");
    s.enabled = f.flag("enabled", s.enabled);
    s.sampleRate = f.number("sampleRate", s.sampleRate, 5, 120);
    s.maxSeconds = f.number("maxSeconds", s.maxSeconds, 10, 1200);
    s.opacity = f.number("opacity", s.opacity, 0, 1);
    s.tint = f.color("tint", s.tint);
    s.trackLengthTolerance = f.number("trackLengthTolerance", s.trackLengthTolerance, 0, 100);
    return s;
}

}  // namespace td
