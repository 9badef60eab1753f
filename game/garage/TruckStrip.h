// The garage's strip of truck buttons, shown a page at a time: the page
// buttons or a swipe across the strip step through the pages (the tiles
// follow the finger while it moves), and a selected truck's page comes into
// view. Tiles off the page are hidden.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/DragReceiver.h"

class TruckStrip : public eng::ComponentT<TruckStrip, eng::DragReceiver> {
public:
    std::vector<eng::GameObject*> tiles;  // one button per truck, by truck index
    int perPage = 8;                      // tiles shown at once, default 8
    float spacing = 140;                  // canvas units from one tile to the next, default 140
    float swipe = 80;                     // window pixels across that turn the page, default 80

    void Next();
    void Previous();
    // Shows the page that holds truck `index`.
    void ShowTruck(int index);
    int page() const { return page_; }
    int pageCount() const;

    void start() override { showPage(page_); }
    // Follows the garage: a newly shown truck brings its page into view.
    void update() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(tiles); }
    void dragMove(int pointerId, eng::Vec2 offsetPx) override;
    void dragEnd(int pointerId, eng::Vec2 offsetPx) override;

private:
    void showPage(int page, float shiftPx = 0);
    int page_ = 0;
    int followed_ = -1;
};
