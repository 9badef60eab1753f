// Object layers as the physics queries see them. Every scene object has a
// layer 0..31 (GameObject::layer()); queries take a mask of layer bits.
#pragma once

#include <cstdint>

namespace eng {

constexpr int kDefaultLayer = 0;
constexpr int kTransparentFXLayer = 1;
constexpr int kIgnoreRaycastLayer = 2;  // "Ignore Raycast": skipped by default ray casts
constexpr int kWaterLayer = 4;
constexpr int kUILayer = 5;

constexpr uint32_t layerMask(int layer) { return 1u << (layer & 31); }

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kNoLayers = 0u;
// Every layer except "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~layerMask(kIgnoreRaycastLayer);

}  // namespace eng
