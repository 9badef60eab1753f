// Sets the springs of up to four configurable suspension joints of a truck
// when it is created: a vertical linear drive and a stiffer angular drive
// about the joint's x axis, with the same damper.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class ConfigurableJoint;
}

class SuspensionJoints : public eng::ComponentT<SuspensionJoints> {
public:
    float suspensionForce = 600;  // N/m of the vertical drive (twice that, in N*m/rad, about x), default 600
    float damperForce = 10;       // N*s/m damper of both drives, default 10
    float anchorOffset = 0.4f;    // m, sideways anchor offset the scene places the joints at, default 0.4
    std::vector<eng::ConfigurableJoint*> Suspension_Cj = std::vector<eng::ConfigurableJoint*>(4, nullptr);  // the joints, default 4 empty slots

    void awake() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(Suspension_Cj); }
};
