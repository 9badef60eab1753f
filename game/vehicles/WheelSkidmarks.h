// Skid marks of one suspension wheel (a WheelCollider on the same object):
// while enabled, every physics step with a sideways slip above
// `startSlipValue` appends the contact point to this wheel's streak in the
// scene's Skidmarks_Mivo; otherwise the streak ends. The vehicle enables it
// while the wheel touches the ground and disables it in the air.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class WheelCollider;
}
class Skidmarks_Mivo;

class WheelSkidmarks : public eng::ComponentT<WheelSkidmarks> {
public:
    static constexpr float kSlipOpacity = 0.5f;  // opacity per unit of sideways slip
    static constexpr float kLeadSteps = 2;       // physics steps the mark leads the contact by

    eng::GameObject* skidCaller = nullptr;   // root of the wheel's hierarchy (its rigid body moves the mark), found before the first frame
    float startSlipValue = 0.4f;             // rad, sideways slip from which the wheel marks, default 0.4
    Skidmarks_Mivo* skidmarks = nullptr;     // the scene's renderer, found before the first frame
    int lastSkidmark = -1;                   // handle of this wheel's streak, -1 between streaks
    eng::WheelCollider* wheel_col = nullptr; // the wheel's own suspension wheel, found before the first frame

    void start() override;
    void fixedUpdate() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    bool missing_ = false;  // no renderer in the scene: never marks
};
