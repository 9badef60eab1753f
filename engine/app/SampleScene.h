// A small scene that shows the platform's pieces working together: a lit box,
// a particle effect, and a canvas with a button, a slider, a text field and a
// label. Clicking the button counts clicks into the label and nudges the
// slider; typing in the field mirrors the text into a second label.
// Registered by the game binary as build index 99 (`truckduel --scene 99`), so
// scripts and screenshots can exercise the platform without the game.
#pragma once

namespace eng {

class World;

inline constexpr int kSampleSceneIndex = 99;

void buildSampleScene(World& world);

}  // namespace eng
