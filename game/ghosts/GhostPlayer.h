// Races the player against the ghost of their best run: when the race scene
// starts it loads the stored ghost of the chosen level and truck, and from
// the end of the countdown it moves a translucent copy of the truck along
// the recorded poses on the player's lane. The copy has no physics and
// collides with nothing. A damaged or outdated ghost file is ignored with one
// log line, so the next winning run replaces it.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/ghosts/GhostTrack.h"

namespace eng {
class Text;
}

class GhostPlayer : public eng::ComponentT<GhostPlayer> {
public:
    std::vector<float> levelLengths;  // m, the track length of each level index (from content)
    int truckCount = 0;               // trucks in the garage
    float trackLengthTolerance = 0.01f;  // m a stored ghost's track length may differ, default 0.01
    // Builds the translucent look of a truck index (chassis with "Wheel0".."Wheel3" children).
    std::function<eng::GameObject*(int truck)> makeGhostBody;
    eng::Text* bestTimeText = nullptr;  // HUD label "BEST 23.45 s", shown while a ghost exists

    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;

    bool hasGhost() const { return loaded_; }
    float bestTime() const { return loaded_ ? track_.finishTime : 0; }
    int level() const { return level_; }
    int truck() const { return truck_; }
    eng::GameObject* ghostBody() const { return body_; }
    // Race time the ghost is shown at (s since the countdown ended).
    float raceTime() const { return time_; }

    // Formats a time as the HUD shows it: "23.45 s", signed for differences ("-1.32 s").
    static std::string formatTime(float seconds, bool sign);

private:
    void load();
    void pose(float t);

    td::GhostTrack track_;
    td::GhostSample sample_;  // reused every frame
    bool loaded_ = false;
    bool running_ = false;
    float time_ = 0;
    int level_ = -1;
    int truck_ = -1;
    eng::GameObject* body_ = nullptr;
    std::array<eng::Transform*, td::GhostSample::kWheels> wheels_{};
};
