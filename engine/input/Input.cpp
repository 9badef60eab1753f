/*
 * Collects device events into the state that game code reads during one frame, and turns that
 * state into named axes. The feeding methods store what is held, plus one-frame edges, motion and
 * touch phases; getAxis works out its answer from these on demand, after looking for an override.
 * frameEnd has to run after the frame's readers: it drops the one-frame data, keeps what is still
 * held and moves the touches on to their next phase. Separately, fixed tables translate the names
 * used by scripts into keys, pad buttons and pad axes.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {

struct KeyNameEntry {
    std::string_view name;
    Key key;
};

// Named keys besides the letters; the first entry for a key is its name.
constexpr KeyNameEntry kNamedKeys[] = {
    {"Left", Key::Left},         {"Right", Key::Right},       {"Up", Key::Up},
    {"Down", Key::Down},         {"PageUp", Key::PageUp},     {"PageDown", Key::PageDown},
    {"LeftShift", Key::LeftShift}, {"RightShift", Key::RightShift}, {"Escape", Key::Escape},
    {"F11", Key::F11},           {"Space", Key::Space},       {"Return", Key::Return},
    {"Backspace", Key::Backspace}, {"Delete", Key::Delete},   {"Home", Key::Home},
    {"End", Key::End},           {"Tab", Key::Tab},           {"F3", Key::F3},
    // Aliases.
    {"Shift", Key::LeftShift},   {"Esc", Key::Escape},        {"Enter", Key::Return},
    {"LeftArrow", Key::Left},    {"RightArrow", Key::Right},  {"UpArrow", Key::Up},
    {"DownArrow", Key::Down},
};

// Case-insensitive comparison that ignores blanks and underscores, so
// "page up", "Page_Up" and "PageUp" are the same name.
bool sameKeyName(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    auto skip = [](std::string_view s, size_t& k) {
        while (k < s.size() && (s[k] == ' ' || s[k] == '_')) ++k;
    };
    // Blanks are skipped before the end test, so trailing ones do not count: "Tab " equals "Tab".
    // Names match only when both run out together; "F1" against "F11" stops with one character
    // left over and fails.
    for (;;) {
        skip(a, i);
        skip(b, j);
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
        ++i;
        ++j;
    }
}

// Must follow the order of Key::A to Key::Z, since keyFromName and keyName convert between a
// position here and an offset from Key::A.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// In the order of PadButton and PadAxis.
constexpr std::string_view kPadButtonNames[] = {"A", "B", "X", "Y", "Start", "Back", "LeftShoulder",
                                                "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
constexpr std::string_view kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
// These asserts compare lengths only. A name in the wrong place still compiles and then maps to
// another button or axis.
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(PadButton::Count));
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(PadAxis::Count));

}  // namespace

Input::Input() {
    // touchBegin never lets the list grow past kMaxTouches, so this one reservation is enough for
    // it.
    touches_.reserve(kMaxTouches);
    endNextFrame_.reserve(kMaxTouches);
    text_.reserve(64);
    overrides_.reserve(8);
}

// ---------------------------------------------------------------- axes

float Input::keyPair(Key negA, Key negB, Key posA, Key posB) const {
    // Opposite keys cancel to 0, and two keys for the same side count once. getAxis takes 0 as no
    // key input, so holding A and D together lets the stick through.
    float v = 0;
    if (getKey(negA) || getKey(negB)) v -= 1;
    if (getKey(posA) || getKey(posB)) v += 1;
    return v;
}

float Input::stick(PadAxis a) const {
    // Capping the dead zone at 0.9 keeps the divisor 1 - dz at about 0.1 or more. With the default
    // 0.19, a raw -0.595 gives (0.595 - 0.19) / 0.81 = 0.5, and copysign returns it as -0.5.
    const float dz = std::clamp(stickDeadZone, 0.0f, 0.9f);
    const float v = std::clamp(padAxis(a), -1.0f, 1.0f);
    const float m = std::fabs(v);
    if (m <= dz) return 0;
    // Rescaled so the value grows from 0 right at the edge of the dead zone.
    return std::copysign((m - dz) / (1 - dz), v);
}

float Input::trigger(PadAxis a) const {
    // Rescaled like stick, but one-sided: negative readings clamp to 0. With the default 0.05, a
    // raw 0.525 gives 0.475 / 0.95 = 0.5.
    const float dz = std::clamp(triggerDeadZone, 0.0f, 0.9f);
    const float v = std::clamp(padAxis(a), 0.0f, 1.0f);
    return v <= dz ? 0 : (v - dz) / (1 - dz);
}

float Input::getAxis(std::string_view name) const {
    // Overrides are searched before the known names, so a name unknown below can also be given a
    // value, and then nothing is logged. The match is exact, including case.
    for (const Override& o : overrides_)
        if (o.name == name) return o.value;
    if (name == "Horizontal") {
        const float k = keyPair(Key::A, Key::Left, Key::D, Key::Right);
        return k != 0 ? k : stick(PadAxis::LeftX);
    }
    if (name == "Vertical") {
        const float k = keyPair(Key::S, Key::Down, Key::W, Key::Up);
        if (k != 0) return k;
        // The sum can leave the range: stick at 0.8 after rescaling plus a fully pulled right
        // trigger makes 1.8, clamped to 1. Two fully pulled triggers cancel out.
        const float v = stick(PadAxis::LeftY) + trigger(PadAxis::TriggerRight) - trigger(PadAxis::TriggerLeft);
        return std::clamp(v, -1.0f, 1.0f);
    }
    if (name == "Jump") return getKey(Key::Space) || padButton(PadButton::A) ? 1.0f : 0.0f;
    if (name == "Mouse X") return mouseDelta_.x * mouseAxisScale;
    if (name == "Mouse Y") return -mouseDelta_.y * mouseAxisScale;
    logUnknownAxis(name);
    return 0;
}

void Input::logUnknownAxis(std::string_view name) const {
    for (const std::string& n : unknownAxes_)
        if (n == name) return;
    unknownAxes_.emplace_back(name);
    Log::error("input: unknown axis \"" + std::string(name) + "\" reads 0");
}

void Input::overrideAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        Log::error("input: refused a non-finite override for axis \"" + std::string(name) + "\"");
        return;
    }
    // Replacing in place keeps at most one entry per name, which getAxis relies on because it
    // stops at the first match.
    for (Override& o : overrides_)
        if (o.name == name) {
            o.value = value;
            return;
        }
    overrides_.push_back({std::string(name), value});
}

void Input::clearAxisOverride(std::string_view name) {
    std::erase_if(overrides_, [&](const Override& o) { return o.name == name; });
}

bool Input::axisOverridden(std::string_view name) const {
    return std::any_of(overrides_.begin(), overrides_.end(), [&](const Override& o) { return o.name == name; });
}

// ---------------------------------------------------------------- keys and mouse

bool Input::anyKeyboard() const {
    // Starts at 1 because slot 0 belongs to Key::None, which idx also uses for out-of-range keys.
    // setKey never writes that slot, so such keys read as not pressed.
    for (size_t i = 1; i < kKeys; ++i)
        if (keys_[i] || keyDown_[i]) return true;
    return false;
}

void Input::setKey(Key k, bool down) {
    if (k == Key::None || k >= Key::Count) return;
    const size_t i = idx(k);
    if (keys_[i] == down) return;  // key repeat or a repeated release
    // The edge set below stays until frameEnd even if the key changes again, so a quick tap leaves
    // both edges set while keys_ is already false.
    keys_[i] = down;
    (down ? keyDown_ : keyUp_)[i] = true;
}

void Input::setMouseButton(int b, bool down) {
    if (!okButton(b) || mouse_[b] == down) return;
    mouse_[b] = down;
    (down ? mouseDown_ : mouseUp_)[b] = true;
}

void Input::setMousePosition(Vec2 p) {
    // Checked before anything changes, since a NaN kept in mousePos_ would also spoil the next
    // difference.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Moves within a frame add up: from x = 100 to 110 and then 105 leaves a delta of 10 - 5 = 5.
    if (mouseSeen_) mouseDelta_ = mouseDelta_ + (p - mousePos_);
    mousePos_ = p;
    mouseSeen_ = true;
}

void Input::addMouseMotion(Vec2 d) {
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    // mousePos_ stays as it was, so the next absolute position is still measured from the last one
    // set.
    mouseDelta_ = mouseDelta_ + d;
}

// ---------------------------------------------------------------- game controller

void Input::setPadAxis(int axis, float v) {
    if (axis < 0 || axis >= kPadAxes || !std::isfinite(v)) {
        Log::error("input: ignored pad axis " + std::to_string(axis) + " value " + std::to_string(v));
        return;
    }
    // Kept unclamped across frames until the next report. stick and trigger limit the range when
    // they read it; padAxis returns it raw.
    pad_[axis] = v;
}

void Input::setPadButton(PadButton b, bool down) {
    if (b >= PadButton::Count) return;
    padButtons_[static_cast<size_t>(b)] = down;
}

void Input::resetPad() {
    pad_.fill(0);
    padButtons_.fill(false);
}

// ---------------------------------------------------------------- touches

Touch* Input::liveTouch(int fingerId) {
    // A finished touch stays listed until frameEnd and may share its finger id with a newer one,
    // so finished phases are skipped. A finger has at most one live touch.
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

const Touch* Input::findTouch(int fingerId) const { return const_cast<Input*>(this)->liveTouch(fingerId); }

void Input::touchBegin(int fingerId, Vec2 pos) {
    if (Touch* t = liveTouch(fingerId)) {
        // The end of the previous touch of this finger was lost: start over.
        std::erase(endNextFrame_, fingerId);
        *t = {fingerId, pos, {}, TouchPhase::Began};
        return;
    }
    if (touches_.size() >= kMaxTouches) return;  // more fingers than a screen reports
    touches_.push_back({fingerId, pos, {}, TouchPhase::Began});
}

void Input::touchMove(int fingerId, Vec2 pos) {
    Touch* t = liveTouch(fingerId);
    if (!t) return;
    t->deltaPosition = t->deltaPosition + (pos - t->position);
    t->position = pos;
    // Began is left alone, so a finger that moves in its first frame is still reported as new.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
}

void Input::touchEnd(int fingerId, Vec2 pos) {
    Touch* t = liveTouch(fingerId);
    if (!t) return;
    t->deltaPosition = t->deltaPosition + (pos - t->position);
    t->position = pos;
    if (t->phase == TouchPhase::Began) {
        // Let this frame see the touch begin; it ends in the next one.
        if (std::find(endNextFrame_.begin(), endNextFrame_.end(), fingerId) == endNextFrame_.end())
            endNextFrame_.push_back(fingerId);
        return;
    }
    t->phase = TouchPhase::Ended;
}

void Input::touchCancel(int fingerId) {
    // A leftover id would make frameEnd end a newer touch of the same finger. Unlike touchEnd, a
    // cancel takes effect at once, even on a touch still in Began.
    std::erase(endNextFrame_, fingerId);
    if (Touch* t = liveTouch(fingerId)) t->phase = TouchPhase::Canceled;
}

// ---------------------------------------------------------------- frame

void Input::frameEnd(World&) {
    keyDown_.fill(false);
    keyUp_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    mouseDelta_ = {};
    text_.clear();
    dropped_.clear();
    // The order of these steps matters. Touches that have already shown their end are removed, the
    // survivors become Stationary, and only then are delayed ends applied. Applied sooner, an end
    // would be erased unseen or overwritten with Stationary.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (int id : endNextFrame_)
        if (Touch* t = liveTouch(id)) t->phase = TouchPhase::Ended;
    endNextFrame_.clear();
}

// ---------------------------------------------------------------- key names

Key Input::keyFromName(std::string_view name) {
    // One-character names are settled here and never reach the table. "c" becomes 'C' at position
    // 2, so the result is Key::A + 2 = Key::C; "7" gives None.
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const size_t pos = kLetters.find(c);
        if (pos != std::string_view::npos) return static_cast<Key>(static_cast<size_t>(Key::A) + pos);
        return name == " " ? Key::Space : Key::None;
    }
    for (const KeyNameEntry& e : kNamedKeys)
        if (sameKeyName(e.name, name)) return e.key;
    return Key::None;
}

std::string_view Input::keyName(Key k) {
    if (k >= Key::A && k <= Key::Z) return kLetters.substr(static_cast<size_t>(k) - static_cast<size_t>(Key::A), 1);
    for (const KeyNameEntry& e : kNamedKeys)
        if (e.key == k) return e.name;
    return "None";
}

PadButton Input::padButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
        if (sameKeyName(kPadButtonNames[i], name)) return static_cast<PadButton>(i);
    return PadButton::Count;
}

int Input::padAxisFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadAxisNames); ++i)
        if (sameKeyName(kPadAxisNames[i], name)) return static_cast<int>(i);
    return -1;
}

}  // namespace eng
