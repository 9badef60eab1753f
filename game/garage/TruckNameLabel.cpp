/*
 * Copies the current truck's name to the label each frame; an index without a name blanks it,
 * while an absent garage leaves the text alone.
 */
#include "game/garage/TruckNameLabel.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/garage/UIManager.h"

void TruckNameLabel::update() {
    auto* t = gameObject().getComponent<eng::Text>();
    if (!t || !UIManager::uim) return;
    int i = UIManager::uim->currentCar;
    t->setText(i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string());
}
