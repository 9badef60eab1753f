/*
 * Pages through the truck tiles, with every move ending in showPage(), which clamps the page, then
 * shows and places the tiles. update() acts only when the garage's truck changes, so a page turned
 * by hand stays until another truck is selected.
 */
#include "game/garage/TruckStrip.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "game/garage/UIManager.h"

void TruckStrip::update() {
    if (!UIManager::uim || UIManager::uim->currentCar == followed_) return;
    followed_ = UIManager::uim->currentCar;
    ShowTruck(followed_);
}

// Rounds up: 40 tiles at 8 per page make 5 pages, 41 make 6. An empty strip still counts one page,
// which keeps the clamp in showPage() valid.
int TruckStrip::pageCount() const {
    int per = std::max(perPage, 1);
    return std::max(1, (static_cast<int>(tiles.size()) + per - 1) / per);
}

void TruckStrip::Next() { showPage(page_ + 1 < pageCount() ? page_ + 1 : 0); }

void TruckStrip::Previous() { showPage(page_ > 0 ? page_ - 1 : pageCount() - 1); }

void TruckStrip::ShowTruck(int index) {
    if (index >= 0 && index < static_cast<int>(tiles.size())) showPage(index / std::max(perPage, 1));
}

void TruckStrip::dragMove(int, eng::Vec2 offsetPx) { showPage(page_, offsetPx.x); }

// A drag to the left is negative and turns forward; one shorter than `swipe` puts the tiles back
// in place.
void TruckStrip::dragEnd(int, eng::Vec2 offsetPx) {
    if (offsetPx.x <= -swipe) Next();
    else if (offsetPx.x >= swipe) Previous();
    else showPage(page_);
}

void TruckStrip::showPage(int page, float shiftPx) {
    page_ = std::clamp(page, 0, pageCount() - 1);
    int per = std::max(perPage, 1), first = page_ * per;
    // Centres a full page on 0: 8 tiles spaced 140 apart run from -490 to 490.
    float left = -spacing * static_cast<float>(per - 1) * 0.5f;
    // Window pixels to canvas units of the strip, so the tiles keep up with the finger.
    if (shiftPx != 0)
        if (auto* rt = gameObject().getComponent<eng::RectTransform>()) {
            eng::Vec2 c[4];
            rt->screenCorners(c);
            // With a strip 1120 units wide covering 560 pixels, a drag of 50 pixels shifts the
            // tiles by 100 units.
            float px = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
            if (px > 0) left += shiftPx * rt->rect().width / px;
        }
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        eng::GameObject* t = tiles[static_cast<size_t>(i)];
        if (!t) continue;
        bool on = i >= first && i < first + per;
        t->setActive(on);
        if (auto* rt = t->getComponent<eng::RectTransform>())
            rt->anchoredPosition.x = left + spacing * static_cast<float>(i - first);
    }
}
