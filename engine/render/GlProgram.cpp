/*
 * Builds linked GL programs from a shared header plus vertex and fragment bodies, and uploads
 * uniform values to them. A build first asks the cache for a kept program and compiles and links
 * only when that gives nothing. The uniform setters write to whichever program is current, so
 * use() has to come before them.
 */
#include "engine/render/GlProgram.h"

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlProgramCache.h"

namespace eng {

namespace {

// Returns 0 after logging the driver's message; the header goes in as the first string, ahead of
// the body.
GLuint compile(const std::string& name, GLenum stage, const char* header, const char* body) {
    GLuint s = glCreateShader(stage);
    const char* parts[2] = {header, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char msg[1024] = {};
        glGetShaderInfoLog(s, sizeof msg, nullptr, msg);
        Log::error("shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + msg);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    // Without a live context there is nothing left to call GL on, so the id is just dropped.
    if (id_ && glContextAlive()) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& name, const char* header, const char* vertex, const char* fragment,
                      GlProgramCache* cache) {
    std::string sources;
    if (cache && cache->enabled()) {
        // Stays empty when there is no enabled cache, which the later steps test to skip the hint
        // and the store.
        sources = std::string(header) + "\n// vertex\n" + vertex + "\n// fragment\n" + fragment;
        if (GLuint kept = cache->load(name, sources)) {
            if (id_) glDeleteProgram(id_);
            id_ = kept;
            return true;
        }
    }
    GLuint vs = compile(name, GL_VERTEX_SHADER, header, vertex);
    GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, header, fragment) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // The hint only takes effect at the next link, so it must precede glLinkProgram.
    if (!sources.empty()) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char msg[1024] = {};
        glGetProgramInfoLog(p, sizeof msg, nullptr, msg);
        Log::error("shader " + name + " does not link: " + msg);
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves it
    // usable. Locations fetched from it must be queried again.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    if (!sources.empty()) cache->store(name, sources, p);
    return true;
}

void GlProgram::use() const { glUseProgram(id_); }
// GL silently ignores uploads to location -1, so setting an absent uniform is harmless.
int GlProgram::loc(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }
void GlProgram::set(int loc, int v) { glUniform1i(loc, v); }
void GlProgram::set(int loc, float v) { glUniform1f(loc, v); }
void GlProgram::set(int loc, const Vec2& v) { glUniform2f(loc, v.x, v.y); }
void GlProgram::set(int loc, const Vec3& v) { glUniform3f(loc, v.x, v.y, v.z); }
void GlProgram::set(int loc, const Color& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }
void GlProgram::set(int loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, m.m); }

void GlProgram::setMat3(int loc, const Mat4& m) {
    // Takes the upper-left 3x3 by skipping every fourth float (3, 7, 11) and the last column (12
    // to 15).
    const float n[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
    glUniformMatrix3fv(loc, 1, GL_FALSE, n);
}

}  // namespace eng
