/*
 * Turns single ground points into textured quads held in a fixed ring, where slot k owns vertices
 * 4k to 4k+3 and triangle indices 6k to 6k+5. AddSkidMark fills the section at markIndex,
 * UpdateSkidmarksMesh copies that section and its predecessor into the arrays, and only then does
 * markIndex move on. The arrays reach the mesh later, in uploadIfChanged, so several marks in one
 * frame share one upload. The slots exist only after setUp, so both start and AddSkidMark call it.
 */
#include "game/vehicles/SkidmarkRing.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {
constexpr size_t kSlots = static_cast<size_t>(SkidmarkRing::MaxSkidMarks);
constexpr float kMinSideLength = 1e-5f;       // a shorter cross product gives no side direction
constexpr float kOriginSquare = 1e-10f;       // m^2, the renderer counts as at the origin within this
}  // namespace

void SkidmarkRing::awake() {
    // The streak points are world positions: the mesh must sit at the origin.
    if (transform().position().sqrLength() >= kOriginSquare) {
        transform().setPosition(eng::Vec3::zero());
        transform().setRotation(eng::Quat::identity());
    }
}

void SkidmarkRing::start() { setUp(); }

void SkidmarkRing::setUp() {
    // A wheel may add a mark before start runs here. A second pass would wipe the ring and replace
    // the mesh, so only the first call does anything.
    if (rt_.ready) return;
    rt_.ready = true;
    rt_.skidmarks.assign(kSlots, SkidMarkSection{});
    rt_.mr = gameObject().getComponent<eng::MeshRenderer>();
    if (!rt_.mr) rt_.mr = &gameObject().addComponent<eng::MeshRenderer>();
    rt_.marksMesh = std::make_shared<eng::Mesh>("Skidmarks");
    rt_.marksMesh->markDynamic();
    rt_.mr->mesh = rt_.marksMesh;
    rt_.vertices.assign(kSlots * 4, eng::Vec3::zero());
    rt_.normals.assign(kSlots * 4, eng::Vec3::zero());
    rt_.tangents.assign(kSlots * 4, eng::Vec4{});
    rt_.colors.assign(kSlots * 4, eng::Color32{0, 0, 0, 0});
    rt_.uvs.assign(kSlots * 4, eng::Vec2{});
    // With every index 0, the triangles of an unused slot have no area and draw nothing.
    rt_.triangles.assign(kSlots * 6, 0);
    rt_.mr->castShadows = false;
    rt_.mr->receiveShadows = false;
    rt_.mr->material = skidmarksMaterial;
}

int SkidmarkRing::AddSkidMark(eng::Vec3 pos, eng::Vec3 normal, float opacity, int lastIndex) {
    if (!(opacity >= 0)) return -1;  // negative (or not a number) adds nothing
    opacity = std::min(opacity, MaxOpacity);
    // The cast truncates: 0.5 gives 127.5 and so 127. An opacity under 1/255 becomes alpha 0,
    // which the colour overload turns away with -1.
    rt_.black.a = static_cast<uint8_t>(opacity * 255);
    return AddSkidMark(pos, normal, rt_.black, lastIndex);
}

int SkidmarkRing::AddSkidMark(eng::Vec3 pos, eng::Vec3 normal, eng::Color32 colour, int lastIndex) {
    if (colour.a == 0) return -1;
    setUp();
    // A handle from outside the ring starts a new streak.
    if (lastIndex < -1 || lastIndex >= MaxSkidMarks) lastIndex = -1;
    // Lifted before the distance test, because the stored Pos it is compared with is lifted too.
    pos += normal * contact_Offset;

    eng::Vec3 d;
    int prev = -1;
    if (lastIndex != -1) {
        d = pos - rt_.skidmarks[static_cast<size_t>(lastIndex)].Pos;
        const float q = d.sqrLength();
        // The old handle goes back and nothing is written, so the distance keeps growing from the
        // same section until it is large enough. A step of 0.1 m gives q = 0.01, below 0.0625.
        if (q < MinDistanceSquare) return lastIndex;
        // The limit of 0.625 m^2 is a gap of about 0.79 m. A step of 0.5 m (q = 0.25) joins the
        // streak; one of 1 m leaves prev at -1 and starts a new one.
        if (q <= kMaxGapSquare) prev = lastIndex;
    }

    const int slot = rt_.markIndex;
    SkidMarkSection& s = rt_.skidmarks[static_cast<size_t>(slot)];
    s.Colour = colour;
    s.LastIndex = prev;
    s.Normal = normal;
    s.Pos = pos;
    if (prev != -1) {
        SkidMarkSection& p = rt_.skidmarks[static_cast<size_t>(prev)];
        // The cross product points across both the travel and the normal. If the travel runs along
        // the normal it has almost no length, and the zero side then puts both edges on Pos
        // instead of dividing by nearly nothing.
        eng::Vec3 side = eng::cross(d, normal);
        const float len = side.length();
        side = len > kMinSideLength ? side / len : eng::Vec3::zero();
        const eng::Vec3 half = side * (SkidmarkWidth * 0.5f);
        s.Posl = s.Pos + half;
        s.Tangent = eng::Vec4(side, 1);
        s.Posr = s.Pos - half;
        // A streak's first section had no direction when it was added, so it takes the second
        // one's. Later sections keep their edges, which lets each quad begin exactly where the one
        // before it ended.
        if (p.LastIndex == -1) {
            p.Tangent = s.Tangent;
            p.Posl = p.Pos + half;
            p.Posr = p.Pos - half;
        }
    }
    // Works on the slot markIndex still points to, so it must run before the index advances.
    UpdateSkidmarksMesh();
    // Slot 2047 is followed by slot 0, so a full ring overwrites its oldest section first.
    rt_.markIndex = (rt_.markIndex + 1) % MaxSkidMarks;
    return slot;
}

void SkidmarkRing::UpdateSkidmarksMesh() {
    const int k = rt_.markIndex;
    const SkidMarkSection& c = rt_.skidmarks[static_cast<size_t>(k)];
    if (c.LastIndex == -1) return;  // a streak's first section draws nothing; the slot's old quad stays
    const SkidMarkSection& p = rt_.skidmarks[static_cast<size_t>(c.LastIndex)];
    const size_t v = static_cast<size_t>(k) * 4;
    rt_.vertices[v] = p.Posl;
    rt_.vertices[v + 1] = p.Posr;
    rt_.vertices[v + 2] = c.Posl;
    rt_.vertices[v + 3] = c.Posr;
    rt_.normals[v] = rt_.normals[v + 1] = p.Normal;
    rt_.normals[v + 2] = rt_.normals[v + 3] = c.Normal;
    rt_.tangents[v] = rt_.tangents[v + 1] = p.Tangent;
    rt_.tangents[v + 2] = rt_.tangents[v + 3] = c.Tangent;
    rt_.colors[v] = rt_.colors[v + 1] = p.Colour;
    rt_.colors[v + 2] = rt_.colors[v + 3] = c.Colour;
    // The first coordinate runs across the streak from left to right, the second from the
    // predecessor (0) to this section (1), so the texture spans each quad once whatever its
    // length.
    rt_.uvs[v] = {0, 0};
    rt_.uvs[v + 1] = {1, 0};
    rt_.uvs[v + 2] = {0, 1};
    rt_.uvs[v + 3] = {1, 1};
    const size_t t = static_cast<size_t>(k) * 6;
    const int b = k * 4;
    // Two triangles share the diagonal from b + 1 to b + 2 and wind the same way. Slot 3 has b =
    // 12 and gets 12, 14, 13 and 14, 15, 13.
    rt_.triangles[t] = b;
    rt_.triangles[t + 1] = b + 2;
    rt_.triangles[t + 2] = b + 1;
    rt_.triangles[t + 3] = b + 2;
    rt_.triangles[t + 4] = b + 3;
    rt_.triangles[t + 5] = b + 1;
    rt_.meshUpdated = true;
}

void SkidmarkRing::lateUpdate() { uploadIfChanged(); }

void SkidmarkRing::uploadIfChanged() {
    if (!rt_.meshUpdated || !rt_.marksMesh) return;
    rt_.meshUpdated = false;
    eng::Mesh& m = *rt_.marksMesh;
    m.setVertices(rt_.vertices);
    m.setNormals(rt_.normals);
    m.setTangents(rt_.tangents);
    m.setTriangles(rt_.triangles);
    m.setColors(rt_.colors);
    m.setUVs(rt_.uvs);
    // The bounds are fixed around the origin and do not follow the marks, so the first upload is
    // enough to set them.
    if (!rt_.haveSetBounds) {
        m.setBounds({eng::Vec3::zero(), eng::Vec3(kBoundsHalfSize, kBoundsHalfSize, kBoundsHalfSize)});
        rt_.haveSetBounds = true;
    }
    if (rt_.mr) rt_.mr->mesh = rt_.marksMesh;
    ++rt_.uploads;
}
