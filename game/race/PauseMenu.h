// The race's pause menu, opened by the HUD's PAUSE button (Escape, pad B or Start):
// the race stands still (time scale 0) while it shows, and it offers going
// on, the settings screen (over the menu; closing it comes back here) and
// quitting to the menu. Quitting abandons the race as a lost race leaves it:
// nothing is paid and the level stays the same.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace td {
class SettingsPanel;
}

class PauseMenu : public eng::ComponentT<PauseMenu> {
public:
    static constexpr int kMenuScene = 1;  // build index of the menu scene

    td::SettingsPanel* settings = nullptr;  // the settings screen opened from here, not owned

    void Open();
    void Resume();
    void OpenSettings();
    void QuitToMenu();
    bool isOpen() const { return gameObject().activeSelf(); }
    void remapReferences(const eng::RefMap& map) override { map.remap(settings); }
};
