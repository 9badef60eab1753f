// The skid-mark renderer shared by the trucks' and the motorbike's wheels:
// one dynamic mesh per scene holding every streak in a ring of 2048
// sections. A wheel appends a ground point with AddSkidMark and keeps the
// returned handle for its next call (-1 starts a new streak). Each section
// with a predecessor writes one quad (four vertices, two triangles) into its
// own slot; the whole mesh goes to the renderer at most once per frame, and
// only after a change. All storage is allocated once, before the first
// frame, so adding a mark never allocates.
//
// The behaviour lives here; the scene places it under the names the wheels
// look for: `Skidmarks` (truck wheels) and `Skidmarks_Mivo` (suspension
// wheels).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color32.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Vec4.h"
#include "engine/scene/Component.h"
#include "engine/scene/FreshOnCopy.h"

namespace eng {
class MeshRenderer;
}

// One point of a streak, owned by the ring and reused when the ring wraps.
struct SkidMarkSection {
    eng::Vec3 Pos;            // ground point, lifted 0.02 along the normal
    eng::Vec3 Normal;         // ground normal
    eng::Vec4 Tangent;        // side direction of the streak, w = 1
    eng::Vec3 Posl;           // left edge: Pos + side * width / 2
    eng::Vec3 Posr;           // right edge: Pos - side * width / 2
    eng::Color32 Colour{0, 0, 0, 0};  // colour and opacity
    int LastIndex = 0;        // slot of the previous section of the streak, -1 when this one starts it
};

class SkidmarkRing : public eng::Component {
public:
    static constexpr int MaxSkidMarks = 2048;            // ring size
    static constexpr float contact_Offset = 0.02f;       // m, lift of each point along its normal
    static constexpr float MinDistance = 0.25f;          // m, smallest spacing of two sections of a streak
    static constexpr float MinDistanceSquare = 0.0625f;  // m^2, its square
    static constexpr float MaxOpacity = 1.0f;            // upper bound of an opacity
    static constexpr float kMaxGapSquare = MinDistanceSquare * 10;  // m^2, a wider gap starts a new streak
    static constexpr float kBoundsHalfSize = 5000;       // m, half-size of the mesh bounds (any track fits)

    eng::MaterialPtr skidmarksMaterial;  // material of the streak mesh, default none (the renderer's default)
    float SkidmarkWidth = 0.5f;          // m, streak width (each truck writes its skidWidth), default 0.5

    SkidmarkRing() = default;
    SkidmarkRing(const SkidmarkRing& o) = default;  // settings only; the ring starts empty

    // Appends a point with an opacity 0..1 (above 1 is taken as 1; below 0
    // adds nothing). Returns the new section's slot, `lastIndex` when the
    // point is too close to the previous one, or -1 when nothing was added.
    int AddSkidMark(eng::Vec3 pos, eng::Vec3 normal, float opacity, int lastIndex);
    // The same with a colour; a zero alpha adds nothing (-1).
    int AddSkidMark(eng::Vec3 pos, eng::Vec3 normal, eng::Color32 colour, int lastIndex);

    void awake() override;
    void start() override;
    void lateUpdate() override;

    // ---- read-outs for tests and the benchmark ----
    int markIndex() const { return rt_.markIndex; }
    const SkidMarkSection& section(int slot) const { return rt_.skidmarks[static_cast<size_t>(slot)]; }
    const eng::MeshPtr& mesh() const { return rt_.marksMesh; }
    bool meshUpdated() const { return rt_.meshUpdated; }
    int uploads() const { return rt_.uploads; }
    // Hands the mesh its arrays if they changed (the frame's upload; also run
    // by lateUpdate).
    void uploadIfChanged();

private:
    void setUp();
    void UpdateSkidmarksMesh();

    struct Runtime {
        bool ready = false;
        int markIndex = 0;                    // slot the next section takes
        std::vector<SkidMarkSection> skidmarks;
        eng::MeshPtr marksMesh;
        eng::MeshRenderer* mr = nullptr;
        std::vector<eng::Vec3> vertices, normals;
        std::vector<eng::Vec4> tangents;
        std::vector<eng::Color32> colors;
        std::vector<eng::Vec2> uvs;
        std::vector<int> triangles;
        bool meshUpdated = false;             // the arrays changed since the last upload
        bool haveSetBounds = false;           // the mesh bounds were set
        eng::Color32 black{0, 0, 0, 255};     // colour of opacity marks; alpha rewritten per call
        int uploads = 0;                      // uploads so far
    };
    eng::FreshOnCopy<Runtime> rt_;
};
