// Put on a popup, a result screen or a panel: every time it is shown it
// takes the keyboard and game-controller focus, with the focus ring, so Enter
// / pad A press its main button at once. The focus goes to `first` (as soon
// as it can take it: after its intro animation), or, while `first` is
// hidden (a close button that waits to appear, a button of the other
// layout), to the first focusable widget inside in reading order, as soon
// as there is one; all of it only while the popup stays shown.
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
