/*
 * Hands its object and the `first` widget to the UI system on every enable; without that system
 * nothing happens.
 */
#include "engine/ui/FocusOnShow.h"

#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void FocusOnShow::onEnable() {
    if (auto* ui = world().findSystem<UiSystem>()) ui->takeFocus(gameObject(), first);
}

void FocusOnShow::remapReferences(const RefMap& map) { map.remap(first); }

}  // namespace eng
