// Mesh storage rules and the procedural meshes' geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/MeshFactory.h"

using namespace eng;

namespace {

// Checks mesh storage on small hand-written arrays, then the shapes built by MeshFactory. The
// storage tests follow one mesh through successive setter calls and read back its revision,
// bounds, index limit and buffer address. The geometry tests walk the index list three at a time,
// take the cross product of two edges as the facing direction, and compare it with the vertex
// normals, the centre or the z axis. Tests share no mesh, but the last one changes the global
// quiet flag of the log and must put it back.
TEST(Mesh, EverySetBumpsTheRevisionAndBoundsStayAsSet) {
    Mesh m("m");
    uint64_t r = m.revision();
    std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.setVertices(v);
    EXPECT_GT(m.revision(), r);
    // Bounds are a centre and half sizes, so this box spans -5000 to 5000 on each axis. The x of
    // 9000 set next lies outside it, which makes any hidden recalculation visible.
    m.setBounds({{0, 0, 0}, {5000, 5000, 5000}});
    std::vector<Vec3> far{{9000, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.setVertices(far);  // bounds are never derived behind the caller's back
    EXPECT_EQ(m.bounds().extents, Vec3(5000, 5000, 5000));
    m.recalculateBounds();
    EXPECT_EQ(m.bounds().max(), Vec3(9000, 1, 0));
    EXPECT_EQ(m.bounds().min(), Vec3(0, 0, 0));

    r = m.revision();
    // Alpha 0.5 becomes 127.5 of 255 and is stored rounded up as 128. In the second colour, red 2
    // clamps to 255 and green -1 clamps to 0.
    std::vector<Color> c{Color(1, 0, 0, 0.5f), Color(2, -1, 0), Color::white()};
    m.setColors(c);
    EXPECT_GT(m.revision(), r);
    EXPECT_EQ(m.colors()[0], Color32(255, 0, 0, 128));
    EXPECT_EQ(m.colors()[1], Color32(255, 0, 0, 255)) << "channels clamp to 0..1";
}

TEST(Mesh, IndexLimitFlagsTrianglesPastTheVertices) {
    Mesh m;
    std::vector<Vec3> v(4);
    m.setVertices(v);
    std::vector<uint32_t> ok{0, 1, 2, 2, 1, 3};
    m.setTriangles(ok);
    // The limit is one past the largest index: the largest here is 3, giving 4, which still fits
    // four vertices.
    EXPECT_EQ(m.indexLimit(), 4u);
    EXPECT_EQ(m.triangleCount(), 2u);
    // A negative index has to push the limit above the vertex count, so the single comparison of
    // limit with count catches it just like an index that is too large.
    std::vector<int> negative{0, 1, -1};
    m.setTriangles(negative);
    EXPECT_GT(m.indexLimit(), m.vertexCount());
    // Refilling with a smaller array keeps the storage (no allocation per frame).
    std::vector<uint32_t> big(12288, 0);
    m.setTriangles(big);
    // Taken after the buffer has grown to 12288 indices. Shrinking to 6 and growing back must give
    // the same address, which shows that the capacity was kept.
    const uint32_t* before = m.triangles().data();
    m.setTriangles(ok);
    std::vector<uint32_t> again(12288, 1);
    m.setTriangles(again);
    EXPECT_EQ(m.triangles().data(), before);
    m.clear();
    EXPECT_EQ(m.vertexCount(), 0u);
    EXPECT_EQ(m.indexLimit(), 0u);
}

// Every triangle of a closed convex primitive faces away from its centre and
// agrees with its vertex normals; the bounds fit the requested size.
TEST(MeshFactory, PrimitivesFaceOutwardWithFittedBounds) {
    struct Case {
        const char* name;
        std::function<MeshPtr()> make;
        Vec3 extents;
    };
    // Extents are half sizes: a box of 2, 4, 6 expects 1, 2, 3. A cylinder or capsule of radius
    // 0.5 and height 3 expects 1.5 along its axis and 0.5 across it, so the capsule's height
    // includes its round ends.
    const Case cases[] = {
        {"box", [] { return MeshFactory::box({2, 4, 6}); }, {1, 2, 3}},
        {"cylinder y", [] { return MeshFactory::cylinder(0.5f, 3, 16, Axis::Y); }, {0.5f, 1.5f, 0.5f}},
        {"cylinder x", [] { return MeshFactory::cylinder(0.5f, 3, 16, Axis::X); }, {1.5f, 0.5f, 0.5f}},
        {"cylinder z", [] { return MeshFactory::cylinder(0.5f, 3, 16, Axis::Z); }, {0.5f, 0.5f, 1.5f}},
        {"sphere", [] { return MeshFactory::sphere(2, 24, 12); }, {2, 2, 2}},
        {"capsule y", [] { return MeshFactory::capsule(0.5f, 3, 16, 6, Axis::Y); }, {0.5f, 1.5f, 0.5f}},
        {"capsule z", [] { return MeshFactory::capsule(0.5f, 3, 16, 6, Axis::Z); }, {0.5f, 0.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m = c.make();
        ASSERT_TRUE(m->hasBounds());
        EXPECT_NEAR(m->bounds().extents.x, c.extents.x, 1e-3f);
        EXPECT_NEAR(m->bounds().extents.y, c.extents.y, 1e-3f);
        EXPECT_NEAR(m->bounds().extents.z, c.extents.z, 1e-3f);
        EXPECT_LE(m->indexLimit(), m->vertexCount());
        // Normals, uvs and tangents run parallel to the vertices, so one index from the triangle
        // list reads matching entries from each array.
        EXPECT_EQ(m->normals().size(), m->vertexCount());
        EXPECT_EQ(m->uvs().size(), m->vertexCount());
        EXPECT_EQ(m->tangents().size(), m->vertexCount());
        const auto& p = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        int inward = 0, checked = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            // The winding order decides the direction of this cross product, and its length is
            // twice the triangle's area. A near-zero length therefore means there is no usable
            // direction.
            Vec3 face = cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
            if (face.length() < 1e-7f) continue;  // pole slivers
            // The primitives are centred on the origin, so the centroid doubles as the vector
            // pointing outward from the centre. On a convex shape a correctly wound face has a
            // positive dot product with it.
            Vec3 centroid = (p[t[i]] + p[t[i + 1]] + p[t[i + 2]]) / 3;
            Vec3 vn = n[t[i]] + n[t[i + 1]] + n[t[i + 2]];
            ++checked;
            if (dot(face, centroid) <= 0 || dot(face, vn) <= 0) ++inward;
        }
        // Without this, a mesh whose triangles were all skipped as slivers would pass with zero
        // inward faces.
        EXPECT_GT(checked, 0);
        EXPECT_EQ(inward, 0);
    }
}

TEST(MeshFactory, QuadFacesTheCameraLookingAlongZ) {
    MeshPtr q = MeshFactory::quad({2, 1});
    ASSERT_EQ(q->triangleCount(), 2u);
    const auto& p = q->vertices();
    const auto& t = q->triangles();
    Vec3 face = cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
    // The cross product points to the visible side, so a camera looking along +z sees the quad
    // only if its face points to -z.
    EXPECT_LT(face.z, 0);
    EXPECT_NEAR(q->bounds().extents.x, 1, 1e-5f);
    EXPECT_NEAR(q->bounds().extents.y, 0.5f, 1e-5f);
}

TEST(MeshFactory, ExtrudedStripCoversTheProfileDownToTheBottom) {
    // The third point, at y -30, lies below bottomY of -10. The lower bound must then be -30
    // rather than -10, and the width of 4 gives z from -2 to 2.
    std::vector<Vec2> profile{{0, 0}, {5, 2}, {10, -30}, {15, 1}};
    StripStyle style;
    style.bottomY = -10;
    style.topColor = Color(0, 1, 0);
    MeshPtr m = MeshFactory::extrudedStrip(profile, 4, style);
    ASSERT_TRUE(m->hasBounds());
    EXPECT_EQ(m->bounds().min(), Vec3(0, -30, -2)) << "a point below bottomY does not fold the side face";
    EXPECT_EQ(m->bounds().max(), Vec3(15, 2, 2));
    // Top: 3 segments x 2 triangles; front and back sides: 3 x 2 each.
    EXPECT_EQ(m->triangleCount(), 18u);
    const auto& p = m->vertices();
    const auto& n = m->normals();
    const auto& t = m->triangles();
    int topFaces = 0, frontFaces = 0, backFaces = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        Vec3 face = cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        // The 18 triangles counted above include these slivers. Two per side collapse at the deep
        // point, leaving 6 top, 4 front and 4 back faces.
        if (face.length() < 1e-6f) continue;  // the zero-height side under the deep point
        face = face.normalized();
        Vec3 vn = (n[t[i]] + n[t[i + 1]] + n[t[i + 2]]).normalized();
        // A dot product of 0.3 allows the averaged normal to lean about 72 degrees from the face,
        // but not to point the opposite way.
        EXPECT_GT(dot(face, vn), 0.3f) << "triangle " << i / 3 << " is wound against its normals";
        // The profile lies in the xy plane and is extruded along z, so top faces have no z
        // component while side faces point straight along -z or +z.
        if (std::abs(face.z) < 0.5f) ++topFaces;
        if (face.z < -0.99f) ++frontFaces;
        if (face.z > 0.99f) ++backFaces;
    }
    EXPECT_EQ(topFaces, 6);
    // The side toward a camera at -z: 6 triangles, less one sliver on each
    // side of the deep point (its column has no height).
    EXPECT_EQ(frontFaces, 4);
    EXPECT_EQ(frontFaces, backFaces);
    // The driving surface carries the top colour.
    EXPECT_EQ(m->colors()[0], Color32(0, 255, 0));
}

TEST(MeshFactory, DegenerateInputsGiveUsableMeshesAndALogLine) {
    // The capture has to exist before the strip is built, or the message searched for below would
    // be missed.
    LogCapture log;
    Log::setQuiet(true);
    std::vector<Vec2> one{{0, 0}};
    MeshPtr strip = MeshFactory::extrudedStrip(one, 2);
    EXPECT_EQ(strip->triangleCount(), 0u);
    EXPECT_TRUE(log.containsSubstring("at least two profile points"));
    MeshPtr box = MeshFactory::box({-1, NAN, 2});
    // A comparison with NaN is false, so the y check below rejects a NaN extent as well as a
    // negative or zero one. The valid z size of 2 must survive as a half size of 1.
    EXPECT_GT(box->bounds().extents.x, 0);
    EXPECT_GT(box->bounds().extents.y, 0);
    EXPECT_NEAR(box->bounds().extents.z, 1, 1e-6f);
    MeshPtr cap = MeshFactory::capsule(1, 0.5f);  // shorter than its two caps
    // With radius 1 the two caps alone need a height of 2, so the half height comes out as 1 and
    // not as the requested 0.25.
    EXPECT_NEAR(cap->bounds().extents.y, 1, 1e-3f);
    Log::setQuiet(false);
}

}  // namespace
