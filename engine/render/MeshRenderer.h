// Draws a shared mesh with a material at its object's transform. It is in the
// renderer's list while enabled on an active object.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace eng {

class MeshRenderer : public ComponentT<MeshRenderer> {
public:
    MeshPtr mesh;                // nullptr draws nothing, default none
    MaterialPtr material;        // nullptr draws in the renderer's default white lit material, default none
    bool castShadows = true;     // together with the material's flag, default on
    bool receiveShadows = true;  // together with the material's flag, default on

    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
