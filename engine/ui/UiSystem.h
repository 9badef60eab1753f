// The user-interface service. Per frame:
//  - frameBegin: lays out every canvas, then routes the mouse and every
//    touch to widgets (a press stays with its widget until release), the
//    hotkeys / pad axes to buttons and the typed keys to the focused field,
//    before any update hook (the pedals act in the same frame). Input keeps
//    a frame's events until its frameEnd, so the order against Input is free.
//  - afterUpdate: lays out again (game code moved things during update) and
//    fills the renderer's UI draw list: canvases by sortOrder, inside each
//    canvas hierarchy order (children after their parents). Add the
//    UiSystem BEFORE the Renderer, so the list is filled before it draws.
// Without a renderer the window is taken as 1280x720 (headless), so hit
// testing works in tests; the draw list is then kept by the system itself.
//
// Pointers: the top-most raycast target under a press decides (Graphics
// with raycastTarget, and Selectables' own rects, in draw order). Its
// nearest interactable Selectable (own object or an ancestor) takes the
// press; parts of a non-interactable widget let it through to what lies
// beneath; any other target (a popup's backdrop) swallows it. A press
// stays with its widget until that pointer is released, unless it travels
// far enough for a DragReceiver above the widget to take it over; a press anywhere
// but the focused InputField ends its edit. The mouse is ignored while
// fingers are down (the window echoes the first finger as the mouse).
//
// Keyboard and game-controller focus: Selectables marked `navigable` that a
// tap at their centre would reach (so a popup's backdrop keeps the focus in
// the popup) can hold the focus. Arrow keys, the d-pad and the left stick
// move it to the nearest such widget in that direction; Tab / Shift+Tab step
// through them in reading order (top to bottom, left to right, wrapping).
// The first move when nothing is focused focuses the first in reading order.
// Enter, Space and pad A press the focused widget (it clicks on release);
// Escape and pad B click the top-most shown Button marked `cancelButton`
// that a tap would reach (a popup's backdrop hides the screen's back button).
// A popup that is shown takes the focus, ring shown, through takeFocus
// (FocusOnShow): on its preferred widget, else the first inside it in
// reading order, as soon as one can be focused.
// The focused widget gets a ring drawn over everything once keys or the pad
// were used; a pointer press hides the ring (and moves the focus to what it
// pressed). While the ring shows and the focused widget goes away (a screen
// change), the focus moves to the first widget in reading order. Nothing of
// this runs while an InputField is being edited. Focus keys are handled in
// afterUpdate, so a key fed anywhere in a frame counts once.
//
// A shown modal canvas (Canvas::modal, a full-screen ad) takes all input:
// presses, hotkeys and typed keys reach only its widgets and those of the
// canvases drawn above it; the widgets beneath see nothing until it hides.
//
//   world.emplaceSystem<Input>();
//   world.emplaceSystem<UiSystem>();      // before the renderer
//   world.emplaceSystem<NullRenderer>();
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas;
class Selectable;
class InputField;
class Input;
class Renderer;
class Text;
class Image;
class WorldAnchor;
class DragReceiver;

class UiSystem : public System {
public:
    static constexpr Vec2 kHeadlessViewport{1280, 720};
    static constexpr int kMaxPointers = 16;

    Color focusRingColor{1, 1, 1, 1};             // colour of the focus ring, default white
    float focusRingWidth = 5;                     // window pixels, ring thickness, default 5

    // ---- registration (components call these from onEnable / onDisable) ----
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addSelectable(Selectable& s);
    void removeSelectable(Selectable& s);  // also ends its pointer presses and focus

    // ---- state ----
    Vec2 viewportSize() const { return viewport_; }
    InputField* focusedField() const { return focused_; }
    void setFocus(InputField* field);  // ends the previous field's edit
    // Keyboard / controller focus (null when none) and whether its ring shows.
    Selectable* navigationFocus() const { return navFocus_; }
    void setNavigationFocus(Selectable* s, bool showRing = true);
    bool focusRingShown() const { return ringShown_ && navFocus_; }
    // Moves the focus, ring shown, into `scope` (a popup being shown): to
    // `preferred` (waiting while it is shown but not yet focusable, as in
    // its intro), else, when it is hidden, to the first focusable widget
    // inside in reading order. The request waits until it can be met or
    // `scope` is hidden; a later request replaces it.
    void takeFocus(GameObject& scope, Selectable* preferred = nullptr);
    // The widgets that can take the focus now, in reading order.
    const std::vector<Selectable*>& navigationCandidates();
    // The widget the pointer's press went to (null when none).
    Selectable* pressedBy(int pointerId) const;
    // The Selectable that a press at this window point would go to (null = none / blocked).
    Selectable* hitTest(Vec2 windowPx) const;
    // Whether a shown modal canvas covers the widget on `obj` (it takes no input).
    bool coveredByModal(const GameObject& obj) const { return belowModal(obj); }
    // The draw list filled last (the renderer's, or the system's own when headless).
    const UiDrawList& drawList() const { return drawList_ ? *drawList_ : ownList_; }

    // Lays out every canvas now (the frame hooks do this themselves).
    void layoutNow(World& world);
    // Lays out and fills the draw list now.
    void drawNow(World& world);

    // ---- lookup for the game and the script driver ----
    // By path "Canvas/HUD/Accel": the first segment names a root object, each
    // next one a child; inactive objects are found too. Null when absent.
    static GameObject* findByPath(const World& world, std::string_view path);
    // The first object named `name` in creation order (inactive included).
    static GameObject* findByName(const World& world, std::string_view name);
    // A path with '/' goes to findByPath, a plain name to findByName.
    static GameObject* find(const World& world, std::string_view nameOrPath);
    // The label text on an object (null when it has no Text).
    static const std::string* labelText(const GameObject& obj);
    // The fill of an Image on an object (its shown fill; -1 when it has no Image).
    static float imageFill(const GameObject& obj);

    // ---- System ----
    void frameBegin(World& world) override;
    void afterUpdate(World& world) override;
    void objectDestroyed(GameObject& obj) override;

private:
    static constexpr int kMousePointer = -1;
    struct HitEntry {
        Component* owner;           // the Graphic or Selectable hit
        const RectTransform* rect;
        size_t canvas;              // index of its canvas in draw order
    };
    struct Capture {
        int pointerId = 0;
        Selectable* target = nullptr;
        bool active = false;
        Vec2 start;                     // where the press began (window pixels)
        DragReceiver* drag = nullptr;   // the receiver that took the press over, if any
    };

    void refreshViewport(World& world);
    void adoptExisting(World& world);
    void sortCanvases();
    // One layout pass over every canvas; with a list it also emits the quads.
    void pass(World& world, UiDrawList* list);
    void visitCanvas(Canvas& c, UiDrawList* list);
    void visit(GameObject& obj, const UiRect& parentRect, const UiRect& parentCanvasRect,
               const UiAffine& parentToScreen, UiDrawList* list);
    void visitChildren(GameObject& parent, const UiRect& rect, const UiRect& canvasRect, const UiAffine& toScreen,
                       UiDrawList* list);
    void collectComponents(GameObject& obj, const RectTransform& rt, UiDrawList* list);
    bool project(WorldAnchor& wa, Vec2& out) const;
    void hideSubtree(GameObject& obj);
    void routePointers(const Input& input);
    void pointerDown(int id, Vec2 p);
    void pointerMove(int id, Vec2 p);
    void pointerUp(int id, Vec2 p, bool canceled);
    Capture* capture(int id);
    Selectable* handlerFor(Component& hit, bool& disabledWidget) const;
    // Focus navigation (UiNavigation.cpp).
    void navigate(const Input& input);
    bool navigableNow(Selectable* s) const;
    Selectable* navStep(Vec2 dir);
    Selectable* navTab(int step);
    void navCancel();
    void resolveFocusRequest();
    bool insideScope(const Selectable& s) const;
    void emitFocusRing(UiDrawList& list);
    // Whether a widget on `obj` may take input while a modal canvas is shown.
    bool belowModal(const GameObject& obj) const;

    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<HitEntry> hits_;  // draw order of the last pass
    std::array<Capture, kMaxPointers> captures_{};
    InputField* focused_ = nullptr;
    Selectable* navFocus_ = nullptr;
    Selectable* submitting_ = nullptr;  // pressed with a submit key, waiting for its release
    GameObject* focusScope_ = nullptr;  // a shown popup waiting for the focus (takeFocus), null = none
    Selectable* focusPreferred_ = nullptr;  // the widget it asked for, may be null
    bool ringShown_ = false;
    int stickDir_ = -1;                 // direction the stick points (0..3), -1 = centred
    std::array<bool, 6> padWas_{};      // d-pad up, down, left, right, A, B last frame
    std::vector<Selectable*> navScratch_;
    Vec2 viewport_ = kHeadlessViewport;
    Renderer* renderer_ = nullptr;
    UiDrawList* drawList_ = nullptr;
    UiDrawList ownList_;
    UiAffine rootToScreen_;     // canvas units -> window pixels of the canvas being visited
    float pixelsPerUnit_ = 1;   // its scale
    double unscaledTime_ = 0;
    bool badViewportLogged_ = false;
    bool lateOrderLogged_ = false;
    bool adopted_ = false;
    size_t visiting_ = 0;             // draw-order index of the canvas being visited
    const Canvas* modal_ = nullptr;   // the top-most shown modal canvas of the last pass
    size_t modalIndex_ = 0;           // its draw-order index
    uint64_t framesAtBegin_ = 0;  // renderer frame count when this frame began
};

}  // namespace eng
