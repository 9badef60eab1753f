// GPU copies of meshes and textures, looked up by the resource's GpuId and
// refreshed when its revision changes. Entries unused for a while are freed,
// so meshes and textures that the game dropped do not pile up on the GPU.
// Internal to the GL renderer; needs the GL context current.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace eng {

struct GlMesh {
    uint32_t vao = 0;
    uint32_t buffers[6] = {};  // positions, normals, colours, uvs, tangents, indices
    uint64_t revision = 0;
    int indexCount = 0;
    bool drawable = false;     // false: bad indices, skipped
    bool reported = false;     // a problem with this mesh was logged
    uint64_t lastUsed = 0;
};

struct GlTexture {
    uint32_t id = 0;
    uint32_t revision = 0;
    bool linear = true;
    bool repeat = false;
    uint64_t lastUsed = 0;
};

class GlResources {
public:
    GlResources();
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // The mesh's current GPU copy (uploaded if needed), or nullptr when it
    // has nothing drawable.
    const GlMesh* mesh(const Mesh& m, uint64_t frame);
    // The texture's GL name; the white texture for nullptr or invalid ones.
    uint32_t texture(const Texture* t, uint64_t frame);
    uint32_t whiteTexture() const { return white_; }
    // Frees entries not used in the last `maxAge` frames.
    void evict(uint64_t frame, uint64_t maxAge);
    size_t meshCount() const { return meshes_.size(); }
    size_t textureCount() const { return textures_.size(); }

private:
    void upload(const Mesh& m, GlMesh& g);
    template <class T>
    void uploadAttribute(GlMesh& g, int slot, int location, int components, uint32_t type, bool normalized,
                         const std::vector<T>& data, const T& fallback, size_t count, const Mesh& m,
                         const char* what);
    static void release(GlMesh& g);

    std::unordered_map<uint64_t, GlMesh> meshes_;
    std::unordered_map<uint64_t, GlTexture> textures_;
    uint32_t white_ = 0;
    // Scratch for attributes a mesh does not supply (kept between uploads).
    std::vector<Vec3> scratchVec3_;
    std::vector<Vec4> scratchVec4_;
    std::vector<Vec2> scratchVec2_;
    std::vector<Color32> scratchColor_;
};

}  // namespace eng
