#include "game/garage/TruckStrip.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "game/garage/UIManager.h"

void TruckStrip::update() {
    if (!UIManager::uim || UIManager::uim->currentCar == followed_) return;
    followed_ = UIManager::uim->currentCar;
    ShowTruck(followed_);
}

int TruckStrip::pageCount() const {
    int per = std::max(perPage, 1);
    return std::max(1, (static_cast<int>(tiles.size()) + per - 1) / per);
}

void TruckStrip::Next() { showPage(page_ + 1 < pageCount() ? page_ + 1 : 0); }

void TruckStrip::Previous() { showPage(page_ > 0 ? page_ - 1 : pageCount() - 1); }

void TruckStrip::ShowTruck(int index) {
    if (index >= 0 && index < static_cast<int>(tiles.size())) showPage(index / std::max(perPage, 1));
}

void TruckStrip::showPage(int page) {
    page_ = std::clamp(page, 0, pageCount() - 1);
    int per = std::max(perPage, 1), first = page_ * per;
    float left = -spacing * static_cast<float>(per - 1) * 0.5f;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        eng::GameObject* t = tiles[static_cast<size_t>(i)];
        if (!t) continue;
        bool on = i >= first && i < first + per;
        t->setActive(on);
        if (auto* rt = t->getComponent<eng::RectTransform>())
            rt->anchoredPosition.x = left + spacing * static_cast<float>(i - first);
    }
}
