// The signs along every track: billboards that keep turning to the race
// camera and pinwheels spinning about their forward axis, alternating at a
// fixed spacing behind the track, with their painted faces.
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "game/content/LevelSpec.h"
#include "game/content/PresentationSettings.h"

namespace td {

class TrackBuilder;

class SignBuilder {
public:
    SignBuilder(const SignSettings& settings, eng::GameObject* camera);

    // "Signs" under the level's root.
    void build(eng::GameObject& levelRoot, const LevelSpec& level, const TrackBuilder& track);

private:
    void billboard(eng::GameObject& parent, const eng::Vec3& ground, int k);
    void spinner(eng::GameObject& parent, const eng::Vec3& ground, int k);

    SignSettings s_;
    eng::GameObject* camera_;
    eng::MeshPtr board_, post_, blade_, hub_;
    std::vector<eng::MaterialPtr> faces_;
    eng::MaterialPtr postMat_, hubMat_;
    std::vector<eng::MaterialPtr> bladeMats_;
};

}  // namespace td
