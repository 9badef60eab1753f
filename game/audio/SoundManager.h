// The scene's interface-sound player, one in the menu scene and one in the
// race scene: one shared audio source plays every sound. The menu's buttons
// click, slide and tap; the race rings the ting (profile flips, fuel cans).
// Every clip is synthesised on creation unless the scene set one.
// It also picks the scene's music: `music` starts when the scene starts (the
// last scene's song fades out first), the stored "Music" switch turns it on
// and off at once (1 is off: a fresh install plays music), and the race's
// finish plays the win or the loss jingle.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicScore.h"
#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
class MusicPlayer;
}

class SoundManager : public eng::ComponentT<SoundManager> {
public:
    static constexpr float kTingVolume = 0.5f;  // source volume the ting sets (and leaves), 0..1

    eng::AudioSource* m_AudioSource = nullptr;  // the source that plays every sound; default: one on this object
    eng::ClipRef click_Clip;                    // short bright tick (truck picks, buttons); default: synthesised
    eng::ClipRef slide_Clip;                    // rising swoosh (screen changes); default: synthesised
    eng::ClipRef tup_clip;                      // soft low thump (taps); default: synthesised
    eng::ClipRef ting_clip;                     // short bell sound; default: synthesised

    eng::MusicScoreRef music;       // the scene's song, default none (the music fades out)
    eng::MusicScoreRef winJingle;   // played once when the player wins, default none
    eng::MusicScoreRef loseJingle;  // played once when the player loses, default none
    float musicVolume = 0.55f;      // 0..1 music level under the effects, default 0.55
    float musicFadeOut = 1.0f;      // s, the last scene's song fading out, default 1
    float musicFadeIn = 1.5f;       // s, this scene's song fading in, default 1.5

    static SoundManager* sm;  // the live instance, set on creation

    // Whether a stored "Music" value means the music plays.
    static bool musicOn(int stored) { return stored != 1; }

    void awake() override;
    void start() override;
    void update() override;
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
    // The jingle for a won or a lost race, over the race's song.
    void Play_resultJingle(bool won);

private:
    void playMain(const eng::ClipRef& clip, const char* what);

    eng::MusicPlayer* player_ = nullptr;  // the run's music, found at start (the audio system outlives the scene)
};
