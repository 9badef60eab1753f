// The scene's interface-sound player, one in the menu scene and one in the
// race scene: one shared audio source plays every sound. The menu's buttons
// click, slide and tap; the race rings the ting (profile flips, fuel cans).
// Every clip is synthesised on creation unless the scene set one.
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
    eng::ClipRef click_Clip;                    // short bright tick (truck picks, buttons); default: synthesised
    eng::ClipRef slide_Clip;                    // rising swoosh (screen changes); default: synthesised
    eng::ClipRef tup_clip;                      // soft low thump (taps); default: synthesised
    eng::ClipRef ting_clip;                     // short bell sound; default: synthesised

    static SoundManager* sm;  // the live instance, set on creation

    void awake() override;
    void onDestroy() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(m_AudioSource); }

    // Make the source's clip the click, slide or tap and play it from the
    // start (a sound still playing from the source's main clip is cut off).
    void Play_Clicksound();
    void Play_Slidesound();
    void Play_tupsound();
    // Sets the source's volume to 0.5 (it stays there for later sounds) and
    // plays the ting once over whatever the source plays.
    void Play_tingsound();

private:
    void playMain(const eng::ClipRef& clip, const char* what);
};
