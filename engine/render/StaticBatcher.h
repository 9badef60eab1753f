// Combines the meshes below its object that never move relative to it into
// one mesh per material and stretch of the world (cells of `cellSize` metres
// along x and z), so many small props cost a few draw calls and the cells
// outside the view are still culled. The batches are children of its object
// and move with it (a truck body's parts ride along). It runs once, when its
// object first becomes active (levels never shown cost nothing); the props
// keep their objects and their renderers are switched off.
#pragma once

#include "engine/scene/Component.h"

namespace eng {

class StaticBatcher : public ComponentT<StaticBatcher> {
public:
    float cellSize = 40;  // m, side of the square cells the props are grouped by, > 0, default 40
    bool directChildrenOnly = false;  // only the object's own children (their children may move), default false

    void start() override;
    int batches() const { return batches_; }       // meshes made
    int combined() const { return combined_; }     // renderers switched off

private:
    int batches_ = 0;
    int combined_ = 0;
};

}  // namespace eng
