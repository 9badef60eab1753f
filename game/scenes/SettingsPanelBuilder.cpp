/*
 * Builds a dimmed full-screen shade with a card of quality buttons, and wires their clicks to the
 * SettingsPanel component that sits on the shade. An opener button starts with an empty click
 * action; opens() adds the real one once the panel exists.
 */
#include "game/scenes/SettingsPanelBuilder.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/state/SettingsPanel.h"

namespace td {

SettingsPanel& SettingsPanelBuilder::build(eng::GameObject& canvas, const QualitySettings& quality, bool pausesGame) {
    eng::GameObject& shade = UiKit::fullPanel(canvas, "SettingsScreen", {0, 0, 0, 0.6f});
    auto& panel = shade.addComponent<SettingsPanel>();
    // The panel keeps a pointer, so the quality settings must outlive it.
    panel.quality = &quality;
    panel.pausesGame = pausesGame;
    eng::GameObject& card = UiKit::panel(shade, "SettingsCard", {{0, 0}, {640, 420}, {0.5f, 0.5f}}, {0.08f, 0.1f, 0.16f, 0.95f});
    UiKit::label(card, "SettingsTitle", {{0, 160}, {600, 60}, {0.5f, 0.5f}}, "SETTINGS", 44, {1, 0.8f, 0.2f});
    panel.currentText = &UiKit::label(card, "QualityText", {{0, 90}, {600, 40}, {0.5f, 0.5f}}, "Quality", 28);
    const char* captions[3] = {"LOW", "MEDIUM", "HIGH"};
    const char* names[3] = {"QualityLow", "QualityMedium", "QualityHigh"};
    SettingsPanel* p = &panel;
    for (int i = 0; i < 3; ++i) {
        // The index itself becomes the level, so captions, names and levelButtons must keep the
        // order of the QualityLevel values 0, 1, 2.
        auto level = static_cast<QualityLevel>(i);
        // Centres fall at x = -200, 0 and 200, so the 180-wide buttons leave gaps of 20.
        eng::Button& b = UiKit::button(card, names[i], {{-200.0f + 200.0f * static_cast<float>(i), 10}, {180, 70}, {0.5f, 0.5f}},
                                       captions[i], {0.2f, 0.45f, 0.9f}, [p, level] { p->Choose(level); }, 28);
        panel.levelButtons[static_cast<size_t>(i)] = b.gameObject().getComponent<eng::Image>();
    }
    UiKit::label(card, "QualityHint", {{0, -70}, {600, 60}, {0.5f, 0.5f}},
                 "Lower quality draws faster on slow phones", 22, {0.8f, 0.85f, 0.95f}, false);
    eng::Button& close = UiKit::button(card, "SettingsClose", {{0, -150}, {240, 70}, {0.5f, 0.5f}}, "CLOSE",
                                       {0.15f, 0.72f, 0.28f}, [p] { p->Close(); }, 30);
    close.cancelButton = true;  // Escape closes it
    UiKit::takesFocus(shade);
    shade.setActive(false);
    return panel;
}

eng::Button& SettingsPanelBuilder::opener(eng::GameObject& parent, const std::string& name, const UiBox& box,
                                          std::string_view caption, float fontSize) {
    return UiKit::button(parent, name, box, caption, {0.25f, 0.3f, 0.4f, 0.9f}, {}, fontSize);
}

void SettingsPanelBuilder::opens(eng::Button& button, SettingsPanel& panel) {
    // The click action holds this pointer, so the panel must live as long as the button can be
    // clicked.
    SettingsPanel* p = &panel;
    button.addOnClick([p] { p->Open(); });
}

}  // namespace td
