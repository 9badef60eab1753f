/*
 * Maps quality levels to names and render values, and decides which level applies. startQuality
 * tries the command line, then the store, then the automatic choice, and passes the result to
 * setQuality, which updates the renderer and the store together.
 */
#include "game/state/GraphicsQuality.h"

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace td {

namespace {

// Without a renderer there is nothing to ask, so the choice falls to High.
QualityLevel automatic(eng::World& world) {
    auto* r = world.findSystem<eng::Renderer>();
    return r && r->softwareRasterizer() ? QualityLevel::Low : QualityLevel::High;
}

void apply(eng::World& world, const QualitySettings& s, QualityLevel level) {
    if (auto* r = world.findSystem<eng::Renderer>()) r->setQuality(qualityValues(s, level));
}

}  // namespace

const char* qualityName(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "low";
        case QualityLevel::Medium: return "medium";
        case QualityLevel::High: return "high";
    }
    return "high";
}

// Matches exactly and case-sensitively, so "High" is refused; out is left untouched on failure.
bool parseQuality(std::string_view name, QualityLevel& out) {
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        if (name == qualityName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

// Returns a reference into s, so it is valid only as long as s is.
const eng::RenderQuality& qualityValues(const QualitySettings& s, QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return s.low;
        case QualityLevel::Medium: return s.medium;
        case QualityLevel::High: return s.high;
    }
    return s.high;
}

// An empty entry falls back silently, while an unknown name is logged first. Nothing is written
// here.
QualityLevel storedQuality(eng::World& world) {
    std::string stored = world.prefs().getString(kGraphicsQualityKey);
    QualityLevel level;
    if (parseQuality(stored, level)) return level;
    if (!stored.empty()) eng::Log::error("stored graphics quality \"" + stored + "\" is not low, medium or high");
    return automatic(world);
}

void setQuality(eng::World& world, const QualitySettings& s, QualityLevel level) {
    apply(world, s, level);
    world.prefs().setString(kGraphicsQualityKey, qualityName(level));
}

QualityLevel startQuality(eng::World& world, const QualitySettings& s, std::string_view commandLine, bool headless) {
    QualityLevel level;
    if (parseQuality(commandLine, level)) {
        setQuality(world, s, level);
        return level;
    }
    // Returns before the store is read or written, so a headless run leaves the saved choice
    // alone.
    if (headless) return QualityLevel::High;
    // Must be read before setQuality below, which fills the entry and would hide that this is the
    // first start.
    bool first = world.prefs().getString(kGraphicsQualityKey).empty();
    level = storedQuality(world);
    if (first) eng::Log::info(std::string("graphics quality chosen for this device: ") + qualityName(level));
    // Storing the level again also replaces an unrecognised entry with the automatic level.
    setQuality(world, s, level);
    return level;
}

}  // namespace td
