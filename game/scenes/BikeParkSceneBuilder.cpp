/*
 * Assembles the bike park in a given world and returns pointers to the parts that other code
 * drives. build sets the physics rules first, then lays ground, ramps and walls, adds the tyre
 * marks object and the camera, builds both bikes and finally joins them: the switch gets bikes and
 * camera, the camera gets its target, and the dashboard gets camera and switch. The joining has to
 * come last because it uses the objects made before it. The layers given to the blocks are the
 * ones the camera's line of sight mask refers to.
 */
#include "game/scenes/BikeParkSceneBuilder.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenes/BikeDashboardBuilder.h"
#include "game/scenes/BikeParkLayers.h"
#include "game/vehicles/bike/BikeCameraMivo.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#include "game/vehicles/Skidmarks_Mivo.h"
#include "game/vehicles/bike/BikeSwitch.h"

namespace td {

namespace {

// The collider takes its size directly while the mesh hangs on a scaled child, so the parent keeps
// its own scale and the size is not applied to the collider twice. For ground and ramps the tag
// carries a surface name.
eng::GameObject& block(eng::World& w, const std::string& name, const ParkBlock& b, const eng::MaterialPtr& mat,
                       int layer, const std::string& tag) {
    eng::GameObject& o = w.createObject(name, b.centre);
    o.transform().setRotation(eng::Quat::euler(b.euler));
    o.setLayer(layer);
    o.setTag(tag);
    auto& c = o.addComponent<eng::BoxCollider>();
    c.setSize(b.size);
    eng::GameObject& look = o.createChild(name + "Mesh");
    look.transform().setLocalScale(b.size);
    look.setLayer(layer);
    look.addComponent<eng::MeshRenderer>(eng::MeshFactory::box(), mat);
    return o;
}

}  // namespace

BikeParkSceneBuilder::BikeParkSceneBuilder(eng::World& world, const BikeParkSettings& park,
                                           const PhysicsSettings& physics, const BikeParkAssets& assets)
    : world_(world), park_(park), physics_(physics), assets_(assets) {}

void BikeParkSceneBuilder::setUpPhysics() {
    auto* pw = world_.findSystem<eng::PhysicsWorld>();
    // A missing system is logged and the build goes on, so the scene is still put together,
    // without these rules.
    if (!pw) {
        eng::Log::error("bike park: no physics system in the world; the bikes will not move");
        return;
    }
    // The setting is a strength counted downwards; the minus turns it into a vector along -y.
    pw->setGravity({0, -physics_.gravity, 0});
    pw->setSubsteps(physics_.substeps);
    pw->setSolverIterations(physics_.solverIterations);
    pw->ignoreLayerCollision(kRiderLayer, kRiderLayer);
    pw->ignoreLayerCollision(kRiderLayer, kBikeLayer);
}

void BikeParkSceneBuilder::buildGround() {
    for (const SurfaceSettings& s : park_.surfaces) {
        eng::GameObject& g = block(world_, "Ground" + s.tag, {s.centre, s.size, {}}, eng::Material::make(s.groundColor),
                                   kParkGroundLayer, s.tag);
        eng::PhysicMaterial m;
        m.friction = s.friction;
        g.getComponent<eng::BoxCollider>()->setMaterial(m);
    }
}

void BikeParkSceneBuilder::buildBlocks() {
    auto ramp = eng::Material::make({0.6f, 0.6f, 0.62f});
    auto wall = eng::Material::make({0.62f, 0.36f, 0.26f});
    // Ramps carry the tag of the first surface in the settings; with no surfaces the tag falls
    // back to "street".
    const std::string street = park_.surfaces.empty() ? std::string("street") : park_.surfaces.front().tag;
    // Numbering starts at 1, so ramps[0] becomes Ramp1, the name scripts look for.
    for (size_t i = 0; i < park_.ramps.size(); ++i)
        block(world_, "Ramp" + std::to_string(i + 1), park_.ramps[i], ramp, kParkGroundLayer, street);
    for (size_t i = 0; i < park_.walls.size(); ++i)
        block(world_, "Wall" + std::to_string(i + 1), park_.walls[i], wall, kParkWallLayer, "Untagged");
}

void BikeParkSceneBuilder::buildSkidmarks() {
    auto& marks = world_.createObject("Skidmarks").addComponent<Skidmarks_Mivo>();
    auto mat = std::make_shared<eng::Material>();
    mat->name = "tyre marks";
    mat->color = park_.skidColor;
    mat->vertexColors = true;  // the alpha is each section's opacity
    mat->transparent = true;
    mat->lit = false;
    mat->castShadows = false;
    mat->receiveShadows = false;
    mat->doubleSided = true;
    marks.skidmarksMaterial = mat;
    marks.SkidmarkWidth = park_.skidWidth;
}

eng::GameObject& BikeParkSceneBuilder::buildCamera() {
    eng::GameObject& sun = world_.createObject("Sun");
    sun.transform().setRotation(eng::Quat::euler(50, 35, 0));
    auto& light = sun.addComponent<eng::Light>();
    light.type = eng::LightType::Directional;
    light.intensity = 1.1f;
    eng::GameObject& cam = world_.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<eng::Camera>();
    c.clearMode = eng::ClearMode::SkyGradient;
    c.farClip = 800;
    auto& bc = cam.addComponent<BikeCameraMivo>();
    bc.smooth = park_.camera.smooth;
    bc.distance = park_.camera.distance;
    bc.height = park_.camera.height;
    bc.Angle = park_.camera.Angle;
    // The mask leaves out the bike and rider layers, so the bike being followed does not count as
    // an obstacle to the view.
    bc.lineOfSightMask = kCameraBlockMask;
    return cam;
}

BikePark BikeParkSceneBuilder::build() {
    BikePark park;
    setUpPhysics();
    buildGround();
    buildBlocks();
    buildSkidmarks();
    eng::GameObject& cam = buildCamera();
    BikeBuilder bikes(world_, park_, assets_);
    // The two sizes are tested separately: with one start position in the settings the first bike
    // uses it and just the second falls back to its default.
    const eng::Vec3 starts[2] = {park_.bikeStarts.size() > 0 ? park_.bikeStarts[0] : eng::Vec3{-2, 0, -20},
                                 park_.bikeStarts.size() > 1 ? park_.bikeStarts[1] : eng::Vec3{2, 0, -20}};
    park.bikes[0] = bikes.build("Bike", starts[0], 0, false);
    park.bikes[1] = bikes.build("PoliceBike", starts[1], 0, true);
    park.camera = cam.getComponent<BikeCameraMivo>();
    auto& sw = world_.createObject("BikeSwitch").addComponent<BikeSwitch>();
    sw.Bikes = {park.bikes[0].root, park.bikes[1].root};
    sw.MyCamera = &cam;
    park.bikeSwitch = &sw;
    // The first bike is ridden from the start.
    park.bikes[0].control->activeControl = true;
    park.camera->target = park.bikes[0].root;
    // Control flag, camera target and camera position must belong to the same bike. The camera
    // starts 2.5 above and 5 behind it, as yaw 0 faces +z: a start of (-2, 0, -20) puts it at (-2,
    // 2.5, -25).
    cam.transform().setPosition(starts[0] + eng::Vec3{0, 2.5f, -5});
    BikeDashboardBuilder(world_, *park.camera, sw, assets_).build(park_.controlMode == ControlMode::touch);
    return park;
}

}  // namespace td
