/*
 * Plays a stack of looping engine clips together and steers their gain and pitch from one rpm
 * value. Enabling finds the audio system, copies the usable layers into arrays sorted by base rpm,
 * registers with the system and syncs once; a sync turns the rpm into a mix and sends it to the
 * voices. The runtime block holds this state, and its system pointer doubles as the sign that the
 * synth is registered. Layers and cylinders are read on enabling, while rpm, volume and mute are
 * read at every sync.
 */
#include "engine/audio/EngineSoundSynth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

constexpr float kDefaultMinRpm = 800;
constexpr float kDefaultMaxRpm = 7000;

// Darker and steadier at the bottom of the rev range, brighter and rougher at the top.
EngineTimbre timbreFor(float position, int index) {
    EngineTimbre t;
    t.phaseTurn = index;  // neighbours uncorrelated
    // Position runs from 0 for the lowest layer to 1 for the highest, so three layers get 10, 15
    // and 20 harmonics, while rumble falls from 0.45 to 0.2.
    t.harmonics = 10 + static_cast<int>(position * 10);
    t.brightness = 0.3f + 0.5f * position;
    t.noise = 0.05f + 0.1f * position;
    t.rumble = 0.45f - 0.25f * position;
    return t;
}

// Synthesised layer clips are shared by every synth that asks for the same one.
ClipRef defaultClip(float baseRpm, int cylinders, float position, int index) {
    struct Entry {
        float rpm;
        int cylinders;
        float position;
        int index;
        // Weak, so the cache keeps no clip alive: when the last user lets go, the entry expires
        // and the next request that misses sweeps it out.
        std::weak_ptr<const AudioClip> clip;
    };
    static std::vector<Entry> cache;
    // Position and index belong to the key because timbreFor() depends on both: the same rpm
    // sounds different at another place in the stack.
    for (auto& e : cache)
        if (e.rpm == baseRpm && e.cylinders == cylinders && e.position == position && e.index == index)
            if (auto c = e.clip.lock()) return c;
    std::erase_if(cache, [](const Entry& e) { return e.clip.expired(); });
    ClipRef clip =
        ClipSynth::engineLoop(ClipSynth::firingFrequency(baseRpm, cylinders), timbreFor(position, index),
                              1.0f, "engine " + std::to_string(static_cast<int>(baseRpm)) + " rpm");
    cache.push_back({baseRpm, cylinders, position, index, clip});
    return clip;
}

}  // namespace

std::vector<EngineLayer> EngineSoundSynth::defaultLayers() {
    return {EngineLayer{nullptr, 1000, 1}, EngineLayer{nullptr, 3000, 1}, EngineLayer{nullptr, 6000, 1}};
}

EngineSoundSynth::Mix EngineSoundSynth::mixFor(float rpm, const float* baseRpms, int count) {
    Mix m;
    m.count = std::clamp(count, 0, kMaxLayers);
    if (m.count == 0) return m;
    const int last = m.count - 1;
    if (rpm <= baseRpms[0]) {
        m.gain[0] = 1;
    } else if (rpm >= baseRpms[last]) {
        m.gain[static_cast<size_t>(last)] = 1;
    } else {
        // Finds the pair with baseRpms[i] <= rpm < baseRpms[i + 1]. Equal base rpms are stepped
        // over, so the division below does not hit zero. For 2000 rpm over 1000, 3000 and 6000, i
        // is 0 and t is 0.5, giving both layers a gain of about 0.71.
        int i = 0;
        while (i + 1 < last && rpm >= baseRpms[i + 1]) ++i;
        const float t = (rpm - baseRpms[i]) / (baseRpms[i + 1] - baseRpms[i]);
        // Equal power: gain² of the pair sums to 1 across the fade.
        m.gain[static_cast<size_t>(i)] = std::cos(t * kPi / 2);
        m.gain[static_cast<size_t>(i + 1)] = std::sin(t * kPi / 2);
    }
    // Silent layers get a pitch as well, since their voices keep running. At 2000 rpm the default
    // stack is pitched 2, 0.67 and 0.33.
    for (int i = 0; i < m.count; ++i)
        m.pitch[static_cast<size_t>(i)] = std::clamp(rpm / baseRpms[i], 0.1f, 3.0f);
    return m;
}

float EngineSoundSynth::layerGain(int i) const {
    if (i < 0 || i >= rt_.count || !rt_.system) return 0;
    return std::max(0.0f, rt_.voices[static_cast<size_t>(i)].gain()) * rt_.system->listenerGain();
}

float EngineSoundSynth::layerPitch(int i) const {
    if (i < 0 || i >= rt_.count) return 0;
    return rt_.voices[static_cast<size_t>(i)].pitch();
}

float EngineSoundSynth::layerBaseRpm(int i) const {
    return i >= 0 && i < rt_.count ? rt_.base[static_cast<size_t>(i)] : 0.0f;
}

bool EngineSoundSynth::layerPlaying(int i) const {
    return i >= 0 && i < rt_.count && rt_.voices[static_cast<size_t>(i)].playing();
}

void EngineSoundSynth::onEnable() {
    rt_.system = world().findSystem<AudioSystem>();
    if (!rt_.system) {
        Log::error("engine sound on '" + gameObject().name() + "': no audio system, silent");
        return;
    }
    // Must come before the first sync, which reads the layer count, clips and base rpms filled in
    // here.
    prepareLayers();
    rt_.system->add(*this);
    syncAudio(*rt_.system);
}

void EngineSoundSynth::onDisable() { releaseVoices(); }
void EngineSoundSynth::onDestroy() { releaseVoices(); }

void EngineSoundSynth::releaseVoices() {
    // A null system makes this a no-op, so a destroy that follows a disable releases nothing
    // twice.
    if (!rt_.system) return;
    for (auto& v : rt_.voices) v.release(*rt_.system);
    rt_.system->remove(*this);
    rt_.system = nullptr;
}

void EngineSoundSynth::audioSystemLost() {
    // The voices forget instead of releasing, because the system they would be handed back to is
    // going away. Clearing the pointer turns a later releaseVoices() into a no-op.
    for (auto& v : rt_.voices) v.forget();
    rt_.system = nullptr;
}

// Takes the configured layers into sorted runtime storage, filling in
// synthesised clips; layers without a usable base rpm are left out.
void EngineSoundSynth::prepareLayers() {
    // Indices into layers, so sorting leaves the public settings in the order they were given.
    std::array<size_t, kMaxLayers> order{};
    int n = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const float b = layers[i].baseRpm;
        if (!std::isfinite(b) || b <= 0) {
            Log::info("engine sound on '" + gameObject().name() + "': layer " + std::to_string(i) +
                      " has no valid base rpm, left out");
            continue;
        }
        // Tested after the rpm check, so unusable entries take no slot. The cut follows list
        // order, before sorting: a ninth usable layer is dropped whatever its rpm.
        if (n == kMaxLayers) {
            Log::info("engine sound on '" + gameObject().name() + "': more than " +
                      std::to_string(kMaxLayers) + " layers, the rest are left out");
            break;
        }
        order[static_cast<size_t>(n++)] = i;
    }
    // Insertion sort by base rpm (a handful of layers).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && layers[order[static_cast<size_t>(j)]].baseRpm <
                                     layers[order[static_cast<size_t>(j - 1)]].baseRpm;
             --j)
            std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j - 1)]);
    const int cyl = std::clamp(cylinders, 1, 16);
    rt_.count = n;
    for (int k = 0; k < n; ++k) {
        const EngineLayer& l = layers[order[static_cast<size_t>(k)]];
        const size_t s = static_cast<size_t>(k);
        rt_.base[s] = l.baseRpm;
        rt_.trim[s] = std::isfinite(l.gain) ? std::clamp(l.gain, 0.0f, 1.0f) : 1.0f;
        const float position = n > 1 ? static_cast<float>(k) / (n - 1) : 0.0f;
        rt_.clips[s] = l.clip ? l.clip : defaultClip(l.baseRpm, cyl, position, k);
    }
    // Lets go of clips held from an earlier enable with more layers.
    for (int k = n; k < kMaxLayers; ++k) rt_.clips[static_cast<size_t>(k)] = nullptr;
}

float EngineSoundSynth::validRpm() {
    float lo = std::isfinite(minRpm) && minRpm > 0 ? minRpm : kDefaultMinRpm;
    // A bad maximum still yields a range above lo: a minimum of 9000 with a maximum of 5000 gives
    // 9000..9001.
    float hi = std::isfinite(maxRpm) && maxRpm > lo ? maxRpm : std::max(lo + 1, kDefaultMaxRpm);
    if ((lo != minRpm || hi != maxRpm) && !rt_.warnedSettings) {
        Log::info("engine sound on '" + gameObject().name() + "': rpm range " + std::to_string(minRpm) +
                  ".." + std::to_string(maxRpm) + " is not usable, using " + std::to_string(lo) + ".." +
                  std::to_string(hi));
        rt_.warnedSettings = true;
    }
    float r = rpm;
    if (!std::isfinite(r)) {
        if (!rt_.warnedRpm)
            Log::info("engine sound on '" + gameObject().name() + "': rpm is not a number, idling");
        rt_.warnedRpm = true;
        r = lo;
    }
    return std::clamp(r, lo, hi);
}

void EngineSoundSynth::syncAudio(AudioSystem& system) {
    const float r = validRpm();
    rt_.lastRpm = r;
    const Mix mix = mixFor(r, rt_.base.data(), rt_.count);
    const float master = std::isfinite(masterVolume) ? std::clamp(masterVolume, 0.0f, 1.0f) : 1.0f;
    for (int k = 0; k < rt_.count; ++k) {
        const size_t s = static_cast<size_t>(k);
        AudioVoice& v = rt_.voices[s];
        // A layer that gets no voice is skipped for this sync and tries again at the next one.
        if (!v.valid() && !v.acquire(system)) continue;
        v.setClip(rt_.clips[s]);
        v.setLooping(true);
        // Muting only zeroes the gain; the loops run on, so unmuting does not restart them.
        v.setGain(mute ? 0.0f : master * rt_.trim[s] * mix.gain[s]);
        v.setPitch(mix.pitch[s]);
        // Every layer runs all the time, so fading one in never restarts it.
        if (v.state() != VoiceState::Playing) v.play();
    }
}

}  // namespace eng
