// The renderer's quality level: low, medium or high (content/settings.json
// "quality" says what each draws). Chosen on the first start (low on a GPU
// emulated in software, high otherwise) or with --quality, kept in the
// preference store under "GraphicsQuality" ("low", "medium", "high") and
// changed from the settings screen.
#pragma once

#include <string_view>

#include "game/content/GameSettings.h"

namespace eng {
class World;
class Renderer;
}

namespace td {

enum class QualityLevel { Low, Medium, High };

inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";

const char* qualityName(QualityLevel level);
bool parseQuality(std::string_view name, QualityLevel& out);
const eng::RenderQuality& qualityValues(const QualitySettings& s, QualityLevel level);

// At start: the command line's level (stored), else the stored one, else the
// automatic one (stored); applied to the renderer. Headless runs keep the
// renderer's defaults unless the command line names a level.
QualityLevel startQuality(eng::World& world, const QualitySettings& s, std::string_view commandLine, bool headless);
// The stored level (the automatic one when none or a bad one is stored).
QualityLevel storedQuality(eng::World& world);
// Applies a level to the renderer and stores it.
void setQuality(eng::World& world, const QualitySettings& s, QualityLevel level);

}  // namespace td
