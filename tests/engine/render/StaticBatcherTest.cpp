// Props that never move are drawn as one mesh per material and cell; the
// batch rides with the batcher's object and keeps the props' shapes.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/StaticBatcher.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

int drawn(const Renderer& r) {
    int n = 0;
    for (const MeshRenderer* mr : r.meshRenderers())
        if (mr->isActiveAndEnabled()) ++n;
    return n;
}

}  // namespace

TEST(StaticBatcher, CombinesByMaterialAndCellAndMovesWithItsObject) {
    World w;
    auto& r = w.emplaceSystem<NullRenderer>();
    auto box = MeshFactory::box();
    auto red = Material::make({1, 0, 0}), green = Material::make({0, 1, 0});
    GameObject& root = w.createObject("Props", {10, 0, 0});
    // Cells of 40 m: three red boxes near the start, one far away, two green ones.
    const float xs[] = {0, 5, 12, 100};
    for (float x : xs) root.createChild("Red", {x, 0, 0}).addComponent<MeshRenderer>(box, red);
    for (float x : {2.0f, 4.0f}) {
        GameObject& g = root.createChild("Green", {x, 1, 0});
        g.transform().setLocalScale({2, 1, 1});
        g.addComponent<MeshRenderer>(box, green);
    }
    auto& batcher = root.addComponent<StaticBatcher>();
    w.step(1.0f / 60);
    w.step(1.0f / 60);  // the batches wake in the next frame
    // Red near the start and green get a batch each; the lone far red box stays as it is.
    EXPECT_EQ(batcher.batches(), 2);
    EXPECT_EQ(batcher.combined(), 5);
    EXPECT_EQ(drawn(r), 3);
    const MeshRenderer* greenBatch = nullptr;
    for (const MeshRenderer* mr : r.meshRenderers())
        if (mr->isActiveAndEnabled() && mr->material == green) greenBatch = mr;
    ASSERT_NE(greenBatch, nullptr);
    EXPECT_EQ(greenBatch->mesh->vertexCount(), 2 * box->vertexCount());
    // Two boxes 2 m wide at local x 2 and 4, 1 m up: world x from 11 to 15.
    Bounds b = greenBatch->mesh->bounds();
    Vec3 lo = greenBatch->transform().transformPoint(b.min()), hi = greenBatch->transform().transformPoint(b.max());
    EXPECT_NEAR(lo.x, 11, 1e-4f);
    EXPECT_NEAR(hi.x, 15, 1e-4f);
    EXPECT_NEAR(lo.y, 0.5f, 1e-4f);
    root.transform().setPosition({20, 0, 0});
    EXPECT_NEAR(greenBatch->transform().transformPoint(b.min()).x, 21, 1e-4f);
}
