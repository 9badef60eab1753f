// The root of a user-interface tree: a screen-space canvas scaled from a
// reference resolution. Every widget is an ordinary scene object below the
// Canvas object; deactivating an object hides it and its children.
//
// Scaling ("scale with screen size"): scale = 2^lerp(log2(w / refW),
// log2(h / refH), matchWidthOrHeight), so match 0 follows the width, 1 the
// height and 0.5 sits between. One canvas unit is `scale` window pixels.
// Canvas units have their origin at the bottom-left with y up; the UI system
// flips to window pixels (origin top-left, y down) when it draws.
//
// A Canvas on an object that also carries a WorldAnchor is a floating canvas
// (name boxes over the trucks): its rect is its RectTransform's sizeDelta and
// its pivot sits at the projected world point.
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class World;
class GameObject;

class Canvas : public ComponentT<Canvas> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kCanvas;
    using KindOwner = Canvas;
    Canvas() { addKindBits(kKindBit); }
    Vec2 referenceResolution{1280, 720};  // canvas units, the layout's design size, default 1280x720
    float matchWidthOrHeight = 0.5f;      // 0 = follow width .. 1 = follow height, default 0.5
    int sortOrder = 0;                    // canvases draw in ascending order (later on top), default 0
    bool modal = false;                   // while shown, pointers and hotkeys reach only this canvas and those drawn above it, default off

    // Window pixels per canvas unit for a window of `viewport` pixels.
    float scaleFactor(Vec2 viewport) const;
    // The canvas size in canvas units for that window.
    Vec2 canvasSize(Vec2 viewport) const;

    // A new root object named `name` with a Canvas and a RectTransform.
    static Canvas& create(World& world, std::string name, int sortOrder = 0);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
