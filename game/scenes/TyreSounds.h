// The tyre sounds, made from numbers like the rest of the game's audio: a
// seamless squeal loop for a skidding wheel and a short rubbery thud for a
// wheel that hits the ground.
#pragma once

#include "engine/audio/AudioClip.h"

namespace td {

class TyreSounds {
public:
    // A one-second loop around `pitchHz` (partials on whole hertz, so it loops without a seam).
    static eng::ClipRef squealLoop(float pitchHz);
    // The thud of a tyre landing.
    static eng::ClipRef impact();
};

}  // namespace td
