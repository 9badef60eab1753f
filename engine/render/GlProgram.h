// A compiled and linked GLSL program with cached uniform locations.
// Internal to the GL renderer; needs the GL context current.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Mat4.h"

namespace eng {

class GlProgramCache;

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles both stages after `header`; false (and a log line with the
    // compiler's message) on failure. With a cache, a kept binary of the
    // same sources on the same driver is loaded instead, and a freshly
    // linked program is kept for the next start.
    bool build(const std::string& name, const char* header, const char* vertex, const char* fragment,
               GlProgramCache* cache = nullptr);
    bool ok() const { return id_ != 0; }
    void use() const;
    uint32_t id() const { return id_; }
    // Uniform location (-1 when the program has none of that name; setting
    // -1 is a no-op in GL).
    int loc(const char* name) const;

    static void set(int loc, int v);
    static void set(int loc, float v);
    static void set(int loc, const Vec2& v);
    static void set(int loc, const Vec3& v);
    static void set(int loc, const Color& c);
    static void set(int loc, const Mat4& m);
    static void setMat3(int loc, const Mat4& m);  // upper 3x3

private:
    uint32_t id_ = 0;
};

}  // namespace eng
