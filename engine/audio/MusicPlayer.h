// The game's music: one song at a time rendered by a MusicSynth into a
// streaming voice of the audio device, a few short blocks ahead. Asking for
// another song fades the one playing out and the new one in; the same song
// plays on. Switched off, the music is silent within kSwitchOffSeconds and
// starts its song afresh when switched on again. While the game is covered
// (an ad) the stream holds where it is. Owned by the AudioSystem, so it
// lives across scene loads; the master volume scales it with the effects.
#pragma once

#include <array>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MusicSynth.h"

namespace eng {

class MusicPlayer {
   public:
    static constexpr int kBlockFrames = 1024;         // samples per queued block (23 ms)
    static constexpr int kBlocks = 10;                // blocks queued ahead (0.23 s)
    static constexpr float kSwitchOffSeconds = 0.2f;  // fade-out when the music is switched off
    static constexpr float kJingleFadeOutSeconds = 0.3f;  // the song before a jingle

    explicit MusicPlayer(AudioDevice& device);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Plays `song` in a loop: what plays now fades out over fadeOutSeconds,
    // then `song` starts and fades in over fadeInSeconds. The song already
    // playing goes on (and comes back if it was fading out). nullptr: silence.
    void play(MusicScoreRef song, float fadeOutSeconds = 1, float fadeInSeconds = 1);
    // Plays `jingle` once after a short fade of what plays; silence after it.
    void playOnce(MusicScoreRef jingle);
    void stop(float fadeOutSeconds = 1) { play(nullptr, fadeOutSeconds, 0); }

    // The music switch, default on.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // 0..1 level of the music under the master volume, default 1.
    void setVolume(float volume);
    float volume() const { return volume_; }

    // What was asked for, and what the synthesiser renders now.
    const MusicScore* wanted() const { return wanted_.get(); }
    const MusicScore* playing() const { return playing_.get(); }
    // The stream's gain as last sent (volume x fade), 0 while silent.
    float gain() const { return gain_; }
    const MusicSynth& synth() const { return synth_; }

    // Once per frame with the real frame time; `covered` while a full-screen
    // overlay silences the game.
    void update(float dt, bool covered);

   private:
    bool ensureStream();
    void fade(float dt);
    void fill();
    void halt();

    AudioDevice& device_;
    VoiceId stream_ = kNoVoice;
    bool noStream_ = false;  // the device could not make one (logged once)
    MusicSynth synth_;
    std::array<float, kBlockFrames> block_{};
    MusicScoreRef wanted_;
    MusicScoreRef playing_;
    bool once_ = false;        // the wanted score is a jingle
    bool enabled_ = true;
    bool held_ = false;        // paused under an overlay
    float volume_ = 1;         // 0..1
    float fade_ = 0;           // 0..1 where the fade stands
    float fadeOutSeconds_ = 1; // s
    float fadeInSeconds_ = 1;  // s
    float gain_ = 0;
};

}  // namespace eng
