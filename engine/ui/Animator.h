// A small animation controller for widgets and simple rigs: named float,
// bool and trigger parameters, named states that each play a clip of
// keyframed properties, and transitions between states guarded by
// parameter conditions.
//
// Clip properties act on the animator's own object, or on a descendant
// named by a path ("Body/Arm") for rigs:
//   ScaleX / ScaleY / ScaleUniform      local scale (absolute; Uniform sets x, y and z)
//   PositionX / PositionY / PositionZ   offset added to the rest local position
//   RotationX / RotationY / RotationZ   local Euler angle in degrees (absolute; the
//                                       other two angles keep their rest values)
//   Alpha                               alpha of the object's Graphic (Image / Text) colour
// A track is sampled at the state's time, or at the value of a float
// parameter when it names one (a rider leaning with "right"). Keys are
// interpolated linearly; before the first key the first value holds, after
// the last the last. Entering a state puts back the rest pose (captured when
// a target is first animated) of properties the previous state animated and
// the new state does not. A path that names no descendant is logged once
// and its track skipped.
//
// Enabling the animator (again) enters `defaultState` from the start, so a
// button's intro plays each time its animator is switched on. It ticks in
// update() with scaled time, or unscaled time when `unscaledTime` is set.
// Transitions are checked once per tick before the clip advances: the first
// transition (in the order added) from the current state or from any state
// whose conditions all hold, and whose exit time (if any) has been reached,
// is taken; triggers it used are consumed.
//
//   auto& a = obj.addComponent<Animator>();
//   a.addState("Idle", 0.1f).key(AnimProperty::ScaleUniform, 0, 1);
//   a.addState("Pressed", 0.1f).key(AnimProperty::ScaleUniform, 0, 1).key(AnimProperty::ScaleUniform, 0.1f, 0.9f);
//   a.addTransition("Idle", "Pressed").whenBool("accel", true);
//   a.addTransition("Pressed", "Idle").whenBool("accel", false);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

enum class AnimProperty : uint8_t {
    ScaleX, ScaleY, ScaleUniform, PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, Alpha, Count
};

struct AnimKey {
    float time = 0;   // s from the state's start
    float value = 0;
};

struct AnimTrack {
    AnimProperty property = AnimProperty::ScaleUniform;
    std::vector<AnimKey> keys;  // ascending time (or parameter value)
    std::string path;           // descendant of the animator's object; empty = the object itself
    std::string parameter;      // float parameter sampled instead of the state's time; empty = time
    int target = -1;            // resolved by the animator: -1 not yet, -2 path missing
    float sample(float t) const;
};

struct AnimState {
    std::string name;
    float duration = 1;  // s; a looping state wraps at this length
    bool loop = false;
    float speed = 1;     // playback rate multiplier
    std::vector<AnimTrack> tracks;

    // Adds a key to the object's own time track of `p` (keys stay in time order).
    AnimState& key(AnimProperty p, float time, float value);
    // Adds a key to the time track of `p` on the descendant at `path`.
    AnimState& childKey(std::string_view path, AnimProperty p, float time, float value);
    // Adds a key to a track sampled at float parameter `parameter` (at `at`).
    AnimState& paramKey(std::string_view parameter, AnimProperty p, float at, float value, std::string_view path = {});
    const AnimTrack* track(AnimProperty p, std::string_view path = {}) const;

private:
    AnimTrack& trackFor(AnimProperty p, std::string_view path, std::string_view parameter);
};

enum class AnimConditionMode : uint8_t { If, IfNot, Greater, Less, Trigger };

struct AnimCondition {
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;  // Greater / Less
};

struct AnimTransition {
    std::string from;  // state name; empty = from any state (except `to` itself)
    std::string to;
    std::vector<AnimCondition> conditions;
    float exitTime = -1;  // normalised time of the current state to wait for; < 0 = none

    AnimTransition& whenBool(std::string param, bool value);
    AnimTransition& whenFloatAbove(std::string param, float threshold);
    AnimTransition& whenFloatBelow(std::string param, float threshold);
    AnimTransition& whenTrigger(std::string param);
    AnimTransition& afterExitTime(float normalized);
};

enum class AvatarGoal : uint8_t { LeftFoot, RightFoot, LeftHand, RightHand, Count };

class Animator : public ComponentT<Animator> {
public:
    bool unscaledTime = false;   // ticks with unscaled frame time, default false
    std::string defaultState;    // entered when enabled; empty = the first state added, default empty
    float speed = 1;             // playback rate of every state, default 1

    // ---- set-up ----
    AnimState& addState(std::string name, float duration, bool loop = false);
    AnimTransition& addTransition(std::string from, std::string to);
    AnimState* findState(std::string_view name);
    const std::vector<AnimState>& states() const { return states_; }

    // ---- parameters (setting an unknown name creates it) ----
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name) const;

    // ---- playback ----
    // Enters the state from `normalizedTime` (0 = its start). Unknown names
    // log an error and keep the current state. Returns whether it switched.
    bool play(std::string_view state, float normalizedTime = 0);
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    float stateTime() const { return stateTime_; }  // s into the current state
    float normalizedTime() const;                   // stateTime / duration (grows past 1 when not looping)
    // Advances by dt seconds (update() calls it with the frame time).
    void tick(float dt);

    // ---- limb goals (rigs): stored for the pose pass, read by whoever poses the rig ----
    std::vector<std::function<void(Animator&)>> onAnimatorIK;  // run after every tick, default none
    void setIKPosition(AvatarGoal g, const Vec3& p) { ik_[idx(g)].position = p; }
    void setIKRotation(AvatarGoal g, const Quat& q) { ik_[idx(g)].rotation = q; }
    void setIKPositionWeight(AvatarGoal g, float w) { ik_[idx(g)].positionWeight = clamp01(w); }
    void setIKRotationWeight(AvatarGoal g, float w) { ik_[idx(g)].rotationWeight = clamp01(w); }
    Vec3 ikPosition(AvatarGoal g) const { return ik_[idx(g)].position; }
    Quat ikRotation(AvatarGoal g) const { return ik_[idx(g)].rotation; }
    float ikPositionWeight(AvatarGoal g) const { return ik_[idx(g)].positionWeight; }
    float ikRotationWeight(AvatarGoal g) const { return ik_[idx(g)].rotationWeight; }

    void awake() override;
    void onEnable() override;
    void update() override;
    void remapReferences(const RefMap& map) override {
        for (Target& t : targets_) map.remap(t.transform);
    }

private:
    struct Param {
        std::string name;
        enum class Kind : uint8_t { Float, Bool, Trigger } kind = Kind::Float;
        float f = 0;
        bool b = false;
    };
    struct IKGoal {
        Vec3 position{};
        Quat rotation{};
        float positionWeight = 0, rotationWeight = 0;
    };
    static size_t idx(AvatarGoal g) { return static_cast<size_t>(g); }
    Param* param(std::string_view name);
    const Param* param(std::string_view name) const;
    Param& paramOrCreate(std::string_view name, Param::Kind kind);
    bool conditionsHold(const AnimTransition& t) const;
    void consumeTriggers(const AnimTransition& t);
    void enter(int stateIndex, float normalizedTime);
    void apply();
    int resolve(AnimTrack& track);
    int targetFor(Transform& t);
    void restore(int target, AnimProperty p, const AnimState& next);

    // An animated object and its rest pose.
    struct Target {
        Transform* transform = nullptr;
        Vec3 restScale{1, 1, 1};
        Vec3 restPosition{};
        Vec3 restEuler{};
        float restAlpha = 1;
    };
    // A target's pose being built in one apply pass.
    struct Pose {
        Vec3 scale, position, euler;
        float alpha = 1;
        uint8_t set = 0;  // bits: 1 scale, 2 position, 4 rotation, 8 alpha
    };

    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    std::vector<Param> params_;
    std::vector<Target> targets_;  // [0] is the own object once resolved
    std::vector<Pose> poses_;      // one per target, reused every tick
    IKGoal ik_[static_cast<size_t>(AvatarGoal::Count)];
    int current_ = -1;
    float stateTime_ = 0;
};

}  // namespace eng
