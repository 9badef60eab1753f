/*
 * Builds a jointed human figure from simple meshes and gives its limbs bodies, colliders and
 * joints for ragdoll physics. The build walks the bones in enum order, places each at its joint on
 * its parent, dresses it, and links its body to the parent's. Tables indexed by bone supply names,
 * mass shares and joint ranges, so their rows must follow the order of HumanBone. The finished
 * HumanoidRig sits on the hips, keeps pointers to the bones and their rest pose, and can switch
 * the whole figure between animated and physical.
 */
#include "engine/anim/Humanoid.h"

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// Also the names of the scene objects, except for the hips, whose object takes the figure's name.
constexpr const char* kNames[kHumanBones] = {"Hips",      "Torso",     "Head",      "UpperArmL", "LowerArmL",
                                             "HandL",     "UpperArmR", "LowerArmR", "HandR",     "UpperLegL",
                                             "LowerLegL", "FootL",     "UpperLegR", "LowerLegR", "FootR"};

// Share of the figure's mass per bone (hands and feet count with their limb).
constexpr float kMassShare[kHumanBones] = {0.16f, 0.30f, 0.08f, 0.03f, 0.025f, 0, 0.03f, 0.025f, 0,
                                           0.11f, 0.055f, 0,    0.11f, 0.055f, 0};

// Bending about x has separate lower and upper bounds; y and z have one limit each.
struct JointRange {
    float lowX, highX, y, z;  // deg from the rest pose
};
// Knees and elbows bend opposite ways about x: a lower leg goes from -20 to 100 degrees, a lower
// arm from -110 to 10. The zero rows belong to the hips, which have no parent, and to hands and
// feet, which have no body, so joinToParent() does not read them.
constexpr JointRange kRange[kHumanBones] = {
    {0, 0, 0, 0},      {-25, 35, 20, 20}, {-40, 40, 45, 30}, {-100, 80, 60, 60}, {-110, 10, 10, 10}, {0, 0, 0, 0},
    {-100, 80, 60, 60}, {-110, 10, 10, 10}, {0, 0, 0, 0},    {-90, 50, 30, 30},  {-20, 100, 5, 5},   {0, 0, 0, 0},
    {-90, 50, 30, 30}, {-20, 100, 5, 5},  {0, 0, 0, 0}};

// Count means no parent, and build() takes it as the sign of the root. A parent must have a lower
// enum value than its children, because build() creates the bones in that order.
HumanBone parentOf(HumanBone b) {
    switch (b) {
        case HumanBone::Torso: case HumanBone::UpperLegL: case HumanBone::UpperLegR: return HumanBone::Hips;
        case HumanBone::Head: case HumanBone::UpperArmL: case HumanBone::UpperArmR: return HumanBone::Torso;
        case HumanBone::LowerArmL: return HumanBone::UpperArmL;
        case HumanBone::HandL: return HumanBone::LowerArmL;
        case HumanBone::LowerArmR: return HumanBone::UpperArmR;
        case HumanBone::HandR: return HumanBone::LowerArmR;
        case HumanBone::LowerLegL: return HumanBone::UpperLegL;
        case HumanBone::FootL: return HumanBone::LowerLegL;
        case HumanBone::LowerLegR: return HumanBone::UpperLegR;
        case HumanBone::FootR: return HumanBone::LowerLegR;
        default: return HumanBone::Count;
    }
}

// Offset of a bone's joint from its parent's joint, in the parent's space, with left at -x. For a
// shoulder width of 0.4 and a torso length of 0.5 the left upper arm sits at (-0.2, 0.44, 0).
// Limbs hang down, so a lower bone starts one segment length below the upper one.
Vec3 jointPosition(HumanBone b, const HumanoidShape& s) {
    const float sh = s.shoulderWidth * 0.5f, hp = s.hipWidth * 0.5f;
    switch (b) {
        case HumanBone::Torso: return {0, 0.08f, 0};
        case HumanBone::Head: return {0, s.torsoLength, 0};
        case HumanBone::UpperArmL: return {-sh, s.torsoLength - 0.06f, 0};
        case HumanBone::UpperArmR: return {sh, s.torsoLength - 0.06f, 0};
        case HumanBone::LowerArmL: case HumanBone::LowerArmR: return {0, -s.upperArm, 0};
        case HumanBone::HandL: case HumanBone::HandR: return {0, -s.lowerArm, 0};
        case HumanBone::UpperLegL: return {-hp, -0.04f, 0};
        case HumanBone::UpperLegR: return {hp, -0.04f, 0};
        case HumanBone::LowerLegL: case HumanBone::LowerLegR: return {0, -s.upperLeg, 0};
        case HumanBone::FootL: case HumanBone::FootR: return {0, -s.lowerLeg, 0};
        default: return {};
    }
}

// The mesh goes on a child of its own, so its scale does not stretch the bone's collider or the
// bones below it.
void addMesh(GameObject& bone, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 centre, Vec3 size) {
    GameObject& m = bone.createChild(bone.name() + "Mesh", centre);
    m.transform().setLocalScale(size);
    m.addComponent<MeshRenderer>(mesh, mat);
}

// Made once per build and shared by the bones; the renderers differ only in material and scale.
struct Meshes {
    MeshPtr box = MeshFactory::box();
    MeshPtr sphere = MeshFactory::sphere(0.5f, 16, 10);
    MeshPtr limb = MeshFactory::capsule(0.5f, 2, 12, 4);  // radius 0.5, height 2 along y
};

// Mesh and collider of one bone, both centred on its segment.
void dress(GameObject& o, HumanBone b, const HumanoidShape& s, const Meshes& m) {
    const float t = s.limbThickness;
    // The joint is at the top of the segment, so mesh and collider are centred half a length below
    // it. The mesh is 2 high and 1 wide, hence the scale: with len 0.3 and t 0.1 it is (0.1, 0.15,
    // 0.1), which gives a capsule 0.3 long and 0.1 thick, the same as the collider.
    auto limb = [&](float len, const MaterialPtr& mat) {
        addMesh(o, m.limb, mat, {0, -len * 0.5f, 0}, {t, len * 0.5f, t});
        auto& c = o.addComponent<CapsuleCollider>();
        c.setRadius(t * 0.5f);
        c.setHeight(len);
        c.setCenter({0, -len * 0.5f, 0});
    };
    switch (b) {
        case HumanBone::Hips: {
            addMesh(o, m.box, s.suit, {0, 0, 0}, {s.hipWidth + t, 0.16f, 0.2f});
            auto& c = o.addComponent<BoxCollider>();
            c.setSize({s.hipWidth + t, 0.16f, 0.2f});
            break;
        }
        case HumanBone::Torso: {
            // The box stops short of the neck: a torso length of 0.5 gives a height of 0.4 centred
            // at 0.22, so it spans 0.02 to 0.42. The collider has the same centre but is a tenth
            // smaller.
            Vec3 size{s.shoulderWidth - t * 0.4f, s.torsoLength - 0.1f, 0.22f};
            addMesh(o, m.box, s.suit, {0, size.y * 0.5f + 0.02f, 0}, size);
            auto& c = o.addComponent<BoxCollider>();
            c.setSize(size * 0.9f);
            c.setCenter({0, size.y * 0.5f + 0.02f, 0});
            break;
        }
        case HumanBone::Head: {
            float r = s.headRadius;
            // The sphere mesh has radius 0.5, so the scale is a diameter: the helmet is slightly
            // larger than the collider of radius r. The face box sits towards +z, which is the
            // figure's front, and the feet point the same way.
            addMesh(o, m.sphere, s.helmet, {0, r + 0.04f, 0}, {r * 2.1f, r * 2.1f, r * 2.2f});
            addMesh(o, m.box, s.skin, {0, r + 0.04f, r * 0.8f}, {r * 1.4f, r * 0.6f, r * 0.5f});
            auto& c = o.addComponent<SphereCollider>();
            c.setRadius(r);
            c.setCenter({0, r + 0.04f, 0});
            break;
        }
        case HumanBone::UpperArmL: case HumanBone::UpperArmR: limb(s.upperArm, s.suit); break;
        case HumanBone::LowerArmL: case HumanBone::LowerArmR: limb(s.lowerArm, s.suit); break;
        case HumanBone::UpperLegL: case HumanBone::UpperLegR: limb(s.upperLeg, s.suit); break;
        case HumanBone::LowerLegL: case HumanBone::LowerLegR: limb(s.lowerLeg, s.boots); break;
        // Hands and feet get a mesh but no collider, in line with their zero mass share.
        case HumanBone::HandL: case HumanBone::HandR:
            addMesh(o, m.box, s.skin, {0, -0.05f, 0}, {t * 0.9f, 0.1f, t});
            break;
        case HumanBone::FootL: case HumanBone::FootR:
            addMesh(o, m.box, s.boots, {0, -0.03f, 0.06f}, {t, 0.07f, 0.22f});
            break;
        default: break;
    }
}

// Locks the bone's position to the parent's body and leaves only rotation, within the bone's row
// of kRange. The main axis is x because that is where the separate bounds apply, such as a knee's
// -20 and 100.
void joinToParent(GameObject& o, HumanBone b, RigidBody& parent) {
    const JointRange& r = kRange[static_cast<size_t>(b)];
    auto& j = o.addComponent<ConfigurableJoint>();
    j.setConnectedBody(&parent);
    j.setAxis({1, 0, 0});
    j.setSecondaryAxis({0, 1, 0});
    j.setXMotion(ConfigurableJointMotion::Locked);
    j.setYMotion(ConfigurableJointMotion::Locked);
    j.setZMotion(ConfigurableJointMotion::Locked);
    j.setAngularXMotion(ConfigurableJointMotion::Limited);
    j.setAngularYMotion(ConfigurableJointMotion::Limited);
    j.setAngularZMotion(ConfigurableJointMotion::Limited);
    j.setAngularXLimits(r.lowX, r.highX);
    j.setAngularYLimit(r.y);
    j.setAngularZLimit(r.z);
}

}  // namespace

// Count and anything above it give an empty string, not a read past the table.
const char* humanBoneName(HumanBone b) { return b < HumanBone::Count ? kNames[static_cast<size_t>(b)] : ""; }

// The mass table decides which bones take part in physics. Giving a hand a share above zero would
// also give it a body and a joint, with the zero range of its row.
bool humanBoneHasBody(HumanBone b) { return b < HumanBone::Count && kMassShare[static_cast<size_t>(b)] > 0; }

// Lists the limb from its root to its end; an unknown goal gives an empty chain.
LimbChain HumanoidRig::chain(AvatarGoal g) const {
    switch (g) {
        case AvatarGoal::LeftHand: return {bone(HumanBone::UpperArmL), bone(HumanBone::LowerArmL), bone(HumanBone::HandL)};
        case AvatarGoal::RightHand: return {bone(HumanBone::UpperArmR), bone(HumanBone::LowerArmR), bone(HumanBone::HandR)};
        case AvatarGoal::LeftFoot: return {bone(HumanBone::UpperLegL), bone(HumanBone::LowerLegL), bone(HumanBone::FootL)};
        case AvatarGoal::RightFoot: return {bone(HumanBone::UpperLegR), bone(HumanBone::LowerLegR), bone(HumanBone::FootR)};
        default: return {};
    }
}

// True lets physics move the figure; false makes the bodies kinematic and turns the colliders off.
// It works on whatever the search under this object finds, so bodies or colliders attached to a
// bone later are switched as well. build() does not call it, so the caller has to choose the mode.
void HumanoidRig::setPhysical(bool p) {
    physical_ = p;
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    gameObject().getComponentsInChildren(bodies, true);
    gameObject().getComponentsInChildren(colliders, true);
    for (RigidBody* rb : bodies) rb->setIsKinematic(!p);
    for (Collider* c : colliders) c->setEnabled(p);
}

// Bones without a transform are skipped, so the bones array must be filled first.
void HumanoidRig::captureRestPose() {
    for (size_t i = 0; i < kHumanBones; ++i) {
        if (!bones[i]) continue;
        restPos_[i] = bones[i]->localPosition();
        restRot_[i] = bones[i]->localRotation();
    }
}

void HumanoidRig::restoreRestPose() {
    // Starts after the hips: they are the figure's root, and resetting them would move the whole
    // figure back to where it was captured.
    for (size_t i = 1; i < kHumanBones; ++i) {
        if (!bones[i]) continue;
        bones[i]->setLocalPosition(restPos_[i]);
        bones[i]->setLocalRotation(restRot_[i]);
    }
}

void HumanoidRig::remapReferences(const RefMap& map) {
    // Taken by reference so that remap() can replace the stored pointers themselves.
    for (Transform*& t : bones) map.remap(t);
}

// Builds the figure under parent and returns the rig on its hips. The order inside the loop
// matters: a bone needs its parent's object and body, both made in an earlier pass.
HumanoidRig& HumanoidBuilder::build(GameObject& parent, const std::string& name, const HumanoidShape& shape,
                                    const HumanoidPose& pose, int layer) {
    Meshes meshes;
    std::array<GameObject*, kHumanBones> objs{};
    std::array<RigidBody*, kHumanBones> bodies{};
    for (size_t i = 0; i < kHumanBones; ++i) {
        HumanBone b = static_cast<HumanBone>(i);
        HumanBone p = parentOf(b);
        // The root ignores jointPosition() and takes the caller's name.
        GameObject& o = p == HumanBone::Count ? parent.createChild(name)
                                              : objs[static_cast<size_t>(p)]->createChild(kNames[i], jointPosition(b, shape));
        o.setLayer(layer);
        // Posed before the joint is added and before captureRestPose(), so the given pose is the
        // one recorded as rest.
        o.transform().setLocalRotation(Quat::euler(pose[b]));
        objs[i] = &o;
        dress(o, b, shape, meshes);
        // At this point the children are just the meshes from dress(); child bones come later and
        // set their own layer.
        for (Transform* c : o.transform().children()) c->gameObject().setLayer(layer);
        if (humanBoneHasBody(b)) {
            auto& rb = o.addComponent<RigidBody>();
            // The mass is at least 1 so that no body ends up with zero: 80 gives the torso 24, and
            // 0 gives it 0.3.
            rb.setMass(std::max(shape.mass, 1.0f) * kMassShare[i]);
            rb.setAngularDrag(0.5f);
            bodies[i] = &rb;
            if (p != HumanBone::Count) {
                // A hand or foot has no body: its limb's body is the one above it.
                RigidBody* up = bodies[static_cast<size_t>(p)];
                // With the present mass table the parent of each jointed bone has a body; the test
                // matters if a share in the middle of a limb is set to zero.
                if (up) joinToParent(o, b, *up);
            }
        }
    }
    auto& rig = objs[0]->addComponent<HumanoidRig>();
    // Must come before captureRestPose(), which skips empty entries.
    for (size_t i = 0; i < kHumanBones; ++i) rig.bones[i] = &objs[i]->transform();
    rig.captureRestPose();
    return rig;
}

}  // namespace eng
