// Anything that plays through the AudioSystem (sources, the engine-sound
// synthesiser). Emitters register while enabled; once per frame, after the
// game's hooks, the system asks each to push its settings to the device.
#pragma once

namespace eng {

class AudioSystem;

class AudioEmitter {
   public:
    virtual ~AudioEmitter() = default;
    // Sends volume, pitch and play state to the system's device.
    virtual void syncAudio(AudioSystem& system) = 0;
    // The system is going away: forget its voices without touching it.
    virtual void audioSystemLost() = 0;
};

}  // namespace eng
