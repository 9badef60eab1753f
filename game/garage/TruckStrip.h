// The garage's strip of truck buttons, shown a page at a time: the page
// buttons step through the pages and a selected truck's page comes into
// view. Tiles off the page are hidden.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class TruckStrip : public eng::ComponentT<TruckStrip> {
public:
    std::vector<eng::GameObject*> tiles;  // one button per truck, by truck index
    int perPage = 8;                      // tiles shown at once, default 8
    float spacing = 140;                  // canvas units from one tile to the next, default 140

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

private:
    void showPage(int page);
    int page_ = 0;
    int followed_ = -1;
};
