/*
 * Mirrors meshes and textures on the GPU, creating an entry on first request and refreshing it
 * when the stored revision differs from the resource's. Each request stamps the entry with the
 * caller's frame number, and evict() later frees entries by that stamp, so both must be fed the
 * same frame counter. Meshes pass through upload(), which validates the indices and then fills one
 * buffer per attribute through uploadAttribute(). Textures also track filter and wrap settings,
 * which can change without new pixels.
 */
#include "engine/render/GlResources.h"

#include <type_traits>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"

namespace eng {

GlResources::GlResources() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlResources::~GlResources() {
    if (!glContextAlive()) return;
    for (auto& [id, g] : meshes_) release(g);
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
}

void GlResources::release(GlMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    // GL ignores zero names here, so an entry without buffers is fine; the reset that follows
    // prevents a second delete of the same names.
    glDeleteBuffers(6, g.buffers);
    g = GlMesh{};
}

const GlMesh* GlResources::mesh(const Mesh& m, uint64_t frame) {
    auto [it, inserted] = meshes_.try_emplace(m.gpuId());
    // References into an unordered_map survive rehashing, so the pointer returned below stays
    // valid until evict() erases this entry, even when other meshes are added.
    GlMesh& g = it->second;
    if (inserted) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(6, g.buffers);
    }
    g.lastUsed = frame;
    // A new entry starts at revision 0, so the first upload depends on the mesh's own revision
    // being nonzero.
    if (g.revision != m.revision()) upload(m, g);
    return g.drawable ? &g : nullptr;
}

template <class T>
void GlResources::uploadAttribute(GlMesh& g, int slot, int location, int components, uint32_t type,
                                  bool normalized, const std::vector<T>& data, const T& fallback, size_t count,
                                  const Mesh& m, const char* what) {
    const std::vector<T>* src = &data;
    std::vector<T>* scratch = nullptr;
    if constexpr (std::is_same_v<T, Vec3>) scratch = &scratchVec3_;
    if constexpr (std::is_same_v<T, Vec4>) scratch = &scratchVec4_;
    if constexpr (std::is_same_v<T, Vec2>) scratch = &scratchVec2_;
    if constexpr (std::is_same_v<T, Color32>) scratch = &scratchColor_;
    // A wrong-sized array is replaced as a whole, not padded: 3 normals for 4 vertices gives all 4
    // the fallback. An empty array is an ordinary omission and is not logged.
    if (data.size() != count) {
        if (!data.empty() && !g.reported) {
            Log::error("mesh " + m.name() + ": " + std::to_string(data.size()) + " " + what + " for " +
                       std::to_string(count) + " vertices; using defaults");
            g.reported = true;
        }
        scratch->assign(count, fallback);
        src = scratch;
    }
    const GLenum usage = m.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // glVertexAttribPointer records the buffer bound at that moment, so this bind has to come
    // before it, with the mesh's vertex array already bound.
    glBindBuffer(GL_ARRAY_BUFFER, g.buffers[slot]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(T)), src->empty() ? nullptr : src->data(), usage);
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), components, type, normalized ? GL_TRUE : GL_FALSE, sizeof(T), nullptr);
}

void GlResources::upload(const Mesh& m, GlMesh& g) {
    // Stored before validation, so a broken mesh is checked once per revision and not on every
    // frame.
    g.revision = m.revision();
    const size_t count = m.vertexCount();
    // Drops an incomplete last triangle: 7 indices give 7 / 3 * 3 = 6.
    g.indexCount = static_cast<int>(m.triangles().size() / 3 * 3);
    // indexLimit() is one past the highest index, so with 4 vertices a limit of 4 is fine and 5
    // would read beyond the buffers.
    g.drawable = count > 0 && g.indexCount > 0 && m.indexLimit() <= count;
    if (!g.drawable) {
        if (count > 0 && m.indexLimit() > count && !g.reported) {
            Log::error("mesh " + m.name() + ": triangle index " + std::to_string(m.indexLimit() - 1) +
                       " past its " + std::to_string(count) + " vertices; not drawn");
            g.reported = true;
        }
        return;
    }
    glBindVertexArray(g.vao);
    uploadAttribute(g, 0, 0, 3, GL_FLOAT, false, m.vertices(), Vec3{}, count, m, "positions");
    uploadAttribute(g, 1, 1, 3, GL_FLOAT, false, m.normals(), Vec3::up(), count, m, "normals");
    uploadAttribute(g, 2, 2, 4, GL_UNSIGNED_BYTE, true, m.colors(), Color32{}, count, m, "colours");
    uploadAttribute(g, 3, 3, 2, GL_FLOAT, false, m.uvs(), Vec2{}, count, m, "uvs");
    uploadAttribute(g, 4, 4, 4, GL_FLOAT, false, m.tangents(), Vec4(1, 0, 0, 1), count, m, "tangents");
    // The index buffer binding is part of the vertex array's state, so it is made while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[5]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(g.indexCount) * sizeof(uint32_t)), m.triangles().data(),
                 m.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindVertexArray(0);
}

uint32_t GlResources::texture(const Texture* t, uint64_t frame) {
    if (!t || !t->valid()) return white_;
    auto [it, inserted] = textures_.try_emplace(t->gpuId.value());
    GlTexture& g = it->second;
    if (inserted) glGenTextures(1, &g.id);
    g.lastUsed = frame;
    // The texture is bound only when something changed, so callers must bind the returned name
    // themselves. A refresh replaces whatever the active texture unit had bound.
    if (g.revision != t->revision || g.linear != t->filterLinear || g.repeat != t->repeat) {
        glBindTexture(GL_TEXTURE_2D, g.id);
        if (g.revision != t->revision) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->rgba.data());
            // Built even for nearest filtering, because a later switch to linear changes only the
            // parameters and then needs the smaller levels.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        GLint mag = t->filterLinear ? GL_LINEAR : GL_NEAREST;
        GLint min = t->filterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST;
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.revision = t->revision;
        g.linear = t->filterLinear;
        g.repeat = t->repeat;
    }
    return g.id;
}

void GlResources::evict(uint64_t frame, uint64_t maxAge) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // With maxAge 500, an entry last used in frame 100 survives frame 600 (age 500) and is
        // freed in frame 601. The subtraction is unsigned, so frame must not be behind lastUsed.
        if (frame - it->second.lastUsed > maxAge) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame - it->second.lastUsed > maxAge) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
