// GLSL sources of the renderer. Each body is written once and compiled after
// a header: "#version 330 core" on desktop, "#version 300 es" plus default
// precisions on ES 3.0, so nothing outside ES 3.0 may be used here.
#pragma once

namespace eng::glsl {

// GLSL wants #version ahead of all other code, so it lives in the header and the bodies must not
// carry one.
inline constexpr const char* kDesktopHeader = "#version 330 core\n";
// ES fragment shaders have no default precision for float, and sampler2DShadow has none in any
// stage, so the shared bodies would not compile without these lines.
inline constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

// ---- lit / unlit meshes ----
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMat * aNormal;
    vColor = aColor;
    vUV = vec2(aUV.x, 1.0 - aUV.y);
    vShadowPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Back faces flip the normal, so both sides are lit. Shadows average 9 comparisons around the
// point; the depth bias grows from 0.0004 facing the light to 0.0015 at grazing angles, and points
// outside the map count as lit. Local lights fade as (1 - d²/r²)²: at distance 5 with range 10
// that is 0.75² = 0.5625, reaching 0 at the range. A spot's outer cosine must be below its inner
// one, since smoothstep is undefined otherwise. The arrays hold 4 lights, and the loop stops there
// even if uLocalCount is larger.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUseTexture;
uniform int uVertexColors;
uniform int uLit;
uniform sampler2D uTex;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uHasDir;
uniform vec3 uDirToLight;
uniform vec3 uDirColor;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uLocalCount;
uniform vec4 uLocalPos[4];    // xyz position, w range
uniform vec4 uLocalColor[4];  // rgb colour * intensity
uniform vec4 uLocalDir[4];    // xyz direction the light shines, w: 1 spot, 0 point
uniform vec4 uLocalCone[4];   // x cos(outer half angle), y cos(inner half angle)
layout(location = 0) out vec4 oColor;

float shadowFactor(vec3 n, vec3 l) {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0015 * (1.0 - dot(n, l)), 0.0004);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}

void main() {
    vec4 base = uColor;
    if (uVertexColors != 0) base *= vColor;
    if (uUseTexture != 0) base *= texture(uTex, vUV);
    if (uLit == 0) {
        oColor = vec4(base.rgb + uEmission, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 light = uAmbient;
    if (uHasDir != 0) {
        float ndl = max(dot(n, uDirToLight), 0.0);
        vec3 h = normalize(uDirToLight + v);
        float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 32.0) * 0.15 : 0.0;
        light += uDirColor * (ndl + spec) * shadowFactor(n, uDirToLight);
    }
    for (int i = 0; i < 4; ++i) {
        if (i >= uLocalCount) break;
        vec3 d = uLocalPos[i].xyz - vWorldPos;
        float dist = length(d);
        float range = uLocalPos[i].w;
        if (dist >= range) continue;
        vec3 l = d / max(dist, 1e-4);
        float att = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
        att *= att;
        if (uLocalDir[i].w > 0.5) {
            float c = dot(-l, uLocalDir[i].xyz);
            att *= smoothstep(uLocalCone[i].x, uLocalCone[i].y, c);
        }
        light += uLocalColor[i].rgb * max(dot(n, l), 0.0) * att;
    }
    oColor = vec4(base.rgb * light + uEmission, base.a);
}
)";

// ---- shadow map (depth only) ----
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written without any shader output, so the body stays empty.
inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// ---- sky gradient: one full-screen triangle, no vertex buffers ----
inline constexpr const char* kSkyVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = p.y;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The vertex stage turns vertex ids 0, 1 and 2 into (0,0), (2,0) and (0,2), which become clip
// positions (-1,-1), (3,-1) and (-1,3): one triangle covering the screen. vHeight therefore runs
// from 0 at the bottom edge to 1 at the top, giving uBottom and uTop there. Depth equals w, which
// puts the sky on the far plane.
inline constexpr const char* kSkyFragment = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
layout(location = 0) out vec4 oColor;
void main() { oColor = mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)); }
)";

// ---- particles: camera-facing quads built on the CPU, in world space ----
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
void main() {
    vColor = aColor;
    vUV = aUV;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Without a texture the quad becomes a soft disc: full alpha up to radius 0.4, half at 0.7 and
// none from 1.0, so the corners at about 1.41 vanish. Nearly invisible pixels are discarded, which
// spares them blending. The V flip applies to textured particles only.
inline constexpr const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vUV;
uniform int uUseTexture;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 c = vColor;
    if (uUseTexture != 0) {
        c *= texture(uTex, vec2(vUV.x, 1.0 - vUV.y));
    } else {
        float r = length(vUV * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.4, 1.0, r);
    }
    if (c.a <= 0.002) discard;
    oColor = c;
}
)";

// ---- user interface: quads in window pixels, origin top-left ----
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform vec2 uViewport;
out vec4 vColor;
out vec2 vUV;
void main() {
    vColor = aColor;
    vUV = aUV;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// The texture is sampled unconditionally, so a plain coloured quad needs a white texture bound. V
// is not flipped here, unlike in the mesh shader. The vertex stage maps pixels to clip space with
// y reversed: in an 800x600 viewport, (0,0) becomes (-1,1) and (800,600) becomes (1,-1).
inline constexpr const char* kUiFragment = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; }
)";

}  // namespace eng::glsl
