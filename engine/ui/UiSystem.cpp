/*
 * Lays out the canvases in sort order, emits their widgets into a draw list and routes pointer,
 * key and hotkey input to them. A pass walks the object trees and refills hits_ from bottom to
 * top; hitTest() reads it backwards for pointers, hotkeys and focus keys alike, so input needs a
 * pass before it. frameBegin() lays out without drawing and then hands out input, while
 * afterUpdate() lays out again with drawing and then runs navigate(). A press lives in a capture
 * slot until release or cancel and may pass from its widget to a drag receiver. Registered widgets
 * are held as plain pointers, so removal has to clear whatever state refers to them.
 */
#include "engine/ui/UiSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragReceiver.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldAnchor.h"

namespace eng {

// ---- registration ----

void UiSystem::addCanvas(Canvas& c) {
    // Registering twice is harmless, which adoptExisting() relies on when a canvas has already
    // added itself.
    for (Canvas* e : canvases_)
        if (e == &c) return;
    canvases_.push_back(&c);
}

void UiSystem::removeCanvas(Canvas& c) {
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i] == &c) {
            canvases_.erase(canvases_.begin() + long(i));
            break;
        }
    if (modal_ == &c) modal_ = nullptr;
    hits_.clear();  // may point into the canvas's widgets
}

void UiSystem::addSelectable(Selectable& s) {
    for (Selectable* e : selectables_)
        if (e == &s) return;
    selectables_.push_back(&s);
}

void UiSystem::removeSelectable(Selectable& s) {
    for (size_t i = 0; i < selectables_.size(); ++i)
        if (selectables_[i] == &s) {
            selectables_.erase(selectables_.begin() + long(i));
            break;
        }
    for (Capture& cap : captures_) {
        if (!cap.active || cap.target != &s) continue;
        cap.target = nullptr;
        // The capture stays active with a null target, so later moves and the release still reach
        // the drag receiver.
        if (cap.drag) continue;  // the receiver keeps the press
        // Released before pointerCancel() runs, so a callback that looks up this pointer no longer
        // finds the press.
        cap.active = false;
        s.pointerCancel(cap.pointerId);
    }
    if (focused_ == static_cast<Component*>(&s)) focused_ = nullptr;
    if (navFocus_ == &s) navFocus_ = nullptr;
    if (submitting_ == &s) submitting_ = nullptr;
    hits_.clear();  // refilled at the next layout pass
}

void UiSystem::setFocus(InputField* field) {
    if (focused_ == field) return;
    InputField* old = focused_;
    // Set before the callbacks, so a nested setFocus() from deactivate() or activate() sees the
    // new state and returns early for the same field.
    focused_ = field;
    if (old && old->isFocused()) old->deactivate();
    if (field && !field->isFocused()) field->activate();
}

// Still returns the pressed widget after a drag receiver has taken the press over, or null if that
// widget was removed meanwhile.
Selectable* UiSystem::pressedBy(int pointerId) const {
    for (const Capture& cap : captures_)
        if (cap.active && cap.pointerId == pointerId) return cap.target;
    return nullptr;
}

// ---- layout and collection ----

void UiSystem::refreshViewport(World& world) {
    unscaledTime_ = world.time().unscaledTime;
    // Systems are never taken out of a World: once found, the renderer stays.
    if (!renderer_) renderer_ = world.findSystem<Renderer>();
    drawList_ = renderer_ ? &renderer_->uiDrawList() : nullptr;
    Vec2 v = renderer_ ? renderer_->viewportSize() : kHeadlessViewport;
    // Written as a negated test so that a NaN size also falls back to the headless viewport.
    if (!(v.x >= 1 && v.y >= 1)) {
        if (!badViewportLogged_) Log::error("UI: renderer viewport is empty, laying out for 1280x720");
        badViewportLogged_ = true;
        v = kHeadlessViewport;
    }
    viewport_ = v;
}

void UiSystem::sortCanvases() {
    // Insertion sort every pass (sort orders may change): stable, few canvases, no allocation.
    for (size_t i = 1; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        size_t j = i;
        // Strictly greater keeps equal orders as they were: canvases with orders 5, 0, 0 end up as
        // second, third, first.
        while (j > 0 && canvases_[j - 1]->sortOrder > c->sortOrder) {
            canvases_[j] = canvases_[j - 1];
            --j;
        }
        canvases_[j] = c;
    }
}

// The anchor is told the outcome either way; false, also without a renderer, makes visit() hide
// the whole subtree.
bool UiSystem::project(WorldAnchor& wa, Vec2& out) const {
    Vec2 p;
    if (!renderer_ || !renderer_->worldToScreen(wa.worldPoint(), p)) {
        wa.setProjection(false, {});
        return false;
    }
    wa.setProjection(true, p);
    out = p;
    return true;
}

void UiSystem::hideSubtree(GameObject& obj) {
    // The branch is not visited in this pass, so flags from an earlier one would still say laid
    // out and let navigableNow() go on to the later checks.
    if (auto* rt = obj.getComponent<RectTransform>()) rt->setLaidOut(false);
    for (Transform* c : obj.transform().children()) hideSubtree(c->gameObject());
}

void UiSystem::visitChildren(GameObject& parent, const UiRect& rect, const UiRect& canvasRect,
                             const UiAffine& toScreen, UiDrawList* list) {
    const auto& kids = parent.transform().children();
    for (size_t i = 0; i < kids.size(); ++i) visit(kids[i]->gameObject(), rect, canvasRect, toScreen, list);
}

void UiSystem::collectComponents(GameObject& obj, const RectTransform& rt, UiDrawList* list) {
    // Component order is both draw order and hit order, so a later component lies above an earlier
    // one for the eye and the pointer.
    for (const auto& comp : obj.components()) {
        Component* c = comp.get();
        if (!c->enabled()) continue;
        if (auto* g = componentAs<Graphic>(c)) {
            if (list) g->emit(*list, rt, pixelsPerUnit_);
            // Hits are gathered without a draw list too, because frameBegin() needs them for its
            // pointers. A graphic that is no raycast target is drawn but lets the pointer through.
            if (g->raycastTarget) hits_.push_back({g, &rt, visiting_});
        } else if (auto* s = componentAs<Selectable>(c)) {
            hits_.push_back({s, &rt, visiting_});
        }
    }
}

void UiSystem::visit(GameObject& obj, const UiRect& parentRect, const UiRect& parentCanvasRect,
                     const UiAffine& parentToScreen, UiDrawList* list) {
    if (!obj.activeInHierarchy()) return;
    // Runs before the children are visited, so the parts the slider moves are laid out at their
    // new place in this same pass.
    if (auto* slider = obj.getComponent<Slider>(); slider && slider->enabled()) slider->applyVisuals();
    RectTransform* rt = obj.getComponent<RectTransform>();
    auto* wa = obj.getComponent<WorldAnchor>();
    if (wa && wa->enabled()) {
        Vec2 at;
        if (!rt || !project(*wa, at)) {
            hideSubtree(obj);
            return;
        }
        // The offset is scaled but not shifted, hence the zero translation: at scale 2 an offset
        // of (10, 5) becomes (20, -10) window pixels.
        rt->layoutAt(at + UiAffine{rootToScreen_.a, rootToScreen_.b, rootToScreen_.c, rootToScreen_.d, 0, 0}.apply(
                              wa->screenOffset),
                     rootToScreen_);
    } else if (rt) {
        rt->layout(parentRect, parentCanvasRect, parentToScreen);
    } else {
        // A plain object inside the UI passes its parent's rect on.
        visitChildren(obj, parentRect, parentCanvasRect, parentToScreen, list);
        return;
    }
    // The object goes first and its children after it, which puts the children on top in both
    // drawing and hit testing.
    collectComponents(obj, *rt, list);
    visitChildren(obj, rt->rect(), rt->canvasRect(), rt->toScreen(), list);
    // Emitted after the children so that the caret isn't covered by the field's own parts.
    if (list && focused_ && &focused_->gameObject() == &obj) focused_->emitCaret(*list, unscaledTime_);
}

void UiSystem::visitCanvas(Canvas& c, UiDrawList* list) {
    GameObject& obj = c.gameObject();
    if (!obj.activeInHierarchy()) return;
    // A canvas inside another canvas is drawn as part of the outer one.
    for (GameObject* p = obj.parentObject(); p; p = p->parentObject())
        if (auto* outer = p->getComponent<Canvas>(); outer && outer->enabled()) return;
    float s = c.scaleFactor(viewport_);
    Vec2 size = c.canvasSize(viewport_);
    pixelsPerUnit_ = s;
    // Turns canvas units with y up into window pixels with y down: at scale 2 and height 720, (10,
    // 20) becomes (20, 680).
    rootToScreen_ = {s, 0, 0, -s, 0, viewport_.y};
    UiRect root{0, 0, size.x, size.y};
    auto* wa = obj.getComponent<WorldAnchor>();
    if (wa && wa->enabled()) {
        // A floating canvas: the anchor places it like any anchored widget.
        visit(obj, root, root, rootToScreen_, list);
        return;
    }
    RectTransform* rt = obj.getComponent<RectTransform>();
    if (rt) {
        rt->layoutRoot(root, rootToScreen_);
        collectComponents(obj, *rt, list);
    }
    // Children get the full canvas rect here, whether or not the canvas object has a RectTransform
    // of its own.
    visitChildren(obj, root, root, rootToScreen_, list);
}

// Widgets that woke before the system was added never registered: pick them up once.
void UiSystem::adoptExisting(World& world) {
    if (adopted_) return;
    // Set before the scan, which runs once; widgets that wake later have to register themselves.
    adopted_ = true;
    for (const auto& o : world.objects()) {
        if (o->isTemplate() || o->isDestroyed()) continue;
        for (const auto& comp : o->components()) {
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* c = componentAs<Canvas>(comp.get())) addCanvas(*c);
            if (auto* s = componentAs<Selectable>(comp.get())) addSelectable(*s);
        }
    }
}

void UiSystem::pass(World& world, UiDrawList* list) {
    adoptExisting(world);
    refreshViewport(world);
    // Must come before the visits: hits_ and modalIndex_ store positions in canvases_, and
    // comparing them only makes sense in sorted order.
    sortCanvases();
    hits_.clear();
    modal_ = nullptr;
    for (size_t i = 0; i < canvases_.size(); ++i) {
        visiting_ = i;
        Canvas& c = *canvases_[i];
        if (c.modal && c.isActiveAndEnabled()) {
            // A later modal canvas replaces an earlier one, so the top-most modal decides what is
            // covered.
            modal_ = &c;
            modalIndex_ = i;
        }
        visitCanvas(c, list);
    }
    // Comes last so that the ring lies over the widgets of every canvas.
    if (list) emitFocusRing(*list);
}

bool UiSystem::belowModal(const GameObject& obj) const {
    if (!modal_) return false;
    const Canvas* root = nullptr;
    for (const GameObject* o = &obj; o; o = o->parentObject())
        if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) root = c;
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i] == root) return i < modalIndex_;
    return true;  // on no shown canvas
}

void UiSystem::layoutNow(World& world) { pass(world, nullptr); }

void UiSystem::drawNow(World& world) {
    // Needed ahead of pass() to know which list to clear; without a renderer the system's own list
    // takes the quads.
    refreshViewport(world);
    UiDrawList& list = drawList_ ? *drawList_ : ownList_;
    list.clear();
    pass(world, &list);
}

// ---- pointers ----

Selectable* UiSystem::handlerFor(Component& hit, bool& disabledWidget) const {
    disabledWidget = false;
    for (GameObject* o = &hit.gameObject(); o; o = o->parentObject()) {
        for (const auto& comp : o->components()) {
            auto* s = componentAs<Selectable>(comp.get());
            if (!s || !s->isActiveAndEnabled()) continue;
            if (s->interactable) return s;
            // The climb goes on, so an interactable parent can still take the press; the flag
            // matters when none is found.
            disabledWidget = true;
        }
        // Widgets above the nearest canvas don't take presses for what lies inside it.
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

// The top-most hit decides: its nearest interactable widget gets the press.
// Parts of a non-interactable widget let the pointer through to what lies
// beneath; any other raycast target (a popup's backdrop) blocks it.
Selectable* UiSystem::hitTest(Vec2 p) const {
    for (size_t i = hits_.size(); i-- > 0;) {
        const HitEntry& h = hits_[i];
        // Entries are stored in canvas order, so the first one below the modal means that the rest
        // are below it too.
        if (modal_ && h.canvas < modalIndex_) return nullptr;  // the modal canvas covers the rest
        // The owner may have been switched off since the pass that stored it.
        if (!h.owner->isActiveAndEnabled() || !h.rect->containsScreenPoint(p)) continue;
        bool disabled = false;
        if (Selectable* s = handlerFor(*h.owner, disabled)) return s;
        if (!disabled) return nullptr;
    }
    return nullptr;
}

UiSystem::Capture* UiSystem::capture(int id) {
    for (Capture& cap : captures_)
        if (cap.active && cap.pointerId == id) return &cap;
    return nullptr;
}

void UiSystem::pointerDown(int id, Vec2 p) {
    if (capture(id)) pointerUp(id, p, true);  // its release was missed
    Selectable* target = hitTest(p);
    // Pressing anything but the field being edited, empty space included, ends the typing.
    if (focused_ && target != static_cast<Selectable*>(focused_)) setFocus(nullptr);
    ringShown_ = false;
    if (!target) return;
    // The focus follows the pointer with its ring hidden, so the next arrow key starts from the
    // widget last pressed.
    if (target->navigable) navFocus_ = target;
    Capture* slot = nullptr;
    for (Capture& cap : captures_)
        if (!cap.active) {
            slot = &cap;
            break;
        }
    if (!slot) {
        Log::error("UI: more than 16 pointers held at once, ignoring one");
        return;
    }
    *slot = {id, target, true, p, nullptr};
    // Called after the slot is filled, so a widget removed by its own handler is found and
    // released by removeSelectable().
    target->pointerDown(id, p);
}

void UiSystem::pointerMove(int id, Vec2 p) {
    Capture* cap = capture(id);
    if (!cap) return;
    // Measured from where the press began, not from the previous move.
    Vec2 offset = p - cap->start;
    if (cap->drag) {
        if (cap->drag->isActiveAndEnabled()) cap->drag->dragMove(id, offset);
        return;
    }
    cap->target->pointerDrag(id, p);
    // A press that travels far enough goes to the nearest drag receiver above its widget.
    for (GameObject* o = &cap->target->gameObject(); o; o = o->parentObject()) {
        auto* r = o->getComponent<DragReceiver>();
        if (!r || !r->isActiveAndEnabled()) continue;
        // The nearest active receiver decides alone: below its threshold, receivers further up
        // aren't asked.
        if (std::hypot(offset.x, offset.y) <= r->dragThreshold) return;
        Selectable* target = cap->target;
        // Set before pointerCancel(), so if that callback removes the widget, removeSelectable()
        // leaves the press with the receiver.
        cap->drag = r;
        target->pointerCancel(id);
        r->dragBegin(id, cap->start);
        // Passes on the whole travel so far: with a threshold of 10 and a move of 12, the receiver
        // starts at 12 and loses nothing.
        r->dragMove(id, offset);
        return;
    }
}

void UiSystem::pointerUp(int id, Vec2 p, bool canceled) {
    Capture* cap = capture(id);
    if (!cap) return;
    if (DragReceiver* r = cap->drag) {
        // The slot is freed before dragEnd(), but its start point is left alone since the final
        // offset still needs it.
        cap->active = false;
        cap->drag = nullptr;
        cap->target = nullptr;
        if (r->isActiveAndEnabled()) r->dragEnd(id, p - cap->start);
        return;
    }
    Selectable* target = cap->target;
    cap->active = false;
    cap->target = nullptr;
    // A release counts as over the widget when a press at that point would reach it again, so a
    // popup opened in between prevents it. A cancelled one doesn't count.
    bool over = !canceled && hitTest(p) == target;
    target->pointerUp(id, p, over);
}

void UiSystem::routePointers(const Input& input) {
    const auto& touches = input.touches();
    // The window also reports the first finger as the mouse; while fingers
    // are down the mouse is that echo and is left out, or every tap would
    // press and click twice.
    Vec2 mouse = input.mousePosition();
    bool mouseHeld = input.getMouseButton(0) && touches.empty();
    if (input.getMouseButtonDown(0) && touches.empty()) pointerDown(kMousePointer, mouse);
    else if (mouseHeld) pointerMove(kMousePointer, mouse);
    // Also ends a press whose release event was not seen, and one that went down and up within a
    // single frame.
    if (capture(kMousePointer) && (input.getMouseButtonUp(0) || !input.getMouseButton(0)))
        pointerUp(kMousePointer, mouse, false);
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        switch (t.phase) {
        case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: pointerMove(t.fingerId, t.position); break;
        case TouchPhase::Ended: pointerUp(t.fingerId, t.position, false); break;
        case TouchPhase::Canceled: pointerUp(t.fingerId, t.position, true); break;
        }
    }
}

// ---- frame hooks ----

void UiSystem::frameBegin(World& world) {
    // Refreshes the layout first so that pointers are tested against where the widgets are now.
    pass(world, nullptr);
    framesAtBegin_ = renderer_ ? renderer_->stats().frames : 0;
    const Input* input = world.findSystem<Input>();
    if (!input) return;
    routePointers(*input);
    // Goes by index because a widget's input handler may add or remove selectables, which would
    // invalidate iterators.
    for (size_t i = 0; i < selectables_.size(); ++i) {
        Selectable* s = selectables_[i];
        if (modal_ && belowModal(s->gameObject())) continue;
        bool blocked = focused_ && static_cast<Selectable*>(focused_) != s;
        // The hit test is made just for widgets with hotkeys, sparing the others its cost.
        if (!blocked && s->hasHotkeys()) {
            const RectTransform* rt = s->gameObject().getComponent<RectTransform>();
            blocked = rt && rt->laidOut() && hitTest(rt->screenCenter()) != s;  // under a popup
        }
        s->frameInput(*input, blocked);
    }
}

void UiSystem::afterUpdate(World& world) {
    drawNow(world);
    // Focus keys are read after the frame's hooks: a key fed at any point of
    // the frame (the window before it, a script driver during its start) is
    // seen exactly once, and the layout of this frame decides where it goes.
    if (const Input* input = world.findSystem<Input>()) navigate(*input);
    // The renderer drawing before us means the widgets show one frame late.
    if (renderer_ && renderer_->stats().frames > framesAtBegin_ && !lateOrderLogged_) {
        lateOrderLogged_ = true;
        Log::error("UI: the UI system was added after the renderer; widgets are drawn one frame late");
    }
}

void UiSystem::objectDestroyed(GameObject& obj) {
    // A capture whose receiver goes away is reset whole, or the next move would reach a destroyed
    // component.
    for (Capture& cap : captures_)
        if (cap.active && cap.drag && &cap.drag->gameObject() == &obj) cap = {};
    // Components leave in onDisable; this catches any that were never woken.
    for (size_t i = canvases_.size(); i-- > 0;)
        if (&canvases_[i]->gameObject() == &obj) {
            if (modal_ == canvases_[i]) modal_ = nullptr;
            canvases_.erase(canvases_.begin() + long(i));
        }
    // Counts down because removeSelectable() erases the entry; it also ends presses and drops
    // focus held by the widget.
    for (size_t i = selectables_.size(); i-- > 0;)
        if (&selectables_[i]->gameObject() == &obj) removeSelectable(*selectables_[i]);
    if (focused_ && &focused_->gameObject() == &obj) focused_ = nullptr;
    if (focusScope_ == &obj) focusScope_ = nullptr;
    // Kept while merely hidden (a screen toggles its buttons as it opens).
    if (focusPreferred_ && &focusPreferred_->gameObject() == &obj) focusPreferred_ = nullptr;
    hits_.clear();
}

// ---- lookup ----

GameObject* UiSystem::findByName(const World& world, std::string_view name) {
    for (const auto& o : world.objects())
        if (!o->isTemplate() && !o->isDestroyed() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* UiSystem::findByPath(const World& world, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Roots may share a name: when the rest of the path fails under one, the search goes on with
    // the next.
    for (const auto& o : world.objects()) {
        if (o->isTemplate() || o->isDestroyed() || o->parentObject() || o->name() != first) continue;
        GameObject* cur = o.get();
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // "Menu/Panel/Play" starts at the root Menu, then steps to Panel and Play; "Menu/" leaves
        // no rest and gives Menu itself.
        while (cur && !rest.empty()) {
            size_t s = rest.find('/');
            std::string_view seg = rest.substr(0, s);
            Transform* child = cur->transform().find(seg);
            cur = child ? &child->gameObject() : nullptr;
            rest = s == std::string_view::npos ? std::string_view{} : rest.substr(s + 1);
        }
        if (cur) return cur;
    }
    return nullptr;
}

GameObject* UiSystem::find(const World& world, std::string_view nameOrPath) {
    return nameOrPath.find('/') != std::string_view::npos ? findByPath(world, nameOrPath)
                                                          : findByName(world, nameOrPath);
}

// Points at the label's own string rather than a copy, so it must not outlive the Text; null when
// the object has none.
const std::string* UiSystem::labelText(const GameObject& obj) {
    auto* t = obj.getComponent<Text>();
    return t ? &t->text() : nullptr;
}

float UiSystem::imageFill(const GameObject& obj) {
    auto* img = obj.getComponent<Image>();
    // -1 reports that the object has no Image.
    return img ? img->shownFill() : -1.0f;
}

}  // namespace eng
