#include "engine/ui/Animator.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace eng {

float AnimTrack::sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& b = keys[i];
        if (t > b.time) continue;
        const AnimKey& a = keys[i - 1];
        float span = b.time - a.time;
        return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
    return keys.back().value;
}

AnimState& AnimState::key(AnimProperty p, float time, float value) {
    AnimTrack* tr = nullptr;
    for (auto& t : tracks)
        if (t.property == p) tr = &t;
    if (!tr) {
        tracks.push_back({p, {}});
        tr = &tracks.back();
    }
    auto it = tr->keys.begin();
    while (it != tr->keys.end() && it->time <= time) ++it;
    tr->keys.insert(it, {time, value});
    return *this;
}

const AnimTrack* AnimState::track(AnimProperty p) const {
    for (auto& t : tracks)
        if (t.property == p) return &t;
    return nullptr;
}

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
AnimTransition& AnimTransition::afterExitTime(float n) {
    exitTime = n;
    return *this;
}

// ---- set-up ----

AnimState& Animator::addState(std::string name, float duration, bool loop) {
    if (!(duration > 0)) {
        Log::error("Animator state '" + name + "': duration must be positive, using 1 s");
        duration = 1;
    }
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
void Animator::setTrigger(std::string_view n) { paramOrCreate(n, Param::Kind::Trigger).b = true; }
void Animator::resetTrigger(std::string_view n) {
    if (Param* p = param(n)) p->b = false;
}
bool Animator::hasParameter(std::string_view n) const { return param(n) != nullptr; }

// ---- playback ----

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ >= 0 ? states_[current_].name : none;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    return stateTime_ / states_[current_].duration;
}

bool Animator::play(std::string_view name, float normalized) {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name != name) continue;
        enter(int(i), normalized);
        return true;
    }
    Log::error("Animator on '" + gameObject().name() + "': no state '" + std::string(name) + "'");
    return false;
}

void Animator::captureRest() {
    if (restCaptured_) return;
    restCaptured_ = true;
    const Transform& t = transform();
    restScale_ = t.localScale();
    restPosition_ = t.localPosition();
    restEuler_ = t.localEulerAngles();
    if (auto* g = gameObject().getComponent<Graphic>()) restAlpha_ = g->color.a;
}

void Animator::enter(int index, float normalized) {
    captureRest();
    const AnimState* prev = current_ >= 0 ? &states_[current_] : nullptr;
    const AnimState& next = states_[index];
    if (prev) {
        // Properties the old state moved and the new one leaves alone go back to rest.
        Transform& t = transform();
        for (const AnimTrack& tr : prev->tracks) {
            if (next.track(tr.property)) continue;
            Vec3 s = t.localScale(), p = t.localPosition(), e = t.localEulerAngles();
            switch (tr.property) {
            case AnimProperty::ScaleX: s.x = restScale_.x; t.setLocalScale(s); break;
            case AnimProperty::ScaleY: s.y = restScale_.y; t.setLocalScale(s); break;
            case AnimProperty::ScaleUniform: t.setLocalScale(restScale_); break;
            case AnimProperty::PositionX: p.x = restPosition_.x; t.setLocalPosition(p); break;
            case AnimProperty::PositionY: p.y = restPosition_.y; t.setLocalPosition(p); break;
            case AnimProperty::RotationZ: e.z = restEuler_.z; t.setLocalEulerAngles(e); break;
            case AnimProperty::Alpha:
                if (auto* g = gameObject().getComponent<Graphic>()) g->color.a = restAlpha_;
                break;
            case AnimProperty::Count: break;
            }
        }
    }
    current_ = index;
    stateTime_ = (normalized > 0 ? normalized : 0) * next.duration;
    apply();
}

void Animator::apply() {
    if (current_ < 0) return;
    const AnimState& s = states_[current_];
    float t = stateTime_;
    if (s.loop) t = std::fmod(t, s.duration);
    Transform& tr = transform();
    Vec3 scale = tr.localScale(), pos = tr.localPosition();
    bool scaleSet = false, posSet = false;
    for (const AnimTrack& track : s.tracks) {
        float v = track.sample(t);
        switch (track.property) {
        case AnimProperty::ScaleX: scale.x = v; scaleSet = true; break;
        case AnimProperty::ScaleY: scale.y = v; scaleSet = true; break;
        case AnimProperty::ScaleUniform: scale = {v, v, v}; scaleSet = true; break;
        case AnimProperty::PositionX: pos.x = restPosition_.x + v; posSet = true; break;
        case AnimProperty::PositionY: pos.y = restPosition_.y + v; posSet = true; break;
        case AnimProperty::RotationZ: {
            Vec3 e = restEuler_;
            e.z = v;
            tr.setLocalEulerAngles(e);
            break;
        }
        case AnimProperty::Alpha:
            if (auto* g = gameObject().getComponent<Graphic>()) g->color.a = clamp01(v);
            break;
        case AnimProperty::Count: break;
        }
    }
    if (scaleSet) tr.setLocalScale(scale);
    if (posSet) tr.setLocalPosition(pos);
}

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
        if (!play(defaultState.empty() ? std::string_view(states_.front().name) : std::string_view(defaultState)))
            enter(0, 0);
    }
    const std::string& cur = states_[current_].name;
    for (const AnimTransition& t : transitions_) {
        bool fromHere = t.from.empty() ? t.to != cur : t.from == cur;
        if (!fromHere) continue;
        if (t.exitTime >= 0 && normalizedTime() < t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        consumeTriggers(t);
        if (!play(t.to)) continue;
        break;
    }
    const AnimState& s = states_[current_];
    stateTime_ += dt * speed * s.speed;
    apply();
    for (size_t i = 0; i < onAnimatorIK.size(); ++i) {
        if (!onAnimatorIK[i]) continue;
        try {
            onAnimatorIK[i](*this);
        } catch (const std::exception& e) {
            Log::error(std::string("Animator limb-goal handler failed: ") + e.what());
        }
    }
}

void Animator::awake() { captureRest(); }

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
