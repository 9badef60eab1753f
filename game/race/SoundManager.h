// The scene's interface-sound player: one shared audio source plays every
// sound. The race uses only the ting (profile flips, fuel cans); the menu's
// click, slide and tap sounds come with the menu screens.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
}

class SoundManager : public eng::ComponentT<SoundManager> {
public:
    static constexpr float kTingVolume = 0.5f;  // source volume the ting sets (and leaves), 0..1

    eng::AudioSource* m_AudioSource = nullptr;  // the source that plays every sound; default: one on this object
    eng::ClipRef ting_clip;                     // short bell sound; default: synthesised on creation

    static SoundManager* sm;  // the live instance, set on creation

    void awake() override;
    void onDestroy() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(m_AudioSource); }

    // Sets the source's volume to 0.5 (it stays there for later sounds) and
    // plays the ting once over whatever the source plays.
    void Play_tingsound();
};
