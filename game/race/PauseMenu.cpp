/*
 * Shows and hides the menu object, whose active flag is the only open state, and stops or restarts
 * race time with it.
 */
#include "game/race/PauseMenu.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/state/SettingsPanel.h"

void PauseMenu::Open() {
    if (isOpen()) return;
    gameObject().setActive(true);
    world().time().timeScale = 0;
}

void PauseMenu::Resume() {
    // Without this, a stray call would restart time that another panel holds at 0.
    if (!isOpen()) return;
    if (settings) settings->Close();
    gameObject().setActive(false);
    world().time().timeScale = 1;
}

void PauseMenu::OpenSettings() {
    if (settings) settings->Open();
}

void PauseMenu::QuitToMenu() {
    eng::Log::info("race abandoned from the pause menu");
    world().time().timeScale = 1;
    world().loadScene(kMenuScene);
}
