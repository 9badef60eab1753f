/*
 * Builds a dimming layer with a card of three buttons on it, each calling the PauseMenu component
 * that sits on the layer itself. The whole tree is handed back switched off, so activating that
 * one object shows everything.
 */
#include "game/scenes/PauseMenuBuilder.h"

#include "engine/ui/Button.h"
#include "game/race/PauseMenu.h"
#include "game/scenes/UiKit.h"

namespace td {

namespace {
constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Color kCard{0.08f, 0.12f, 0.25f, 0.97f};
}  // namespace

PauseMenu& PauseMenuBuilder::build(eng::GameObject& canvas) {
    eng::GameObject& shade = UiKit::fullPanel(canvas, "PauseMenu", {0, 0, 0, 0.6f});
    auto& menu = shade.addComponent<PauseMenu>();
    eng::GameObject& card = UiKit::panel(shade, "PauseCard", {{0, 0}, {520, 460}, kCentre}, kCard);
    UiKit::label(card, "PauseTitle", {{0, 170}, {480, 64}, kCentre}, "PAUSED", 52, {1, 0.85f, 0.2f});
    // The callbacks run long after this method has returned, so they hold a pointer to the
    // component, which must live as long as its buttons.
    PauseMenu* m = &menu;
    eng::Button& resume = UiKit::button(card, "ResumeButton", {{0, 65}, {360, 76}, kCentre}, "RESUME",
                                        {0.15f, 0.72f, 0.28f}, [m] { m->Resume(); }, 32);
    resume.cancelButton = true;  // Escape and pad B go back to the race
    resume.padButton = static_cast<int>(eng::PadButton::Start);  // so does Start, which paused it
    UiKit::button(card, "PauseSettingsButton", {{0, -35}, {360, 76}, kCentre}, "SETTINGS", {0.2f, 0.45f, 0.9f},
                  [m] { m->OpenSettings(); }, 32);
    UiKit::button(card, "QuitButton", {{0, -135}, {360, 76}, kCentre}, "QUIT TO MENU", {0.85f, 0.2f, 0.15f},
                  [m] { m->QuitToMenu(); }, 32);
    UiKit::takesFocus(shade, &resume);
    // Hidden last, once the buttons and the initial focus are in place.
    shade.setActive(false);
    return menu;
}

}  // namespace td
