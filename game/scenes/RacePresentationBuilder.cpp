/*
 * Builds objects straight into the world from the content's presentation settings and keeps no
 * pointers to them: the crown goes to the race controller, the level parts hang under the level's
 * root, and the development camera is found again by name. The constructor already acts, setting
 * the collision rules for the display trucks. buildDevCamera has to follow the placing of the race
 * camera, because it copies that camera's position at the moment of the call.
 */
#include "game/scenes/RacePresentationBuilder.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "game/race/GameControllerScript.h"
#include "game/race/LookCamera.h"
#include "game/race/crownrotationScript.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/SignBuilder.h"
#include "game/scenes/TrackBuilder.h"
#include "game/scenes/TruckBuilder.h"
#include "game/vehicles/Skidmarks.h"

namespace td {

namespace {
constexpr int kCrownSpikes = 5;
constexpr float kPadDepth = 1;           // m, thickness of a display truck's pad
constexpr float kDisplayDropHeight = 1.4f;  // m above the pad a display truck starts
}  // namespace

// Turns off contacts between both display layers and both race layers, four pairs in all, and then
// between display bodies and display wheels. Pairs with the ground layer are left alone here, as
// the display trucks stand on pads of that layer. Without a physics system nothing is set.
RacePresentationBuilder::RacePresentationBuilder(eng::World& world, const GameContent& content)
    : world_(world), content_(content) {
    if (auto* pw = world_.findSystem<eng::PhysicsWorld>()) {
        for (int race : {kTruckLayer, kWheelLayer}) {
            pw->ignoreLayerCollision(kDisplayTruckLayer, race);
            pw->ignoreLayerCollision(kDisplayWheelLayer, race);
        }
        pw->ignoreLayerCollision(kDisplayTruckLayer, kDisplayWheelLayer);
    }
}

void RacePresentationBuilder::buildSkidmarks() {
    eng::GameObject& o = world_.createObject("Skidmarks");
    auto& marks = o.addComponent<Skidmarks>();
    auto mat = std::make_shared<eng::Material>();
    mat->name = "skidmarks";
    mat->color = content_.presentation.skidmarks.color;
    mat->vertexColors = true;  // the alpha is each section's opacity
    mat->transparent = true;
    mat->lit = false;
    mat->castShadows = false;
    mat->receiveShadows = false;
    mat->doubleSided = true;
    marks.skidmarksMaterial = mat;
    marks.SkidmarkWidth = content_.settings.controller.skidWidth;
}

void RacePresentationBuilder::buildCrown(GameControllerScript& gcs) {
    const CrownSettings& c = content_.presentation.crown;
    eng::GameObject& crown = world_.createObject("Crown");
    auto gold = eng::Material::make(c.color);
    gold->emission = eng::Color(c.color.r * 0.35f, c.color.g * 0.35f, c.color.b * 0.35f);
    const float r = c.size * 0.5f;
    eng::GameObject& band = crown.createChild("Band");
    band.addComponent<eng::MeshRenderer>(eng::MeshFactory::cylinder(r, r * 0.45f, 20), gold);
    auto spikeMesh = eng::MeshFactory::box({r * 0.28f, r * 0.28f, r * 0.12f});
    auto gem = eng::Material::make({0.9f, 0.1f, 0.2f});
    for (int i = 0; i < kCrownSpikes; ++i) {
        eng::GameObject& pivot = crown.createChild("Point" + std::to_string(i));
        // The pivots turn to 0, 72, 144, 216 and 288 degrees. Spike and gem sit at the same local
        // place in each, and the pivot's turn carries them round the band.
        pivot.transform().setLocalRotation(eng::Quat::euler(0, 360.0f / kCrownSpikes * i, 0));
        eng::GameObject& spike = pivot.createChild("Spike", {0, r * 0.42f, r * 0.92f});
        // Standing the square on its corner makes a point. Its half diagonal is about 0.2 r, so
        // from a centre at 0.42 r the lower corner comes down to about 0.22 r, the top of the band
        // (0.45 r / 2).
        spike.transform().setLocalRotation(eng::Quat::euler(0, 0, 45));
        spike.addComponent<eng::MeshRenderer>(spikeMesh, gold);
        pivot.createChild("Gem", {0, r * 0.05f, r * 1.0f})
            .addComponent<eng::MeshRenderer>(eng::MeshFactory::sphere(r * 0.09f, 8, 6), gem);
    }
    crown.addComponent<crownrotationScript>().setSpeed(c.spinSpeed);
    crown.setActive(false);
    gcs.CrownPlayer = &crown;
}

// The centre is the middle of the pad's top face, not of the box. The box is lowered by half its
// depth, so a centre at y = 3 gives a pad from 2 to 3.
void RacePresentationBuilder::buildPad(eng::GameObject& levelRoot, const eng::Vec3& centre, float size) {
    eng::GameObject& pad = levelRoot.createChild("DisplayPad", centre - eng::Vec3(0, kPadDepth * 0.5f, 0));
    pad.setLayer(kGroundLayer);
    auto& box = pad.addComponent<eng::BoxCollider>();
    box.setSize({size, kPadDepth, size});
    eng::PhysicMaterial dirt;
    dirt.friction = content_.settings.layout.groundFriction;
    box.setMaterial(dirt);
    auto& mr = pad.addComponent<eng::MeshRenderer>(eng::MeshFactory::box({size, kPadDepth, size}),
                                                   eng::Material::make({0.45f, 0.34f, 0.22f}));
    mr.castShadows = false;
}

void RacePresentationBuilder::buildLevel(eng::GameObject& levelRoot, int index, const TrackBuilder& track,
                                         TruckBuilder& trucks, eng::GameObject* camera) {
    const LevelSpec& level = content_.levels.level(index);
    SignBuilder(content_.presentation.signs, camera).build(levelRoot, level, track);
    const DisplayTruckSettings& d = content_.presentation.displayTrucks;
    int k = 0;
    for (const DisplayTruckSpec& spec : d.trucks) {
        // Specs for other levels are skipped before k moves, so k numbers this level's trucks
        // alone, from 0.
        if (spec.level != index) continue;
        const float x = track.startX(level) + spec.at;
        // The pad stands level with the highest ground under it, so it never sinks into a hill.
        float y = track.groundY(level, x);
        // Samples the ground in 1 m steps along x and keeps the highest: a pad of 8 m is checked
        // from x - 4 to x + 4, and heights of 2, 2.5 and 3 put it at 3.
        for (float dx = -d.padSize * 0.5f; dx <= d.padSize * 0.5f; dx += 1) y = std::max(y, track.groundY(level, x + dx));
        const eng::Vec3 centre{x, y, spec.z};
        buildPad(levelRoot, centre, d.padSize);
        // Heading +X at full right lock it turns towards -z: starting on the
        // +z side of the centre puts its circle round the pad's middle.
        trucks.buildDisplayTruck(levelRoot, centre + eng::Vec3(0, kDisplayDropHeight, d.circleRadius), d, k++);
    }
}

void RacePresentationBuilder::buildDevCamera(const eng::GameObject& raceCamera) {
    eng::GameObject& o = world_.createObject(kDevCameraName);
    o.transform().setPositionAndRotation(raceCamera.transform().position(), raceCamera.transform().rotation());
    auto& cam = o.addComponent<eng::Camera>();
    if (const auto* race = raceCamera.getComponent<eng::Camera>()) {
        cam.fieldOfView = race->fieldOfView;
        cam.clearMode = race->clearMode;
        cam.farClip = race->farClip * 10;
    }
    o.addComponent<LookCamera>();
    o.setActive(false);
}

bool RacePresentationBuilder::useDevCamera(eng::World& world) {
    eng::GameObject* dev = nullptr;
    // Searches by name, as the camera has no tag yet. With no match the function returns false and
    // the view stays as it was.
    for (const auto& obj : world.objects())
        if (!obj->isTemplate() && obj->name() == kDevCameraName) dev = obj.get();
    if (!dev) return false;
    // The race camera keeps following (its follower is the race's), but the view is the development camera's.
    if (eng::GameObject* race = world.findWithTag("MainCamera"))
        if (auto* cam = race->getComponent<eng::Camera>()) cam->setEnabled(false);
    // Tagged only after the lookup above; with the tag set earlier, that search could return this
    // camera and switch it off.
    dev->setTag("MainCamera");
    dev->setActive(true);
    eng::Log::info("race: the view is the free-look camera (right mouse button turns it, U lifts it)");
    return true;
}

}  // namespace td
