// The engine-sound synthesiser: layered engine loops (idle, low, high by
// default) that play all the time, crossfaded and pitched by the current
// engine rpm. Between two neighbouring layers the gains follow an
// equal-power curve (cos/sin), so loudness stays even while the timbre
// moves; each layer's pitch is rpm / its base rpm, so the engine rises and
// falls with the rpm. Set `rpm` every frame; the AudioSystem applies it after
// the game's hooks.
#pragma once

#include <array>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioVoice.h"
#include "engine/scene/Component.h"
#include "engine/scene/FreshOnCopy.h"

namespace eng {

struct EngineLayer {
    ClipRef clip;       // looping engine clip; none: synthesised at start from baseRpm
    float baseRpm = 0;  // rpm at which the clip plays at pitch 1, must be > 0, default 0 (unset)
    float gain = 1;     // 0..1 layer trim, default 1
};

class EngineSoundSynth : public ComponentT<EngineSoundSynth>, public AudioEmitter {
   public:
    static constexpr int kMaxLayers = 8;

    float rpm = 800;         // rpm, current engine speed (clamped to minRpm..maxRpm), default 800
    float minRpm = 800;      // rpm, lowest rpm the synth plays, default 800
    float maxRpm = 7000;     // rpm, highest rpm the synth plays, default 7000
    float masterVolume = 1;  // 0..1 over all layers, default 1
    bool mute = false;       // default off
    int cylinders = 4;       // 1..16, for the synthesised clips, default 4
    // Layers in any order (sorted by baseRpm), at most kMaxLayers; read when
    // the synth is enabled. Default: idle 1000, low 3000, high 6000 rpm with
    // synthesised clips.
    std::vector<EngineLayer> layers = defaultLayers();

    EngineSoundSynth() = default;
    EngineSoundSynth(const EngineSoundSynth& o) = default;  // settings only

    static std::vector<EngineLayer> defaultLayers();

    // The mix for one rpm: per-layer gain (before masterVolume and trims) and
    // pitch for layers sorted by baseRpm. Pure, for the synth and for tests.
    struct Mix {
        std::array<float, kMaxLayers> gain{};
        std::array<float, kMaxLayers> pitch{};
        int count = 0;
    };
    static Mix mixFor(float rpm, const float* baseRpms, int count);

    // What was last sent to the device for layer i (in baseRpm order):
    // gain includes masterVolume, the trim and the listener gain.
    int layerCount() const { return rt_.count; }
    float layerGain(int i) const;
    float layerPitch(int i) const;
    float layerBaseRpm(int i) const;
    bool layerPlaying(int i) const;
    // The rpm the last update used (after clamping).
    float effectiveRpm() const { return rt_.lastRpm; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void syncAudio(AudioSystem& system) override;
    void audioSystemLost() override;

   private:
    struct Runtime {
        AudioSystem* system = nullptr;
        std::array<AudioVoice, kMaxLayers> voices;
        std::array<ClipRef, kMaxLayers> clips;
        std::array<float, kMaxLayers> base{};
        std::array<float, kMaxLayers> trim{};
        int count = 0;
        float lastRpm = 0;
        bool warnedRpm = false;
        bool warnedSettings = false;
    };

    void prepareLayers();
    float validRpm();
    void releaseVoices();

    FreshOnCopy<Runtime> rt_;
};

}  // namespace eng
