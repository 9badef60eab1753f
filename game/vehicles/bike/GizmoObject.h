// A designer's marker (a cube with direction rays) for scene set-up tools;
// it draws nothing in play.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace td {

class GizmoObject : public eng::ComponentT<GizmoObject> {
public:
    eng::Color GColor = eng::Color::white();  // marker colour, default white
    float GSize = 1;                          // m, marker size, default 1
};

}  // namespace td
