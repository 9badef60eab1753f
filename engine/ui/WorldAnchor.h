// A widget that floats over a scene object (the name boxes and the crown
// over the trucks): each layout pass projects a world point through the
// renderer's camera and places the widget's pivot there; its children lay
// out inside it as usual. Behind the camera (or without a renderer) the
// widget and its children are hidden and take no pointers.
//
// The world point is `target`'s position + worldOffset; with no target it is
// this object's own Transform position, so the game can simply move the
// object in world space. Put it on an object with a RectTransform, either
// inside a Canvas or on a root object that also carries a Canvas (which then
// gives the scale and the draw order). The widget's size is its sizeDelta
// (anchors play no part) and its anchoredPosition shifts it from the
// projected point; its Transform's local position is not added (with no
// target that is the followed world position itself).
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Transform;

class WorldAnchor : public ComponentT<WorldAnchor> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kWorldAnchor;
    using KindOwner = WorldAnchor;
    WorldAnchor() { addKindBits(kKindBit); }
    Transform* target = nullptr;  // followed object; null = this object's own world position, default null
    Vec3 worldOffset{};           // metres added to the followed position, default (0, 0, 0)
    Vec2 screenOffset{};          // canvas units (y up) added after projection, default (0, 0)

    // The world point followed this frame.
    Vec3 worldPoint() const;
    // Result of the last layout pass.
    bool visible() const { return visible_; }
    Vec2 screenPoint() const { return screenPoint_; }  // window pixels
    void setProjection(bool visible, Vec2 windowPx) {
        visible_ = visible;
        screenPoint_ = windowPx;
    }

    void remapReferences(const RefMap& map) override { map.remap(target); }

private:
    bool visible_ = false;
    Vec2 screenPoint_{};
};

}  // namespace eng
