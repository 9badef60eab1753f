// Builds the settings screen (SettingsPanel) on a canvas, hidden, and the
// button that opens it.
#pragma once

#include "game/content/GameSettings.h"
#include "game/scenes/UiKit.h"

namespace td {

class SettingsPanel;

class SettingsPanelBuilder {
public:
    // `pausesGame`: opened over a race, the race stands still while it shows.
    static SettingsPanel& build(eng::GameObject& canvas, const QualitySettings& quality, bool pausesGame);
    // A button at `box` on `parent` that will open the panel (see opens()):
    // made before the panel so the panel draws over it.
    static eng::Button& opener(eng::GameObject& parent, const std::string& name, const UiBox& box,
                               std::string_view caption, float fontSize = 26);
    static void opens(eng::Button& button, SettingsPanel& panel);
};

}  // namespace td
