/*
 * Shows and changes the quality level. The panel keeps no copy of the choice: refresh rereads the
 * stored level after opening or choosing, so buttons and text follow the store.
 */
#include "game/state/SettingsPanel.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace td {

namespace {
const eng::Color kChosen{0.95f, 0.7f, 0.1f};
const eng::Color kOther{0.2f, 0.45f, 0.9f};
}  // namespace

void SettingsPanel::start() { refresh(); }

void SettingsPanel::Open() {
    gameObject().setActive(true);
    if (pausesGame) world().time().timeScale = 0;
    refresh();
}

// Sets the time scale to 1 rather than to a value remembered from Open.
void SettingsPanel::Close() {
    gameObject().setActive(false);
    if (pausesGame) world().time().timeScale = 1;
}

// Without quality values nothing is applied or stored, and the refresh shows the old level.
void SettingsPanel::Choose(QualityLevel level) {
    if (quality) setQuality(world(), *quality, level);
    refresh();
}

void SettingsPanel::refresh() {
    QualityLevel now = storedQuality(world());
    // Relies on the enum order matching the button order: Low is 0, Medium 1, High 2.
    for (size_t i = 0; i < levelButtons.size(); ++i)
        if (levelButtons[i]) levelButtons[i]->color = static_cast<size_t>(now) == i ? kChosen : kOther;
    if (currentText) {
        std::string name = qualityName(now);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        currentText->setText("Quality: " + name);
    }
}

}  // namespace td
