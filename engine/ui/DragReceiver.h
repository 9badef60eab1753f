// A component that takes over pointer presses that travel: a strip of
// buttons that swipes, a list that scrolls. When a press that began on a
// widget at or below the receiver's object moves more than `dragThreshold`
// window pixels from where it began, the widget's press is cancelled (it
// does not click) and the rest of the press goes to the receiver. Offsets
// are window pixels from the press's first point (x right, y down).
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class DragReceiver : public Component {
public:
    static constexpr uint32_t kKindBit = ui_kind::kDragReceiver;
    using KindOwner = DragReceiver;
    DragReceiver() { addKindBits(kKindBit); }
    float dragThreshold = 18;  // window pixels a press travels before it becomes a drag, default 18

    virtual void dragBegin(int /*pointerId*/, Vec2 /*startPx*/) {}
    virtual void dragMove(int /*pointerId*/, Vec2 /*offsetPx*/) {}
    virtual void dragEnd(int /*pointerId*/, Vec2 /*offsetPx*/) {}
};

}  // namespace eng
