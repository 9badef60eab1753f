// Keyboard and game-controller focus of the UI system (see UiSystem.h).
#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

constexpr float kStickThreshold = 0.6f;  // stick travel that counts as a push
// navigate() uses this index order for its key list, the first four pad buttons and the stick
// direction, so they must change together.
const Vec2 kDirs[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // up, down, left, right in window pixels

Vec2 centreOf(const Selectable& s) {
    const RectTransform* rt = s.gameObject().getComponent<RectTransform>();
    return rt ? rt->screenCenter() : Vec2{};
}

// Reading order: rows from the top (within a few pixels), then left to right.
bool readsBefore(const Selectable* a, const Selectable* b) {
    // Centres at y 100 and 106 share a row, so x decides; at y 100 and 109 the upper one comes
    // first.
    Vec2 pa = centreOf(*a), pb = centreOf(*b);
    if (std::fabs(pa.y - pb.y) > 8) return pa.y < pb.y;
    return pa.x < pb.x;
}

}  // namespace

// Relies on hits_ from the latest layout pass: after a removal has cleared it, hitTest() finds
// nothing and no widget counts as navigable until the next pass.
bool UiSystem::navigableNow(Selectable* s) const {
    if (!s || !s->navigable || !s->acceptsInput()) return false;
    const RectTransform* rt = s->gameObject().getComponent<RectTransform>();
    if (!rt || !rt->laidOut()) return false;
    // Nothing shrunk out of sight (a button before its intro animation).
    Vec2 c[4];
    rt->screenCorners(c);
    if (std::hypot(c[1].x - c[0].x, c[1].y - c[0].y) < 2 || std::hypot(c[3].x - c[0].x, c[3].y - c[0].y) < 2)
        return false;
    // Only what a tap would reach: nothing under a popup's backdrop.
    return hitTest(rt->screenCenter()) == s;
}

// The result refers to navScratch_, which the next call refills, so don't hold it across another
// navStep() or navTab().
const std::vector<Selectable*>& UiSystem::navigationCandidates() {
    navScratch_.clear();
    for (Selectable* s : selectables_)
        if (navigableNow(s)) navScratch_.push_back(s);
    std::stable_sort(navScratch_.begin(), navScratch_.end(), readsBefore);
    return navScratch_;
}

void UiSystem::setNavigationFocus(Selectable* s, bool showRing) {
    navFocus_ = s;
    ringShown_ = showRing && s;
}

Selectable* UiSystem::navStep(Vec2 dir) {
    const auto& all = navigationCandidates();
    if (!navFocus_) return all.empty() ? nullptr : all.front();
    Vec2 from = centreOf(*navFocus_);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : all) {
        if (s == navFocus_) continue;
        Vec2 d = centreOf(*s) - from;
        float along = d.x * dir.x + d.y * dir.y;
        // A widget must lie more than one pixel ahead to count; with none there, the focus stays
        // where it is.
        if (along <= 1) continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Going right, a widget 100 pixels straight ahead scores 100, while one 60 ahead and 40
        // aside scores 60 + 2.5 * 40 = 160 and loses.
        float score = along + 2.5f * across;  // favour widgets straight ahead
        if (!best || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    return best ? best : navFocus_;
}

Selectable* UiSystem::navTab(int step) {
    const auto& all = navigationCandidates();
    if (all.empty()) return nullptr;
    auto it = std::find(all.begin(), all.end(), navFocus_);
    // A missing or lost focus enters the list at the end that the step comes from.
    if (it == all.end()) return step > 0 ? all.front() : all.back();
    long n = static_cast<long>(all.size());
    // Adding n keeps a step back from the first widget positive: with three widgets, (0 - 1 + 3) %
    // 3 = 2, the last one.
    long i = ((it - all.begin()) + step + n) % n;
    return all[static_cast<size_t>(i)];
}

// Just records the wish, replacing an earlier one; navigate() carries it out through
// resolveFocusRequest() once a widget can take it.
void UiSystem::takeFocus(GameObject& scope, Selectable* preferred) {
    focusScope_ = &scope;
    focusPreferred_ = preferred;
}

bool UiSystem::insideScope(const Selectable& s) const {
    for (const GameObject* o = &s.gameObject(); o; o = o->parentObject())
        if (o == focusScope_) return true;
    return false;
}

void UiSystem::resolveFocusRequest() {
    if (!focusScope_) return;
    // A scope hidden before the focus arrived drops its request, so it can't grab the focus when
    // shown again later.
    if (!focusScope_->activeInHierarchy()) {
        focusScope_ = nullptr;
        return;
    }
    Selectable* to = nullptr;
    // A preferred widget that refuses input or lies outside the scope is passed over for the first
    // candidate in reading order.
    if (focusPreferred_ && focusPreferred_->acceptsInput() && insideScope(*focusPreferred_)) {
        if (!navigableNow(focusPreferred_)) return;  // shown but not yet in (an intro): wait for it
        to = focusPreferred_;
    }
    if (!to)
        for (Selectable* s : navigationCandidates())
            if (insideScope(*s)) {
                to = s;
                break;
            }
    if (!to) return;  // nothing inside can take it yet
    // The held submit key began on another widget, so that press ends without a click before the
    // focus moves.
    if (submitting_ && submitting_ != to) {
        submitting_->submitUp(false);
        submitting_ = nullptr;
    }
    setNavigationFocus(to, true);
    // Cleared on success or when the scope is inactive; the early returns above keep the request
    // for the next frame.
    focusScope_ = nullptr;
}

void UiSystem::navCancel() {
    // Runs from the top-most hit down and returns after one button, so its action may clear hits_
    // without upsetting the loop.
    for (size_t i = hits_.size(); i-- > 0;) {
        if (modal_ && hits_[i].canvas < modalIndex_) return;  // covered by a modal canvas
        auto* b = componentAs<Button>(hits_[i].owner);
        if (!b || !b->cancelButton || !b->acceptsInput()) continue;
        if (hitTest(hits_[i].rect->screenCenter()) != b) continue;  // under a popup's backdrop
        b->submitDown();
        b->submitUp(true);
        return;
    }
}

void UiSystem::navigate(const Input& input) {
    if (focused_) return;  // typing into a field
    const bool pad[6] = {input.padButton(PadButton::DPadUp),   input.padButton(PadButton::DPadDown),
                         input.padButton(PadButton::DPadLeft), input.padButton(PadButton::DPadRight),
                         input.padButton(PadButton::A),        input.padButton(PadButton::B)};
    bool padDown[6];
    for (int i = 0; i < 6; ++i) {
        // Edges are recorded before the modal return below, so a button held while the modal
        // canvas closes doesn't count as a fresh press.
        padDown[i] = pad[i] && !padWas_[static_cast<size_t>(i)];
        padWas_[static_cast<size_t>(i)] = pad[i];
    }
    // The stick counts once per push, in its main direction.
    float sx = input.padAxis(PadAxis::LeftX), sy = input.padAxis(PadAxis::LeftY);
    int stick = -1;
    // The larger axis wins and a tie goes to the vertical: (0.7, 0.3) gives 3, right. Positive
    // stick y means up, unlike window pixels.
    if (std::max(std::fabs(sx), std::fabs(sy)) >= kStickThreshold)
        stick = std::fabs(sx) > std::fabs(sy) ? (sx > 0 ? 3 : 2) : (sy > 0 ? 0 : 1);
    // Holding the stick doesn't repeat, but swinging it from right to up counts as a new push
    // without passing through the centre.
    bool stickPush = stick >= 0 && stick != stickDir_;
    stickDir_ = stick;
    if (modal_ && (!navFocus_ || belowModal(navFocus_->gameObject()))) {
        // A full-screen ad: the focus waits beneath it, where it was; only
        // the back gesture reaches the ad's own close button.
        if (input.getKeyDown(Key::Escape) || padDown[5]) navCancel();
        return;
    }

    resolveFocusRequest();
    if (navFocus_ && !navigableNow(navFocus_)) navFocus_ = nullptr;
    // With no focus, navTab(1) yields the first widget in reading order, so a visible ring moves
    // on when its widget goes away.
    if (ringShown_ && !navFocus_) navFocus_ = navTab(1);

    int dir = -1;
    const Key keys[4] = {Key::Up, Key::Down, Key::Left, Key::Right};
    for (int i = 0; i < 4; ++i)
        if (input.getKeyDown(keys[i]) || padDown[i]) dir = i;
    if (stickPush) dir = stick;
    Selectable* next = navFocus_;
    bool moved = false;
    if (dir >= 0) {
        // After a pointer press the ring is hidden but the focus remains; the first direction key
        // then just shows the ring there instead of moving.
        next = ringShown_ || !navFocus_ ? navStep(kDirs[dir]) : navFocus_;
        moved = true;
    } else if (input.getKeyDown(Key::Tab)) {
        bool back = input.getKey(Key::LeftShift) || input.getKey(Key::RightShift);
        next = ringShown_ || !navFocus_ ? navTab(back ? -1 : 1) : navFocus_;
        moved = true;
    }
    if (moved) {
        if (submitting_ && next != submitting_) {
            submitting_->submitUp(false);
            submitting_ = nullptr;
        }
        setNavigationFocus(next);
    }

    bool submitHeld = input.getKey(Key::Return) || input.getKey(Key::Space) || pad[4];
    bool submitPress = input.getKeyDown(Key::Return) || input.getKeyDown(Key::Space) || padDown[4];
    if (submitPress && navFocus_ && !submitting_) {
        ringShown_ = true;
        // A text field starts editing at once and has no submit press to release later.
        if (auto* field = componentAs<InputField>(navFocus_)) {
            setFocus(field);
        } else {
            submitting_ = navFocus_;
            submitting_->submitDown();
        }
    }
    // Checked in the same call as the press, so a key tapped within one frame still goes down and
    // up.
    if (submitting_ && (!submitHeld || input.getKeyUp(Key::Return) || input.getKeyUp(Key::Space))) {
        Selectable* s = submitting_;
        // Cleared before submitUp() so that whatever its action does finds no press pending; the
        // click counts only if the widget still has the focus.
        submitting_ = nullptr;
        s->submitUp(s == navFocus_ && s->acceptsInput());
    }
    if (input.getKeyDown(Key::Escape) || padDown[5]) navCancel();
}

void UiSystem::emitFocusRing(UiDrawList& list) {
    if (!ringShown_ || !navFocus_ || !navFocus_->isActiveAndEnabled()) return;
    if (modal_ && belowModal(navFocus_->gameObject())) return;  // under a full-screen ad
    const RectTransform* rt = navFocus_->gameObject().getComponent<RectTransform>();
    if (!rt || !rt->laidOut()) return;
    // Thickness in the widget's own units, from its scale on screen.
    Vec2 c[4];
    rt->screenCorners(c);
    float widthPx = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    // Canvas units per screen pixel: a rect 100 units wide shown 200 pixels wide gives 0.5. A zero
    // width falls back to 1.
    float units = rt->rect().width > 0 && widthPx > 0 ? rt->rect().width / widthPx : 1;
    float t = focusRingWidth * units, gap = 3 * units;
    const UiRect& r = rt->rect();
    // With focusRingWidth 4 and units 0.5, t is 2 and gap 1.5, so the ring's left side runs from
    // 3.5 to 1.5 units outside the rect.
    Vec2 lo{r.x - gap - t, r.y - gap - t}, hi{r.x + r.width + gap + t, r.y + r.height + gap + t};
    Vec2 ilo{lo.x + t, lo.y + t}, ihi{hi.x - t, hi.y - t};
    // A soft pulse so the ring catches the eye.
    float pulse = 0.85f + 0.15f * std::sin(static_cast<float>(unscaledTime_) * 6.0f);
    Color col{focusRingColor.r, focusRingColor.g, focusRingColor.b, focusRingColor.a * pulse};
    Vec2 uv{0, 0};
    // Top and bottom take the full width and the sides fit between them, so no corner is blended
    // twice with the translucent colour.
    Graphic::pushRect(list, *rt, {lo.x, ihi.y}, {hi.x, hi.y}, uv, uv, col, nullptr);   // top
    Graphic::pushRect(list, *rt, {lo.x, lo.y}, {hi.x, ilo.y}, uv, uv, col, nullptr);   // bottom
    Graphic::pushRect(list, *rt, {lo.x, ilo.y}, {ilo.x, ihi.y}, uv, uv, col, nullptr); // left
    Graphic::pushRect(list, *rt, {ihi.x, ilo.y}, {hi.x, ihi.y}, uv, uv, col, nullptr); // right
}

}  // namespace eng
