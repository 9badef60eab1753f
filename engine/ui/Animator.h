// A small animation controller for widgets and simple rigs: named float,
// bool and trigger parameters, named states that each play a clip of
// keyframed properties of the object, and transitions between states
// guarded by parameter conditions.
//
// Clip properties act on the animator's own object:
//   ScaleX / ScaleY / ScaleUniform  local scale (absolute; Uniform sets x, y and z)
//   PositionX / PositionY           offset added to the rest local position
//   RotationZ                       local rotation about z in degrees (absolute)
//   Alpha                           alpha of the object's Graphic (Image / Text) colour
// Keys are interpolated linearly; before the first key the first value
// holds, after the last the last. Entering a state restores the rest pose
// (captured when the animator first wakes) of properties the previous state
// animated and the new state does not.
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

enum class AnimProperty : uint8_t { ScaleX, ScaleY, ScaleUniform, PositionX, PositionY, RotationZ, Alpha, Count };

struct AnimKey {
    float time = 0;   // s from the state's start
    float value = 0;
};

struct AnimTrack {
    AnimProperty property = AnimProperty::ScaleUniform;
    std::vector<AnimKey> keys;  // ascending time
    float sample(float t) const;
};

struct AnimState {
    std::string name;
    float duration = 1;  // s; a looping state wraps at this length
    bool loop = false;
    float speed = 1;     // playback rate multiplier
    std::vector<AnimTrack> tracks;

    // Adds a key (keeps the track's keys in time order).
    AnimState& key(AnimProperty p, float time, float value);
    const AnimTrack* track(AnimProperty p) const;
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
    void captureRest();

    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    std::vector<Param> params_;
    IKGoal ik_[static_cast<size_t>(AvatarGoal::Count)];
    int current_ = -1;
    float stateTime_ = 0;
    bool restCaptured_ = false;
    Vec3 restScale_{1, 1, 1};
    Vec3 restPosition_{};
    Vec3 restEuler_{};
    float restAlpha_ = 1;
};

}  // namespace eng
