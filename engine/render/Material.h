// How a mesh is shaded. Shared between renderers through MaterialPtr.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace eng {

struct Material {
    std::string name;
    Color color = Color::white();  // tint multiplied with texture and vertex colours, default white
    TexturePtr texture;            // nullptr: no texture, default none
    bool vertexColors = false;     // multiply by the mesh's vertex colours, default off
    bool lit = true;               // lights and shadows apply (false: flat colour), default on
    bool castShadows = true;       // drawn into the shadow map, default on
    bool receiveShadows = true;    // darkened by the shadow map, default on
    bool transparent = false;      // alpha blended, drawn after opaque geometry, no depth writes, default off
    bool doubleSided = false;      // no back-face culling, default off
    Color emission = Color::clear();  // rgb added after lighting (a unused), default none

    static std::shared_ptr<Material> make(Color c, bool lit = true) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->lit = lit;
        return m;
    }
    // A lamp: unlit, glowing in its own colour, casting no shadow.
    static std::shared_ptr<Material> glow(Color c) {
        auto m = make(c, false);
        m->emission = c;
        m->castShadows = false;
        return m;
    }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace eng
