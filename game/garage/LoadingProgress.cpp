#include "game/garage/LoadingProgress.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/garage/UIManager.h"

void LoadingProgress::onEnable() {
    elapsed_ = 0;
    if (!bar) bar = gameObject().getComponent<eng::Image>();
    if (bar) bar->fillAmount = 0;
}

void LoadingProgress::update() {
    elapsed_ += world().time().deltaTime;
    // Ease out: quick at first, slowing towards the end, as loading bars do.
    float total = UIManager::uim && UIManager::uim->racing() ? raceSeconds : seconds;
    float t = total > 0 ? std::clamp(elapsed_ / total, 0.0f, 1.0f) : 1.0f;
    if (bar) bar->fillAmount = 1 - (1 - t) * (1 - t);
}
