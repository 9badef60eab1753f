/*
 * Polls the stored profile index each frame and refreshes the picture and name only when it
 * changes. The profile lists come from the race controller, so nothing happens until one exists.
 */
#include "game/race/OpponentNameDisplay.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/GameControllerScript.h"
#include "game/race/NameFit.h"

void OpponentNameDisplay::remapReferences(const eng::RefMap& map) {
    map.remap(profilepic);
    map.remap(opponentName);
}

void OpponentNameDisplay::update() {
    const GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs) return;
    const int i = world().prefs().getInt("opponentprofileno");
    // A stored -1 equals the initial shownIndex_, so it returns here without an error.
    if (i == shownIndex_) return;
    const bool hasName = i >= 0 && static_cast<size_t>(i) < gcs->profileNames.size();
    const bool hasIcon = i >= 0 && static_cast<size_t>(i) < gcs->profileIcons.size();
    if (!hasName || !hasIcon) {
        if (!warned_)
            eng::Log::error("OpponentNameDisplay: stored opponentprofileno " + std::to_string(i) +
                            " is not a profile; the name box keeps what it shows");
        warned_ = true;
        // Remembering the bad index too skips these checks until the stored value changes.
        shownIndex_ = i;
        return;
    }
    shownIndex_ = i;
    if (profilepic) profilepic->sprite = gcs->profileIcons[static_cast<size_t>(i)];
    if (opponentName) {
        const auto* rt = opponentName->gameObject().getComponent<eng::RectTransform>();
        // At least 4 characters, so a cut name keeps one letter before the three dots; without a
        // RectTransform, width 0 leaves only the character limit.
        td::fitName(gcs->profileNames[static_cast<size_t>(i)], static_cast<size_t>(std::max(maxNameChars, 4)),
                    rt ? rt->sizeDelta.x : 0.0f, *opponentName, shown_);
        opponentName->setText(shown_);
    }
}
