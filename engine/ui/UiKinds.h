// The UI's component kind bits (Component::kindBits): the per-frame layout,
// drawing and pointer passes tell widgets apart by these, not by casts.
// The UI owns bits 0..15.
#pragma once

#include <cstdint>

namespace eng::ui_kind {

inline constexpr uint32_t kRectTransform = 1u << 0;
inline constexpr uint32_t kCanvas = 1u << 1;
inline constexpr uint32_t kWorldAnchor = 1u << 2;
inline constexpr uint32_t kGraphic = 1u << 3;
inline constexpr uint32_t kImage = 1u << 4;
inline constexpr uint32_t kText = 1u << 5;
inline constexpr uint32_t kSelectable = 1u << 6;
inline constexpr uint32_t kButton = 1u << 7;
inline constexpr uint32_t kSlider = 1u << 8;
inline constexpr uint32_t kInputField = 1u << 9;
inline constexpr uint32_t kDragReceiver = 1u << 10;

}  // namespace eng::ui_kind
