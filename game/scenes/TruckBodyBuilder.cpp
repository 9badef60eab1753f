/*
 * Assembles a truck from scaled unit shapes, each hung as a child object under one root. build()
 * fetches the spec and its paint, buildShape() lays the frame, the hull of the chosen silhouette
 * and the trim, and then a batcher and, on request, wheels are added. A silhouette method returns
 * the height of its deck, from which stripes and lamps are placed, so the trim has to come last.
 * Meshes and paints belong to the builder and are shared by the trucks it makes.
 */
#include "game/scenes/TruckBodyBuilder.h"

#include <algorithm>

#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"

namespace td {

namespace {

eng::MaterialPtr lit(eng::Color c) { return eng::Material::make(c); }

eng::MaterialPtr glow(eng::Color c) { return eng::Material::glow(c); }

}  // namespace

TruckBodyBuilder::TruckBodyBuilder(const TruckCatalog& trucks, const TruckRigSettings& rig) : trucks_(trucks), rig_(rig) {
    // The layout treats each mesh as 1 across (radius 0.5 for cylinder and sphere), so a part's
    // scale is also its full size.
    box_ = eng::MeshFactory::box();
    cylX_ = eng::MeshFactory::cylinder(0.5f, 1, 20, eng::Axis::X);
    sphere_ = eng::MeshFactory::sphere(0.5f, 16, 10);
    // One empty slot per truck, never resized later, so references handed out by paint() stay
    // valid while the builder lives.
    paints_.resize(static_cast<size_t>(trucks.count()));
}

// Fills a slot on first use, with body as the sign that it is done; later calls return the same
// materials. An index out of range is pulled to the nearest truck: with 6 trucks, 9 gives the
// paint of 5.
const TruckPaint& TruckBodyBuilder::paint(int index) {
    index = std::clamp(index, 0, trucks_.count() - 1);
    TruckPaint& p = paints_[static_cast<size_t>(index)];
    if (!p.body) {
        const TruckSpec& t = trucks_.truck(index);
        p.body = lit(t.bodyColor);
        p.accent = lit(t.accentColor);
        p.window = lit(t.windowColor);
        p.frame = lit({0.12f, 0.12f, 0.13f});
        p.tyre = lit(t.tyreColor);
        p.rim = lit(t.rimColor);
        p.lamp = glow({1.0f, 0.95f, 0.7f});
        p.tail = glow({0.9f, 0.1f, 0.08f});
    }
    return p;
}

float TruckBodyBuilder::tyreRadius(int index) const { return rig_.wheelRadius * trucks_.truck(index).wheelScale; }

// Even numbers are left and the first two are front: 0 front left, 1 front right, 2 rear left, 3
// rear right. With a wheel base of 3 and a half track of 1, wheel 2 stands at x -1, z -1.5.
eng::Vec3 TruckBodyBuilder::wheelPosition(int i) const {
    float x = (i % 2 == 0) ? -rig_.trackHalfWidth : rig_.trackHalfWidth;
    float z = (i < 2) ? rig_.wheelBase * 0.5f : -rig_.wheelBase * 0.5f;
    return {x, rig_.axleHeight, z};
}

eng::GameObject& TruckBodyBuilder::part(eng::GameObject& parent, const char* name, eng::Vec3 pos, eng::Vec3 size,
                                        const eng::MeshPtr& mesh, const eng::MaterialPtr& mat) {
    eng::GameObject& o = parent.createChild(name, pos);
    o.transform().setLocalScale(size);
    o.addComponent<eng::MeshRenderer>(mesh, mat);
    return o;
}

TruckBodyBuilder::WheelParts TruckBodyBuilder::addWheelParts(eng::GameObject& wheel) {
    WheelParts w;
    float d = rig_.wheelRadius * 2;
    // These looks last until a TruckLook is enabled, which rescales all three parts and swaps in
    // its own materials if it has them.
    eng::MaterialPtr tyre = lit({0.08f, 0.08f, 0.08f}), rim = lit({0.75f, 0.75f, 0.78f});
    w.tyre = &part(wheel, "Tyre", {}, {rig_.wheelWidth, d, d}, cylX_, tyre);
    // The rim is 0.04 wider than the tyre and the spoke 0.06, so they show by 0.02 and 0.03 on
    // each side. TruckLook repeats these margins, so change them together.
    w.rim = &part(wheel, "Rim", {}, {rig_.wheelWidth + 0.04f, d * 0.55f, d * 0.55f}, cylX_, rim);
    w.spoke = &part(wheel, "Spoke", {}, {rig_.wheelWidth + 0.06f, d * 0.52f, 0.1f}, box_, rim);
    return w;
}

// baseY is the cabin's floor and zc its middle along z. Panes and stripe are moved out by half
// their thickness, so a pane 0.02 thick, centred 0.01 outside, touches the wall with its inner
// face.
void TruckBodyBuilder::buildCabin(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float baseY,
                                  float zc, float length, float height) {
    float w = t.bodySize.z * 0.9f;
    part(root, "Cabin", {0, baseY + height * 0.5f, zc}, {w, height, length}, box_, p.body);
    // Side windows on both sides, a windshield at the front and a roof stripe.
    for (float sx : {-1.0f, 1.0f})
        part(root, "SideWindow", {sx * (w * 0.5f + 0.01f), baseY + height * 0.58f, zc + length * 0.05f},
             {0.02f, height * 0.5f, length * 0.7f}, box_, p.window);
    part(root, "Windshield", {0, baseY + height * 0.58f, zc + length * 0.5f + 0.01f}, {w * 0.86f, height * 0.55f, 0.02f},
         box_, p.window);
    part(root, "RoofStripe", {0, baseY + height + 0.015f, zc}, {w * 0.3f, 0.03f, length * 0.95f}, box_, p.accent);
}

// Stripes and lamps hang from topY and so follow the silhouette, while bumpers keep a fixed height
// and fenders follow the wheels.
void TruckBodyBuilder::buildTrim(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float topY) {
    float L = t.bodySize.x, W = t.bodySize.z;
    // Stripes, bumpers and lamps.
    for (float sx : {-1.0f, 1.0f}) {
        part(root, "Stripe", {sx * (W * 0.5f + 0.01f), topY - 0.18f, 0}, {0.02f, 0.1f, L * 0.92f}, box_, p.accent);
        part(root, "HeadLamp", {sx * W * 0.32f, topY - 0.15f, L * 0.5f + 0.01f}, {0.26f, 0.14f, 0.03f}, box_, p.lamp);
        part(root, "TailLamp", {sx * W * 0.36f, topY - 0.15f, -L * 0.5f - 0.01f}, {0.2f, 0.12f, 0.03f}, box_, p.tail);
    }
    part(root, "FrontBumper", {0, -0.12f, L * 0.5f + 0.08f}, {W * 0.95f, 0.2f, 0.16f}, box_, p.accent);
    part(root, "RearBumper", {0, -0.12f, -L * 0.5f - 0.08f}, {W * 0.95f, 0.2f, 0.16f}, box_, p.accent);
    // Fenders over the four wheels.
    float r = rig_.wheelRadius * t.wheelScale;
    for (int i = 0; i < 4; ++i) {
        eng::Vec3 wp = wheelPosition(i);
        // Moved out by 0.05, a fender 0.12 wider than the tyre overhangs it by 0.11 outside and
        // 0.01 inside.
        float fx = wp.x + (wp.x < 0 ? -0.05f : 0.05f);
        part(root, "Fender", {fx, wp.y + r + 0.07f, wp.z}, {t.tyreWidth + 0.12f, 0.1f, r * 2.1f}, box_, p.accent);
    }
}

// Each silhouette returns the height of its body's top (where the trim goes).
float TruckBodyBuilder::pickup(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.6f;
    // Centred at half its height above base, the hull ends exactly at top, where the cabin stands.
    part(root, "Hull", {0, base + H * 0.3f, 0}, {W, H * 0.6f, L}, box_, p.body);
    float cl = L * t.cabinLength;
    // The cabin's front stays at 0.18 L + 0.3 whatever its length, so a longer cabin grows
    // backwards. With L 5 and cabinLength 0.3 it is 1.5 long, centred at 0.45 and ends in front at
    // 1.2.
    buildCabin(root, t, p, top, L * 0.5f - L * 0.32f - cl * 0.5f + 0.3f, cl, t.cabinHeight);
    for (float sx : {-1.0f, 1.0f})
        part(root, "BedRail", {sx * W * 0.47f, top + 0.08f, -L * 0.3f}, {0.08f, 0.16f, L * 0.36f}, box_, p.accent);
    return top;
}

float TruckBodyBuilder::monster(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.75f;
    part(root, "Hull", {0, base + H * 0.375f, 0}, {W, H * 0.75f, L}, box_, p.body);
    // barZ lies 0.15 behind the cabin's back wall, so posts 0.1 thick clear it by 0.1.
    float cl = L * t.cabinLength, barZ = -L * 0.05f - cl * 0.5f - 0.15f, ch = t.cabinHeight;
    buildCabin(root, t, p, top, -L * 0.05f, cl, ch);
    for (float sx : {-1.0f, 1.0f})
        part(root, "RollBarPost", {sx * W * 0.4f, top + ch * 0.6f, barZ}, {0.1f, ch * 1.2f, 0.1f}, box_, p.accent);
    part(root, "RollBarTop", {0, top + ch * 1.2f, barZ}, {W * 0.9f, 0.1f, 0.1f}, box_, p.accent);
    return top;
}

// An open cage of four posts replaces buildCabin(), so cabinLength and cabinHeight size the cage
// here.
float TruckBodyBuilder::buggy(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.35f;
    part(root, "Hull", {0, base + H * 0.175f, 0}, {W, H * 0.35f, L}, box_, p.body);
    part(root, "Nose", {0, top + 0.1f, L * 0.32f}, {W * 0.8f, 0.2f, L * 0.3f}, box_, p.body);
    float ch = t.cabinHeight + 0.3f, cz = -L * 0.08f, cl = L * t.cabinLength;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-0.5f, 0.5f})
            part(root, "CagePost", {sx * W * 0.42f, top + ch * 0.5f, cz + sz * cl}, {0.08f, ch, 0.08f}, box_, p.accent);
    part(root, "CageTop", {0, top + ch, cz}, {W * 0.9f, 0.08f, cl + 0.08f}, box_, p.accent);
    part(root, "Seat", {0, top + 0.25f, cz - cl * 0.2f}, {W * 0.4f, 0.5f, 0.25f}, box_, p.frame);
    part(root, "Driver", {0, top + 0.65f, cz}, {0.35f, 0.35f, 0.35f}, sphere_, p.window);
    return top;
}

float TruckBodyBuilder::van(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.6f;
    part(root, "Hull", {0, base + H * 0.3f, 0}, {W, H * 0.6f, L}, box_, p.body);
    // The cabin takes at least 60 percent of the length: cabinLength 0.3 gives 0.55, raised to
    // 0.6, while 0.4 gives 0.65. Its back is flush with the hull's, and the rest is left as nose.
    float cl = L * std::max(0.6f, t.cabinLength + 0.25f);
    buildCabin(root, t, p, top, -L * 0.5f + cl * 0.5f, cl, t.cabinHeight + 0.25f);
    return top;
}

float TruckBodyBuilder::wedge(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.6f;
    // The hull ends at 0.3 L and the nose starts at about 0.2 L, so they overlap where the tilted
    // nose joins.
    part(root, "Hull", {0, base + H * 0.3f, -L * 0.1f}, {W, H * 0.6f, L * 0.8f}, box_, p.body);
    auto& nose = part(root, "Nose", {0, base + H * 0.22f, L * 0.36f}, {W, H * 0.35f, L * 0.32f}, box_, p.body);
    nose.transform().setLocalRotation(eng::Quat::euler(12, 0, 0));
    buildCabin(root, t, p, top, -L * 0.08f, L * t.cabinLength * 0.8f, t.cabinHeight * 0.8f);
    part(root, "SpoilerWing", {0, top + 0.45f, -L * 0.47f}, {W, 0.06f, 0.35f}, box_, p.accent);
    for (float sx : {-1.0f, 1.0f})
        part(root, "SpoilerPost", {sx * W * 0.35f, top + 0.22f, -L * 0.47f}, {0.06f, 0.45f, 0.06f}, box_, p.accent);
    return top;
}

float TruckBodyBuilder::dome(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p, float base) {
    float L = t.bodySize.x, H = t.bodySize.y, W = t.bodySize.z, top = base + H * 0.6f;
    part(root, "Hull", {0, base + H * 0.3f, 0}, {W, H * 0.6f, L}, box_, p.body);
    float cl = L * t.cabinLength * 1.3f, ch = t.cabinHeight;
    // The sphere is centred on the deck, so with twice cabinHeight as its height exactly
    // cabinHeight shows above.
    part(root, "Dome", {0, top, -L * 0.02f}, {W * 0.85f, ch * 2, cl}, sphere_, p.body);
    part(root, "DomeWindow", {0, top + ch * 0.35f, -L * 0.02f + cl * 0.22f}, {W * 0.75f, ch * 0.7f, cl * 0.5f}, sphere_,
         p.window);
    return top;
}

void TruckBodyBuilder::buildShape(eng::GameObject& root, const TruckSpec& t, const TruckPaint& p) {
    const float base = -0.12f;  // bottom of the body above the chassis centre
    part(root, "Frame", {0, -0.3f, 0}, {t.bodySize.z * 0.6f, 0.22f, t.bodySize.x * 0.95f}, box_, p.frame);
    // A shape without a case would get just the frame, and trim placed from height 0. A new
    // silhouette needs a case here and must return its deck height.
    float top = 0;
    switch (t.shape) {
        case BodyShape::Pickup: top = pickup(root, t, p, base); break;
        case BodyShape::Monster: top = monster(root, t, p, base); break;
        case BodyShape::Buggy: top = buggy(root, t, p, base); break;
        case BodyShape::Van: top = van(root, t, p, base); break;
        case BodyShape::Wedge: top = wedge(root, t, p, base); break;
        case BodyShape::Dome: top = dome(root, t, p, base); break;
    }
    buildTrim(root, t, p, top);
}

eng::GameObject& TruckBodyBuilder::build(eng::GameObject& parent, int index, bool withWheels) {
    const TruckSpec& t = trucks_.truck(index);
    const TruckPaint& p = paint(index);
    eng::GameObject& root = parent.createChild("Body" + std::to_string(index));
    buildShape(root, t, p);
    // The shell's parts never move on the body: a few meshes once it shows (wheels below turn).
    root.addComponent<eng::StaticBatcher>().directChildrenOnly = true;
    // Tyres and rims are grandchildren of the root, so directChildrenOnly keeps them out of the
    // batch. Their centres stay at axle height, so larger tyres reach lower.
    if (withWheels) {
        float d = tyreRadius(index) * 2;
        for (int i = 0; i < 4; ++i) {
            eng::GameObject& w = root.createChild("Wheel" + std::to_string(i), wheelPosition(i));
            part(w, "Tyre", {}, {t.tyreWidth, d, d}, cylX_, p.tyre);
            part(w, "Rim", {}, {t.tyreWidth + 0.04f, d * 0.55f, d * 0.55f}, cylX_, p.rim);
        }
    }
    root.setActive(false);
    return root;
}

}  // namespace td
