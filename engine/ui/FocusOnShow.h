// Put on a popup, a result screen or a panel: every time it is shown it
// takes the keyboard and game-controller focus, with the focus ring, so Enter
// / pad A press its first button at once. The focus goes to `first` when that
// can be focused, else to the first focusable widget inside in reading
// order; when nothing inside can take it yet (a button that waits to
// appear) it goes there as soon as one can, while the popup stays shown.
#pragma once

#include "engine/scene/Component.h"

namespace eng {

class Selectable;

class FocusOnShow : public ComponentT<FocusOnShow> {
public:
    Selectable* first = nullptr;  // the widget focused on showing; null = the first inside in reading order, default null

    void onEnable() override;
    void remapReferences(const RefMap& map) override;
};

}  // namespace eng
