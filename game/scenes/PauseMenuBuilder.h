// Builds the race's pause menu (PauseMenu) on the race canvas, hidden:
//   PauseMenu/PauseCard with PauseTitle, ResumeButton, PauseSettingsButton
//   and QuitButton. RESUME is the menu's back button (Escape, pad B, Start).
#pragma once

#include "engine/scene/GameObject.h"

class PauseMenu;

namespace td {

class PauseMenuBuilder {
public:
    static PauseMenu& build(eng::GameObject& canvas);
};

}  // namespace td
