/*
 * Registers a widget with the world's UI system while it is enabled and removes it when disabled;
 * without that system both calls do nothing.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Selectable::onEnable() {
    if (auto* ui = world().findSystem<UiSystem>()) ui->addSelectable(*this);
}

void Selectable::onDisable() {
    if (auto* ui = world().findSystem<UiSystem>()) ui->removeSelectable(*this);
}

RectTransform* Selectable::rect() const { return gameObject().getComponent<RectTransform>(); }

}  // namespace eng
