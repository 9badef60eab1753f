/*
 * Merges props into combined meshes when the component starts. Renderers are gathered from the
 * object's tree, or just its direct children, and sorted into groups that can share one draw: same
 * material, same shadow flags, same cell. append() bakes each mesh into its group's arrays in the
 * batcher's local space. Batch children are created and source renderers switched off only after
 * all grouping is done, so a new batch is never gathered as a source.
 */
#include "engine/render/StaticBatcher.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/Mat4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

struct Group {
    MaterialPtr material;
    bool castShadows = true, receiveShadows = true;
    std::vector<Vec3> vertices, normals;
    std::vector<Color32> colors;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    // Set once a source really has the data; otherwise the filler values from append() are not
    // handed to the mesh.
    bool anyColors = false, anyUvs = false;
    std::vector<MeshRenderer*> sources;
};

using Key = std::tuple<const Material*, bool, bool, long, long>;

void append(Group& g, const Mesh& m, const Transform& from, const Transform& to) {
    const Mat4 model = Mat4::trs(from.position(), from.rotation(), from.lossyScale());
    const Quat toRotInv = to.rotation().inverse();
    const Quat rot = from.rotation();
    const Vec3 s = from.lossyScale();
    // The mesh's indices start at 0, so they are shifted past what the group already holds: with
    // 100 vertices present, index 3 becomes 103.
    const auto base = static_cast<uint32_t>(g.vertices.size());
    // A negative product (one or three flipped axes) reverses the winding, so the last two indices
    // of each triangle are swapped below to keep its front side.
    const bool mirrored = s.x * s.y * s.z < 0;
    for (size_t i = 0; i < m.vertices().size(); ++i) {
        g.vertices.push_back(to.inverseTransformPoint(model.transformPoint(m.vertices()[i])));
        // Missing normals, colours and uvs get fillers (up, white, zero), which keeps these arrays
        // as long as the vertices.
        Vec3 n = i < m.normals().size() ? m.normals()[i] : Vec3{0, 1, 0};
        // Normals go through the inverse transpose: the rotation of the scale's reciprocal.
        Vec3 w = rot * Vec3{s.x != 0 ? n.x / s.x : 0, s.y != 0 ? n.y / s.y : 0, s.z != 0 ? n.z / s.z : 0};
        g.normals.push_back((toRotInv * w).normalized());
        g.colors.push_back(i < m.colors().size() ? m.colors()[i] : Color32{255, 255, 255, 255});
        g.uvs.push_back(i < m.uvs().size() ? m.uvs()[i] : Vec2{});
    }
    g.anyColors = g.anyColors || !m.colors().empty();
    g.anyUvs = g.anyUvs || !m.uvs().empty();
    const auto& t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        g.triangles.push_back(base + t[i]);
        g.triangles.push_back(base + (mirrored ? t[i + 2] : t[i + 1]));
        g.triangles.push_back(base + (mirrored ? t[i + 1] : t[i + 2]));
    }
}

}  // namespace

void StaticBatcher::start() {
    const float cell = cellSize > 0 ? cellSize : 40;
    std::vector<MeshRenderer*> renderers;
    if (directChildrenOnly) {
        for (Transform* c : transform().children())
            if (c->gameObject().activeSelf())
                if (auto* mr = c->gameObject().getComponent<MeshRenderer>()) renderers.push_back(mr);
    } else {
        gameObject().getComponentsInChildren(renderers);
    }
    std::map<Key, Group> groups;
    for (MeshRenderer* mr : renderers) {
        if (!mr->enabled() || !mr->mesh || mr->mesh->isDynamic() || mr->mesh->triangles().empty()) continue;
        if (mr->mesh->indexLimit() > mr->mesh->vertexCount()) continue;  // broken mesh: left to the renderer's check
        const Vec3 p = mr->transform().position();
        // floor keeps cells equal in size across zero: with cell 40, x = -5 gives -1 and x = 5
        // gives 0, where truncation would put both in 0. The prop's origin decides, so its mesh
        // may reach into the next cell.
        Key k{mr->material.get(), mr->castShadows, mr->receiveShadows, std::lround(std::floor(p.x / cell)),
              std::lround(std::floor(p.z / cell))};
        Group& g = groups[k];
        g.material = mr->material;
        g.castShadows = mr->castShadows;
        g.receiveShadows = mr->receiveShadows;
        append(g, *mr->mesh, mr->transform(), transform());
        g.sources.push_back(mr);
    }
    for (auto& [key, g] : groups) {
        if (g.sources.size() < 2) continue;  // nothing to gain
        auto mesh = std::make_shared<Mesh>("batch");
        mesh->setVertices(g.vertices);
        mesh->setNormals(g.normals);
        if (g.anyColors) mesh->setColors(std::span<const Color32>(g.colors));
        if (g.anyUvs) mesh->setUVs(g.uvs);
        mesh->setTriangles(std::span<const uint32_t>(g.triangles));
        mesh->recalculateBounds();
        GameObject& o = gameObject().createChild("Batch" + std::to_string(batches_));
        auto& mr = o.addComponent<MeshRenderer>(mesh, g.material);
        mr.castShadows = g.castShadows;
        mr.receiveShadows = g.receiveShadows;
        for (MeshRenderer* src : g.sources) src->setEnabled(false);
        ++batches_;
        combined_ += static_cast<int>(g.sources.size());
    }
}

}  // namespace eng
