/*
 * Reads the stored coins afresh each frame, so a change appears without any notification.
 */
#include "game/garage/TotalCashScript.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"

void TotalCashScript::update() {
    if (auto* label = gameObject().getComponent<eng::Text>()) label->setInt(world().prefs().getInt("TotalCash"));
}
