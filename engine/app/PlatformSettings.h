// Limits of the platform a game tunes: how long a locked progress file is
// waited for, when the log file is rotated, and what a picture the player
// supplies (the profile photo) may cost to load.
#pragma once

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"

namespace eng {

struct PlatformSettings {
    float storeBusyTimeout = 5;                        // s a progress file locked by another program is waited for, default 5
    uint64_t logMaxBytes = Log::kDefaultMaxFileBytes;  // bytes at which the log file is rotated (one previous kept), default 4 MiB
    ImageLimits photo;                                 // the profile photo's file and pixel caps, default 32 MiB and 50 million pixels
};

}  // namespace eng
