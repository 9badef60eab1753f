// The settings screen: the renderer's quality level (low, medium, high),
// reachable from the main menu and from the race's pause button. Opened over
// the race it pauses the game (time scale 0) until it is closed.
#pragma once

#include <array>

#include "engine/scene/Component.h"
#include "game/state/GraphicsQuality.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace td {

class SettingsPanel : public eng::ComponentT<SettingsPanel> {
public:
    const QualitySettings* quality = nullptr;           // the levels' values (content), not owned
    std::array<eng::Image*, 3> levelButtons{};          // low, medium, high; the chosen one is tinted
    eng::Text* currentText = nullptr;                   // "Quality: HIGH"
    bool pausesGame = false;                            // open in the race: time stands still while it shows

    void Open();
    void Close();
    void Choose(QualityLevel level);
    void start() override;

private:
    void refresh();
};

}  // namespace td
