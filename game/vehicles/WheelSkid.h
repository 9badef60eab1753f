// One truck wheel's skid: while the wheel touches something, compares its
// rim speed with its speed along the truck's heading. A wheel that spins or
// slides (a difference above 1 m/s) squeals, smokes when the slip is strong
// and, on static ground only, leaves a streak in the scene's Skidmarks. Every
// new contact plays the tyre-impact sound.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
class Collider;
class RigidBody;
}  // namespace eng
class Skidmarks;
class TireSmoke;

class WheelSkid : public eng::ComponentT<WheelSkid> {
public:
    static constexpr float MaxSkidIntensity = 20.0f;  // m/s of slip that gives full intensity
    static constexpr float kSkidMargin = 1.0f;        // m/s, rim speed within this of the road speed rolls cleanly
    static constexpr float kSmokeIntensity = 0.5f;    // intensity above which the tyre smokes
    static constexpr float kSoundShare = 1.0f / 3;    // skid volume per unit of intensity

    float fullIntensitySlip = MaxSkidIntensity;  // m/s of slip for full intensity (the scene tunes it to its trucks' speeds), default 20
    eng::RigidBody* rb = nullptr;            // the truck's chassis body, set by the scene
    Skidmarks* skidmarks = nullptr;          // the scene's renderer, found on creation
    eng::Collider* sphereCollider = nullptr; // the wheel's own collider (sphere or cylinder), found on creation
    TireSmoke* smoke = nullptr;              // this wheel's smoke, may be empty
    eng::AudioSource* skidSound = nullptr;   // looping squeal, set by the scene
    eng::AudioSource* tireImpact = nullptr;  // impact thud, set by the scene
    eng::RigidBody* wheel = nullptr;         // the wheel's own body, found on creation
    int lastSkid = -1;                       // handle of this wheel's streak
    float lastFixedUpdateTime = 0;           // s, game time of the last physics step

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const eng::Collision& c) override;
    void onCollisionStay(const eng::Collision& c) override;
    void onCollisionExit(const eng::Collision& c) override;
    void remapReferences(const eng::RefMap& map) override;

    // Half-height and half-width (m) of the world box around the wheel's collider.
    void colliderHalfExtents(float& halfHeight, float& halfWidth) const;
    // The slip test of one contact; true when the wheel skids. `slip` is the
    // difference of rim speed and wheel speed (m/s).
    bool skidding(float& slip) const;

private:
    void setSmoke(bool on);
};
