// Skinned meshes: the CPU pose of a two-bone bend against hand-computed vertices, blend
// shapes before bones, the renderer component's pose in its own space, and the GPU path
// drawing the same bend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "render/gl_fixture.h"

using namespace eng;

namespace {

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

BoneWeight On(uint8_t bone) {
    BoneWeight w;
    w.bones[0] = bone;
    w.weights[0] = 1.0f;
    return w;
}

BoneWeight Split(uint8_t a, uint8_t b) {
    BoneWeight w;
    w.bones[0] = a;
    w.bones[1] = b;
    w.weights[0] = 0.5f;
    w.weights[1] = 0.5f;
    return w;
}

// A bar up the y axis from 0 to 2, one vertex row at each of y = 0, 1, 2 (x = ±halfWidth).
// Bone 0 sits at the origin, bone 1 at the elbow (0, 1, 0). The bottom row follows bone 0,
// the elbow row both bones equally, the top row bone 1.
MeshData TwoBoneBar(float halfWidth) {
    MeshData m;
    for (int row = 0; row < 3; ++row) {
        const float y = static_cast<float>(row);
        m.positions.push_back({-halfWidth, y, 0.0f});
        m.positions.push_back({halfWidth, y, 0.0f});
        m.normals.push_back({0.0f, 0.0f, -1.0f});
        m.normals.push_back({1.0f, 0.0f, 0.0f});
        const BoneWeight w = row == 0 ? On(0) : row == 1 ? Split(0, 1) : On(1);
        m.boneWeights.push_back(w);
        m.boneWeights.push_back(w);
    }
    m.submeshes.push_back({0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5});
    m.bindPoses = {Matrix4(1.0f), glm::translate(Matrix4(1.0f), Vector3(0.0f, -1.0f, 0.0f))};
    return m;
}

// Bone 1 turned 90° about z at the elbow: (0,1,0) → (−1,0,0) under the right-hand rule.
std::vector<Matrix4> Bent() {
    const Matrix4 elbow = glm::translate(Matrix4(1.0f), Vector3(0.0f, 1.0f, 0.0f)) *
                          glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), Vector3(0.0f, 0.0f, 1.0f)));
    const MeshData m = TwoBoneBar(0.1f);
    return {BoneMatrix(Matrix4(1.0f), Matrix4(1.0f), m.bindPoses[0]), BoneMatrix(Matrix4(1.0f), elbow, m.bindPoses[1])};
}

TEST(Skinning, TwoBoneBendMatchesHandComputedVertices) {
    const MeshData m = TwoBoneBar(0.1f);
    std::vector<Vector3> p, n;
    SkinMesh(m, Bent(), {}, p, &n);
    ASSERT_EQ(p.size(), 6u);
    // Bottom row: bone 0 only, unmoved.
    ExpectNear(p[0], {-0.1f, 0.0f, 0.0f}, "bottom left");
    ExpectNear(p[1], {0.1f, 0.0f, 0.0f}, "bottom right");
    // Elbow row: half of (x, 1) and half of the turned (0, 1 + x).
    ExpectNear(p[2], {-0.05f, 0.95f, 0.0f}, "elbow left");
    ExpectNear(p[3], {0.05f, 1.05f, 0.0f}, "elbow right");
    // Top row: (x, 2) is (x, 1) from the elbow, turned to (−1, x), back at the elbow.
    ExpectNear(p[4], {-1.0f, 0.9f, 0.0f}, "top left");
    ExpectNear(p[5], {-1.0f, 1.1f, 0.0f}, "top right");
    // Normals turn with their bones and stay unit length.
    ExpectNear(n[5], {0.0f, 1.0f, 0.0f}, "top normal");
    ExpectNear(n[1], {1.0f, 0.0f, 0.0f}, "bottom normal");
    // The bind pose draws the mesh as authored.
    const std::vector<Matrix4> rest = {Matrix4(1.0f), Matrix4(1.0f)};
    SkinMesh(m, rest, {}, p, nullptr);
    for (size_t i = 0; i < p.size(); ++i) ExpectNear(p[i], m.positions[i], "rest");
}

TEST(Skinning, BlendShapesApplyBeforeTheBones) {
    MeshData m = TwoBoneBar(0.1f);
    BlendShape widen;
    widen.name = "Widen";
    widen.deltaPositions.assign(6, Vector3(0.0f));
    widen.deltaPositions[5] = {0.2f, 0.0f, 0.0f}; // top right out to x = 0.3
    m.blendShapes.push_back(widen);
    std::vector<Vector3> p;
    const float weights[] = {50.0f};
    SkinMesh(m, Bent(), weights, p, nullptr);
    // x = 0.2 at half weight, then turned at the elbow: (−1, 1.2).
    ExpectNear(p[5], {-1.0f, 1.2f, 0.0f}, "widened then bent");
}

TEST(Skinning, BoundsOfAPoseHoldEveryBonesCopy) {
    const MeshData m = TwoBoneBar(0.1f);
    const Bounds b = SkinnedBounds(m.bounds(), Bent());
    std::vector<Vector3> p;
    SkinMesh(m, Bent(), {}, p, nullptr);
    for (const Vector3& v : p) EXPECT_TRUE(b.Contains(v)) << v.x << "," << v.y;
}

class SkinnedRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init();
        renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
        Renderer::SetCurrent(renderer.get());
    }
    void TearDown() override {
        Engine::Shutdown();
        renderer.reset();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(SkinnedRendererTest, PoseIsReadFromBoneTransformsInTheRenderersSpace) {
    // The rig lives under the renderer's object, moved and turned in the world: the baked
    // pose is in the renderer's own space, so it matches the plain bend.
    GameObject* root = GameObject::Create("Rope");
    root->transform()->SetPosition({5.0f, 2.0f, 1.0f});
    root->transform()->SetRotation(EulerDegrees(0.0f, 30.0f, 0.0f));
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = renderer->CreateMesh(TwoBoneBar(0.1f), "bar");
    Transform* b0 = GameObject::Create("Bone0", root->transform())->transform();
    Transform* b1 = GameObject::Create("Bone1", b0)->transform();
    b1->SetLocalPosition({0.0f, 1.0f, 0.0f});
    skin->bones = {b0, b1};

    MeshData baked;
    skin->BakeMesh(baked);
    ExpectNear(baked.positions[5], {0.1f, 2.0f, 0.0f}, "rest");

    b1->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0.0f, 0.0f, 1.0f)));
    skin->BakeMesh(baked);
    ExpectNear(baked.positions[4], {-1.0f, 0.9f, 0.0f}, "bent top left");
    ExpectNear(baked.positions[3], {0.05f, 1.05f, 0.0f}, "bent elbow right");

    // A destroyed bone keeps its bind pose rather than collapsing the vertices.
    GameObject::DestroyImmediate(b1->gameObject());
    skin->BakeMesh(baked);
    ExpectNear(baked.positions[5], {0.1f, 2.0f, 0.0f}, "bone gone");
}

using SkinnedDraw = eng::test::GlTest;

TEST_F(SkinnedDraw, TheGpuBendsTheBarLikeTheCpu) {
    // A wide bar bent 90° to the right at its elbow, seen from the front (orthographic).
    MeshData m = TwoBoneBar(0.3f);
    const MeshHandle mesh = r().CreateMesh(m, "bar");
    ShaderHandle unlit = r().FindShader(kShaderUnlit);
    MaterialHandle mat = r().CreateMaterial(unlit);
    RenderState st = r().GetRenderState(mat);
    st.cull = CullMode::Off;
    r().SetRenderState(mat, st);
    r().SetColor(mat, PropertyToID("_Color"), Color(1.0f, 0.0f, 0.0f, 1.0f));

    const Matrix4 elbow = glm::translate(Matrix4(1.0f), Vector3(0.0f, 1.0f, 0.0f)) *
                          glm::mat4_cast(glm::angleAxis(glm::radians(-90.0f), Vector3(0.0f, 0.0f, 1.0f)));
    const std::vector<Matrix4> pose = {Matrix4(1.0f), BoneMatrix(Matrix4(1.0f), elbow, m.bindPoses[1])};
    const SkinHandle skin = r().CreateSkin(mesh);
    r().SetBoneMatrices(skin, pose);

    Camera cam;
    cam.orthographic = true;
    cam.orthographicSize = 2.5f;
    cam.position = {0.0f, 0.0f, -10.0f};
    cam.clearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    DrawItem item;
    item.mesh = mesh;
    item.material = mat;
    item.skin = skin;
    r().BeginFrame(64, 64, 0.0f);
    r().AddCamera(cam);
    r().Submit(item);
    r().EndFrame();
    const Image img = r().ReadScreen();
    eng::test::MaybeDump(img, "skinned_bend");
    // World (x, y) → pixel: 64 px over 5 units, origin at the centre.
    auto at = [&](float x, float y) {
        return img.GetPixel(static_cast<int>(32.0f + x * 12.8f), static_cast<int>(32.0f + y * 12.8f));
    };
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_LT(eng::test::ColorDistance(at(0.0f, 0.5f), red), 8) << "the lower half stays";
    EXPECT_LT(eng::test::ColorDistance(at(0.8f, 1.0f), red), 8) << "the upper half points right";
    EXPECT_GT(eng::test::ColorDistance(at(0.0f, 1.8f), red), 200) << "nothing left where the tip was";
    EXPECT_EQ(r().stats().drawCalls, 1) << "the bent pose is not culled";
}

} // namespace
