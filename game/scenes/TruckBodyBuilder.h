// Builds the look of a truck from its TruckSpec out of simple shapes: frame,
// body and cabin in the truck's silhouette, windows, stripes, bumpers,
// lights and fenders, optionally with its own (still) wheels for display
// trucks. Coordinates are truck-local: x right, y up, z forward, origin at
// the chassis centre. Materials are shared per truck index.
#pragma once
#include <array>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "game/content/GameSettings.h"
#include "game/content/TruckCatalog.h"

namespace td {

struct TruckPaint {
    eng::MaterialPtr body, accent, window, frame, tyre, rim, lamp, tail;
};

class TruckBodyBuilder {
public:
    TruckBodyBuilder(const TruckCatalog& trucks, const TruckRigSettings& rig);

    // "Body<index>" under `parent`, inactive. `withWheels` adds still wheels.
    eng::GameObject& build(eng::GameObject& parent, int index, bool withWheels);

    // Tyre, rim and spoke objects on a physical wheel (dressed by TruckLook).
    struct WheelParts {
        eng::GameObject* tyre = nullptr;
        eng::GameObject* rim = nullptr;
        eng::GameObject* spoke = nullptr;
    };
    WheelParts addWheelParts(eng::GameObject& wheel);

    const TruckPaint& paint(int index);
    float tyreRadius(int index) const;
    const TruckCatalog& trucks() const { return trucks_; }

    // Wheel centre in truck space (the rig's layout).
    eng::Vec3 wheelPosition(int i) const;

private:
    eng::GameObject& part(eng::GameObject& parent, const char* name, eng::Vec3 pos, eng::Vec3 size,
                          const eng::MeshPtr& mesh, const eng::MaterialPtr& mat);
    void buildShape(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p);
    float pickup(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    float monster(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    float buggy(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    float van(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    float wedge(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    float dome(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base);
    void buildCabin(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float baseY, float zc,
                    float length, float height);
    void buildTrim(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float topY);

    const TruckCatalog& trucks_;
    TruckRigSettings rig_;
    eng::MeshPtr box_, cylX_, sphere_;
    std::vector<TruckPaint> paints_;  // per truck index, made on first use
};

}  // namespace td
