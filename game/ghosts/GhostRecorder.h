// Records the player's run for the ghost: from the end of the countdown to
// the finish, sampleRate times per second of race time, the chassis pose and
// the four wheel poses. When the player wins faster than the stored ghost
// of this level and truck (or there is none), the run is written as the new
// ghost; the HUD then shows the difference to the old best ("-1.32 s").
// Everything is reserved when the race scene starts: recording allocates
// nothing per frame.
#pragma once
#include <array>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/ghosts/GhostTrack.h"

namespace eng {
class Text;
}
class GhostPlayer;

class GhostRecorder : public eng::ComponentT<GhostRecorder> {
public:
    eng::GameObject* chassis = nullptr;                              // the player truck's chassis
    std::array<eng::GameObject*, td::GhostSample::kWheels> wheels{};     // its four wheels
    GhostPlayer* ghost = nullptr;     // the ghost of this race (its level, truck and best time)
    float sampleRate = 30;            // samples per second of race time, default 30
    float maxSeconds = 300;           // s, a longer run keeps no ghost, default 300
    eng::Text* differenceText = nullptr;  // HUD label for the difference at the finish, hidden until then

    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;

    enum class State { Waiting, Recording, Finished };
    State state() const { return state_; }
    const td::GhostTrack& run() const { return run_; }
    bool savedNewBest() const { return saved_; }

private:
    void record();
    void finish();

    td::GhostTrack run_;
    State state_ = State::Waiting;
    float time_ = 0;
    float nextSample_ = 0;
    size_t capacity_ = 0;
    bool overflow_ = false;
    bool saved_ = false;
};
