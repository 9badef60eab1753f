// A picture in a widget's rect, optionally filled in part (bars, gauges,
// the darkened truck picture that fills as videos are watched).
#pragma once

#include "engine/ui/UiKinds.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace eng {

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

// fillOrigin values: Horizontal 0 = left, 1 = right; Vertical 0 = bottom,
// 1 = top; Radial360 0 = bottom, 1 = right, 2 = top, 3 = left.
class Image : public ComponentT<Image, Graphic> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kImage;
    using KindOwner = Image;
    Image() { addKindBits(kKindBit); }
    TexturePtr sprite;                       // the picture; null draws plain colour, default null
    TexturePtr overrideSprite;               // drawn instead of sprite when set, default null
    FillMethod fillMethod = FillMethod::None; // how fillAmount cuts the picture, default None (whole)
    int fillOrigin = 0;                      // side or edge the fill grows from (see above), default 0
    float fillAmount = 1;                    // 0..1 fraction shown (clamped when drawn), default 1
    bool fillClockwise = true;               // Radial360 sweep direction on screen, default true
    bool preserveAspect = false;             // fit the picture's aspect inside the rect, centred, default false

    const Texture* activeSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }
    // The fill fraction drawn: fillAmount clamped to 0..1 (1 when fillMethod is None).
    float shownFill() const;

    void emit(UiDrawList& out, const RectTransform& rt, float pixelsPerUnit) override;

private:
    void emitRadial(UiDrawList& out, const RectTransform& rt, Vec2 lo, Vec2 hi, float fill, Color c,
                    const Texture* tex);
};

}  // namespace eng
