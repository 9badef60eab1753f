/*
 * Polls the stored name and refits the label only when the text differs from the last one fitted.
 */
#include "game/race/PlayerNameScript.h"

#include <algorithm>

#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/NameFit.h"

void PlayerNameScript::remapReferences(const eng::RefMap& map) {
    map.remap(playername);
    map.remap(profilepic);
}

void PlayerNameScript::update() {
    if (!playername) return;
    // The name is fitted again only when the stored one changes.
    world().prefs().getString("PlayerName", read_);
    // first_ forces the first fit: an empty stored name equals the empty raw_, so the default
    // would otherwise not be set.
    if (!first_ && read_ == raw_) return;
    first_ = false;
    raw_.assign(read_);
    const auto* rt = playername->gameObject().getComponent<eng::RectTransform>();
    const float width = rt ? rt->sizeDelta.x : 0.0f;
    // At least 4 is passed, so a negative setting cannot become a huge size_t.
    td::fitName(raw_, static_cast<size_t>(std::max(maxNameChars, 4)), width, *playername, shown_);
    playername->setText(shown_.empty() ? std::string_view(kDefaultName) : std::string_view(shown_));
}
