/*
 * Plays keyframed states on a transform hierarchy and moves between them when parameter conditions
 * hold. Each tick takes at most one transition, advances stateTime_, and has apply sample the
 * current state's tracks into poses before writing them out. Tracks find their target by path on
 * first use and then keep an index, which is valid for both targets_ and poses_. A target's rest
 * values are recorded when it is first registered; enter uses them to undo what the old state
 * animated and the new one does not.
 */
#include "engine/ui/Animator.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace eng {

// Values hold flat outside the key range and are interpolated linearly inside it. With keys (0, 0)
// and (2, 10), t = 0.5 gives 2.5 and t = 3 gives 10. The search relies on keys sorted by time, as
// insertKey keeps them.
float AnimTrack::sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& b = keys[i];
        if (t > b.time) continue;
        const AnimKey& a = keys[i - 1];
        float span = b.time - a.time;
        // Two keys at one time form a step: with values 5 then 9 at time 1, t = 1 still gives 5
        // and anything just later starts from 9.
        return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
    return keys.back().value;
}

// Property, path and parameter together identify a track, so a property driven by time and the
// same one driven by a parameter stay separate.
AnimTrack& AnimState::trackFor(AnimProperty p, std::string_view path, std::string_view parameter) {
    for (auto& t : tracks)
        if (t.property == p && t.path == path && t.parameter == parameter) return t;
    AnimTrack& t = tracks.emplace_back();
    t.property = p;
    t.path = std::string(path);
    t.parameter = std::string(parameter);
    return t;
}

namespace {
// Keys may be added in any order; one with an equal time goes after those already there.
void insertKey(AnimTrack& tr, float time, float value) {
    auto it = tr.keys.begin();
    while (it != tr.keys.end() && it->time <= time) ++it;
    tr.keys.insert(it, {time, value});
}
}  // namespace

// The empty path stands for the animator's own transform.
AnimState& AnimState::key(AnimProperty p, float time, float value) {
    insertKey(trackFor(p, {}, {}), time, value);
    return *this;
}

AnimState& AnimState::childKey(std::string_view path, AnimProperty p, float time, float value) {
    insertKey(trackFor(p, path, {}), time, value);
    return *this;
}

// Here `at` is a value of the parameter, not a time: apply samples the track at whatever the
// parameter currently holds.
AnimState& AnimState::paramKey(std::string_view parameter, AnimProperty p, float at, float value,
                               std::string_view path) {
    insertKey(trackFor(p, path, parameter), at, value);
    return *this;
}

const AnimTrack* AnimState::track(AnimProperty p, std::string_view path) const {
    for (auto& t : tracks)
        if (t.property == p && t.path == path) return &t;
    return nullptr;
}

// Each call adds a condition, and all of them must hold for the transition to be taken.
AnimTransition& AnimTransition::whenBool(std::string p, bool v) {
    conditions.push_back({std::move(p), v ? AnimConditionMode::If : AnimConditionMode::IfNot, 0});
    return *this;
}
AnimTransition& AnimTransition::whenFloatAbove(std::string p, float th) {
    conditions.push_back({std::move(p), AnimConditionMode::Greater, th});
    return *this;
}
AnimTransition& AnimTransition::whenFloatBelow(std::string p, float th) {
    conditions.push_back({std::move(p), AnimConditionMode::Less, th});
    return *this;
}
AnimTransition& AnimTransition::whenTrigger(std::string p) {
    conditions.push_back({std::move(p), AnimConditionMode::Trigger, 0});
    return *this;
}
// Counted in state lengths, so 0.5 on a 2 s state means 1 s. In a looping state values above 1
// work too, as normalizedTime does not wrap.
AnimTransition& AnimTransition::afterExitTime(float n) {
    exitTime = n;
    return *this;
}

// ---- set-up ----

AnimState& Animator::addState(std::string name, float duration, bool loop) {
    // Written as a negation so that NaN is caught as well. normalizedTime and the loop wrap both
    // divide by the duration.
    if (!(duration > 0)) {
        Log::error("Animator state '" + name + "': duration must be positive, using 1 s");
        duration = 1;
    }
    // The caller gets the first state back, so keys it goes on to add land there, and the new
    // duration and loop flag are ignored.
    if (AnimState* s = findState(name)) {
        Log::error("Animator state '" + name + "' added twice; keeping the first");
        return *s;
    }
    int keep = current_;
    states_.push_back({std::move(name), duration, loop, 1, {}});
    current_ = keep;
    return states_.back();
}

AnimTransition& Animator::addTransition(std::string from, std::string to) {
    transitions_.push_back({std::move(from), std::move(to), {}, -1});
    return transitions_.back();
}

AnimState* Animator::findState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// ---- parameters ----

Animator::Param* Animator::param(std::string_view name) {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}
const Animator::Param* Animator::param(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}
// The kind matters only on creation; an existing parameter is returned whatever its kind. Bools
// and triggers share the field b, floats use f.
Animator::Param& Animator::paramOrCreate(std::string_view name, Param::Kind kind) {
    if (Param* p = param(name)) return *p;
    params_.push_back({std::string(name), kind, 0, false});
    return params_.back();
}

void Animator::setBool(std::string_view n, bool v) { paramOrCreate(n, Param::Kind::Bool).b = v; }
bool Animator::getBool(std::string_view n) const {
    const Param* p = param(n);
    return p && p->b;
}
void Animator::setFloat(std::string_view n, float v) { paramOrCreate(n, Param::Kind::Float).f = v; }
float Animator::getFloat(std::string_view n) const {
    const Param* p = param(n);
    return p ? p->f : 0.0f;
}
// Stays set until a transition that tests it is taken or resetTrigger is called, so it can be
// raised before any transition is ready.
void Animator::setTrigger(std::string_view n) { paramOrCreate(n, Param::Kind::Trigger).b = true; }
void Animator::resetTrigger(std::string_view n) {
    if (Param* p = param(n)) p->b = false;
}
bool Animator::hasParameter(std::string_view n) const { return param(n) != nullptr; }

// ---- playback ----

const std::string& Animator::currentStateName() const {
    // Gives the returned reference something that outlives the call when no state is active.
    static const std::string none;
    return current_ >= 0 ? states_[current_].name : none;
}

// Keeps growing past 1: 3 s into a 2 s state is 1.5, looping or not.
float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    return stateTime_ / states_[current_].duration;
}

// Playing the state that is already current restarts it.
bool Animator::play(std::string_view name, float normalized) {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name != name) continue;
        enter(int(i), normalized);
        return true;
    }
    Log::error("Animator on '" + gameObject().name() + "': no state '" + std::string(name) + "'");
    return false;
}

// Returns the index of a transform, registering it on first sight. The rest values are whatever
// the transform has at that moment, so it must be registered before any track poses it.
int Animator::targetFor(Transform& t) {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].transform == &t) return int(i);
    Target& n = targets_.emplace_back();
    n.transform = &t;
    n.restScale = t.localScale();
    n.restPosition = t.localPosition();
    n.restEuler = t.localEulerAngles();
    if (auto* g = t.gameObject().getComponent<Graphic>()) n.restAlpha = g->color.a;
    // Keeps poses_ the same length as targets_, since apply indexes both with one number.
    poses_.resize(targets_.size());
    return int(targets_.size() - 1);
}

// track.target is -1 while unresolved, -2 once the lookup has failed, and otherwise an index into
// targets_. Remembering the failure means the error is logged once per track rather than every
// frame.
int Animator::resolve(AnimTrack& track) {
    if (track.target != -1) return track.target;
    Transform* t = &transform();
    std::string_view rest = track.path;
    // Walks one path segment at a time: "Body/Arm" finds Body below this transform, then Arm below
    // Body. An empty path skips the loop and keeps the own transform.
    while (t && !rest.empty()) {
        size_t slash = rest.find('/');
        t = t->find(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    if (!t) {
        Log::error("Animator on '" + gameObject().name() + "': no child '" + track.path + "' to animate");
        track.target = -2;
        return -2;
    }
    track.target = targetFor(*t);
    return track.target;
}

namespace {
int rotationOrNone(AnimProperty p) {
    return p == AnimProperty::RotationX || p == AnimProperty::RotationY || p == AnimProperty::RotationZ;
}
}  // namespace

// Puts property p of a target back to rest unless `next` animates it.
void Animator::restore(int target, AnimProperty p, const AnimState& next) {
    // Compares target indices, so the tracks of `next` must be resolved before this is called.
    for (const AnimTrack& tr : next.tracks) {
        if (tr.target != target) continue;
        // The rotation axes count as one group because apply starts from the rest angles and
        // writes all three. If `next` turns any axis, the others return to rest there.
        if (tr.property == p || (rotationOrNone(p) && rotationOrNone(tr.property))) return;
    }
    const Target& tg = targets_[size_t(target)];
    Transform& t = *tg.transform;
    Vec3 s = t.localScale(), pos = t.localPosition();
    switch (p) {
    case AnimProperty::ScaleX: s.x = tg.restScale.x; t.setLocalScale(s); break;
    case AnimProperty::ScaleY: s.y = tg.restScale.y; t.setLocalScale(s); break;
    case AnimProperty::ScaleUniform: t.setLocalScale(tg.restScale); break;
    case AnimProperty::PositionX: pos.x = tg.restPosition.x; t.setLocalPosition(pos); break;
    case AnimProperty::PositionY: pos.y = tg.restPosition.y; t.setLocalPosition(pos); break;
    case AnimProperty::PositionZ: pos.z = tg.restPosition.z; t.setLocalPosition(pos); break;
    case AnimProperty::RotationX:
    case AnimProperty::RotationY:
    case AnimProperty::RotationZ: t.setLocalEulerAngles(tg.restEuler); break;
    case AnimProperty::Alpha:
        if (auto* g = t.gameObject().getComponent<Graphic>()) g->color.a = tg.restAlpha;
        break;
    case AnimProperty::Count: break;
    }
}

void Animator::enter(int index, float normalized) {
    AnimState& next = states_[size_t(index)];
    // Must come before the restore loop, which recognises shared targets by index.
    for (AnimTrack& tr : next.tracks) resolve(tr);
    if (current_ >= 0) {
        for (const AnimTrack& tr : states_[size_t(current_)].tracks)
            if (tr.target >= 0) restore(tr.target, tr.property, next);
    }
    current_ = index;
    // Starting at 0.5 in a 2 s state sets 1 s; negative input starts at 0.
    stateTime_ = (normalized > 0 ? normalized : 0) * next.duration;
    // Poses the objects at once, so the new state shows without waiting for the next tick.
    apply();
}

void Animator::apply() {
    if (current_ < 0) return;
    AnimState& s = states_[size_t(current_)];
    // Only the sampling time wraps: 5 s in a 2 s loop samples at 1 s. Without looping, time runs
    // past the end and the tracks hold their last key.
    float time = s.loop ? std::fmod(stateTime_, s.duration) : stateTime_;
    // set is a bit mask of what the tracks touched: 1 scale, 2 position, 4 rotation, 8 alpha.
    for (Pose& p : poses_) p.set = 0;
    for (AnimTrack& track : s.tracks) {
        int ti = resolve(track);
        if (ti < 0) continue;
        const Target& tg = targets_[size_t(ti)];
        Pose& p = poses_[size_t(ti)];
        // The first track on a target seeds its pose. Scale and position start from the live
        // values, so axes without a track keep what other code gave them, while rotation starts
        // from rest.
        if (p.set == 0) {
            p.scale = tg.transform->localScale();
            p.position = tg.transform->localPosition();
            p.euler = tg.restEuler;
        }
        float v = track.sample(track.parameter.empty() ? time : getFloat(track.parameter));
        switch (track.property) {
        case AnimProperty::ScaleX: p.scale.x = v; p.set |= 1; break;
        case AnimProperty::ScaleY: p.scale.y = v; p.set |= 1; break;
        case AnimProperty::ScaleUniform: p.scale = {v, v, v}; p.set |= 1; break;
        // Position keys are offsets from rest: a rest x of 100 and a key of 20 give 120. Scale,
        // rotation and alpha keys are absolute.
        case AnimProperty::PositionX: p.position.x = tg.restPosition.x + v; p.set |= 2; break;
        case AnimProperty::PositionY: p.position.y = tg.restPosition.y + v; p.set |= 2; break;
        case AnimProperty::PositionZ: p.position.z = tg.restPosition.z + v; p.set |= 2; break;
        case AnimProperty::RotationX: p.euler.x = v; p.set |= 4; break;
        case AnimProperty::RotationY: p.euler.y = v; p.set |= 4; break;
        case AnimProperty::RotationZ: p.euler.z = v; p.set |= 4; break;
        case AnimProperty::Alpha: p.alpha = clamp01(v); p.set |= 8; break;
        case AnimProperty::Count: break;
        }
    }
    // Written only after all tracks are sampled, so several axes of one target end up in a single
    // set call.
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Pose& p = poses_[i];
        if (p.set == 0) continue;
        Transform& t = *targets_[i].transform;
        if (p.set & 1) t.setLocalScale(p.scale);
        if (p.set & 2) t.setLocalPosition(p.position);
        if (p.set & 4) t.setLocalEulerAngles(p.euler);
        if (p.set & 8)
            if (auto* g = t.gameObject().getComponent<Graphic>()) g->color.a = p.alpha;
    }
}

// A transition without conditions passes. A parameter that was never set counts as false or 0, so
// Less holds for it when the threshold is positive.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const Param* p = param(c.parameter);
        bool ok = false;
        switch (c.mode) {
        case AnimConditionMode::If: ok = p && p->b; break;
        case AnimConditionMode::IfNot: ok = !p || !p->b; break;
        case AnimConditionMode::Greater: ok = p && p->f > c.threshold; break;
        case AnimConditionMode::Less: ok = p ? p->f < c.threshold : 0 < c.threshold; break;
        case AnimConditionMode::Trigger: ok = p && p->b; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::consumeTriggers(const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        if (c.mode == AnimConditionMode::Trigger) resetTrigger(c.parameter);
}

void Animator::tick(float dt) {
    if (states_.empty()) return;
    if (current_ < 0) {
        // Covers a tick with no state entered yet. If the default state's name is unknown, play
        // logs it and the first state is used.
        if (!play(defaultState.empty() ? std::string_view(states_.front().name) : std::string_view(defaultState)))
            enter(0, 0);
    }
    const std::string& cur = states_[current_].name;
    for (const AnimTransition& t : transitions_) {
        // An empty `from` matches every state but the transition's own target, which would
        // otherwise restart for as long as its conditions held.
        bool fromHere = t.from.empty() ? t.to != cur : t.from == cur;
        if (!fromHere) continue;
        if (t.exitTime >= 0 && normalizedTime() < t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        consumeTriggers(t);
        if (!play(t.to)) continue;
        // Transitions are tried in the order they were added, and the first that succeeds ends the
        // search.
        break;
    }
    const AnimState& s = states_[current_];
    // Read after the transition, so a state just entered also advances by this frame's dt.
    stateTime_ += dt * speed * s.speed;
    apply();
    // Handlers run after apply and can therefore adjust the finished pose. An exception from one
    // is logged and the rest still run.
    for (size_t i = 0; i < onAnimatorIK.size(); ++i) {
        if (!onAnimatorIK[i]) continue;
        try {
            onAnimatorIK[i](*this);
        } catch (const std::exception& e) {
            Log::error(std::string("Animator limb-goal handler failed: ") + e.what());
        }
    }
}

// Records the object's own rest values up front instead of when a track first needs them.
void Animator::awake() { targetFor(transform()); }

// Enabling starts over from the default state, but parameters and raised triggers keep their
// values. With no states yet, the first tick after one is added enters it.
void Animator::onEnable() {
    stateTime_ = 0;
    if (states_.empty()) return;
    int index = 0;
    if (!defaultState.empty()) {
        index = -1;
        for (size_t i = 0; i < states_.size(); ++i)
            if (states_[i].name == defaultState) index = int(i);
        if (index < 0) {
            Log::error("Animator on '" + gameObject().name() + "': no default state '" + defaultState +
                       "', using '" + states_.front().name + "'");
            index = 0;
        }
    }
    enter(index, 0);
}

void Animator::update() {
    const Time& t = world().time();
    tick(unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace eng
