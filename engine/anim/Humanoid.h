// An articulated human figure of simple meshes: hips (the root), torso, head,
// upper and lower arms and legs, hands and feet. Every bone but the hands and
// feet is a rigid body with a collider; each joins its parent bone through a
// ConfigurableJoint whose angles are limited, so the figure is a ragdoll
// when its bodies are physical and an animated rig when they are kinematic.
//
// Bone frames: +y runs up the spine and neck, limbs hang along their bone's
// -y from the joint at the bone's origin, +z is forward, and knees and
// elbows bend about their bone's x axis. The figure is built in `pose`
// (local Euler angles per bone), which is also its rest pose: the joints'
// limits are measured from it and restoreRestPose() goes back to it.
//
//   HumanoidRig& rig = HumanoidBuilder::build(parent, "Rider", shape, pose, layer);
//   rig.setPhysical(true);   // tumble
#pragma once

#include <array>
#include <string>

#include "engine/anim/TwoBoneIK.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/ui/Animator.h"

namespace eng {

class GameObject;

enum class HumanBone : uint8_t {
    Hips, Torso, Head, UpperArmL, LowerArmL, HandL, UpperArmR, LowerArmR, HandR,
    UpperLegL, LowerLegL, FootL, UpperLegR, LowerLegR, FootR, Count
};
constexpr size_t kHumanBones = static_cast<size_t>(HumanBone::Count);
const char* humanBoneName(HumanBone b);  // "Hips", "Torso", ... (the bone objects' names)
// Whether the bone carries a rigid body (hands and feet ride on the forearm and shin).
bool humanBoneHasBody(HumanBone b);

struct HumanoidShape {
    float hipWidth = 0.3f;        // m, between the hip joints, default 0.3
    float torsoLength = 0.55f;    // m, hips to neck, default 0.55
    float shoulderWidth = 0.42f;  // m, between the shoulder joints, default 0.42
    float headRadius = 0.12f;     // m, default 0.12
    float upperArm = 0.3f;        // m, default 0.3
    float lowerArm = 0.28f;       // m, default 0.28
    float upperLeg = 0.44f;       // m, default 0.44
    float lowerLeg = 0.44f;       // m, default 0.44
    float limbThickness = 0.11f;  // m, arm and leg diameter, default 0.11
    float mass = 75;              // kg, the whole figure, default 75
    MaterialPtr suit, skin, helmet, boots;  // none: the renderer's default, default none
};

// Local Euler angles (degrees) per bone for the build / rest pose; zero = standing, arms down.
struct HumanoidPose {
    std::array<Vec3, kHumanBones> euler{};
    Vec3& operator[](HumanBone b) { return euler[static_cast<size_t>(b)]; }
    const Vec3& operator[](HumanBone b) const { return euler[static_cast<size_t>(b)]; }
};

class HumanoidRig : public ComponentT<HumanoidRig> {
public:
    std::array<Transform*, kHumanBones> bones{};  // filled by the builder

    Transform* bone(HumanBone b) const { return bones[static_cast<size_t>(b)]; }
    LimbChain chain(AvatarGoal g) const;  // the limb that reaches goal g
    // Bodies kinematic (false) or physical (true), colliders off or on. Every
    // body stays where it is; physical bodies start at rest.
    void setPhysical(bool physical);
    bool physical() const { return physical_; }
    // Puts every bone back to its rest local pose (the root's own pose stays).
    void restoreRestPose();
    void captureRestPose();  // the builder calls it once the figure stands in its pose

    void remapReferences(const RefMap& map) override;

private:
    std::array<Vec3, kHumanBones> restPos_{};
    std::array<Quat, kHumanBones> restRot_{};
    bool physical_ = true;
};

class HumanoidBuilder {
public:
    // Builds the figure under `parent` (its hips at the parent's origin),
    // bodies physical, on `layer`. Returns the rig component on the hips.
    static HumanoidRig& build(GameObject& parent, const std::string& name, const HumanoidShape& shape,
                              const HumanoidPose& pose, int layer = 0);
};

}  // namespace eng
