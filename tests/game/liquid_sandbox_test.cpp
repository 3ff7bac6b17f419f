// The stand-alone liquid components, driven by the mouse under a main camera: a dragged
// container wobbling and mixing the liquid, pouring colour bands into a texture from a
// colour button, crumpling, and the published liquid size.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/meshgen/meshgen.h"
#include "game/bottle/liquid_test/color_texture.h"
#include "game/bottle/liquid_test/crumple_temp.h"
#include "game/bottle/liquid_test/elasticdrag.h"
#include "game/bottle/liquid_test/pass_bbox_size.h"
#include "game/bottle/liquid_test/tap_pour_color.h"
#include "tests/game/bottle_fixture.h"

namespace bottle_testing {

namespace {

using namespace Tessary::HyperCasual::Glacimel;
using eng::Color;
using eng::Vector2;
using eng::Vector3;

// Plays pointer input into the liquid components and reads the result from their getters, the
// materials, the texture and the renderer's global values. The fixture supplies the scripted input
// and a main camera, and Screen turns world points into the pointer positions that hit the
// colliders at the origin. Components get a frame to start before a test depends on their setup.
// The expected amounts assume steps of 1/60 s, so a changed frame time would shift them.
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class LiquidSandbox : public BottleWorld {
protected:
    void SetUp() override {
        BottleWorld::SetUp();
        // The engine is handed a pointer to this fixture's own member, so TearDown has to clear it
        // before the fixture is destroyed.
        eng::Engine::SetInputSource(&input);
        eng::RenderSystem::SetScreenSize(540, 960);
        eng::GameObject* cam = eng::GameObject::Create("Main Camera");
        // The tag makes this the camera that SceneCamera::main() returns, which Screen uses
        // without a null check.
        cam->tag = "MainCamera";
        cam->AddComponent<eng::SceneCamera>();
        cam->transform()->SetPosition({0.0f, 0.0f, -5.0f});
        cam->transform()->LookAt({0.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        eng::Engine::SetInputSource(nullptr);
        BottleWorld::TearDown();
    }
    // An object with a unit box collider at the origin.
    template <class T>
    T* Grabbable(const char* name) {
        eng::GameObject* go = eng::GameObject::Create(name);
        // The collider is what the pointer hits. It reaches 0.5 from the centre on each side, so a
        // press at x = 0.3 lands on it and one at 1.5 misses.
        go->AddComponent<eng::BoxCollider>();
        return go->AddComponent<T>();
    }
    static Vector2 Screen(Vector3 world) {
        // The projection depends on the screen size and camera pose from SetUp. The depth in z is
        // dropped, as a pointer has none.
        const Vector3 s = eng::SceneCamera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    eng::ScriptedInputSource input;
};

TEST_F(LiquidSandbox, ADraggedContainerFollowsThePointerAndWobblesTheLiquid) {
    auto* drag = Grabbable<Elasticdrag>("Container");
    eng::Engine::RunFrames(1);
    input.Down(Screen({0.3f, 0.0f, 0.0f})); // grabbed off-centre: the offset is kept
    eng::Engine::RunFrames(1);
    for (int f = 1; f <= 10; ++f) {
        // Ten steps of 0.05 take the pointer from 0.3 to 0.8. With the grab offset of -0.3, the
        // container should end around 0.5.
        input.Move(Screen({0.3f + 0.05f * static_cast<float>(f), 0.0f, 0.0f}));
        eng::Engine::RunFrames(1);
    }
    const Vector3 p = drag->transform()->position();
    // The container is also shifted by half the wobble, so that part is subtracted to leave the
    // plain 0.5.
    EXPECT_NEAR(p.x - 0.5f * drag->GetWobble().x, 0.5f, 0.02f) << "pointer + offset + half the wobble";
    EXPECT_NEAR(p.y, 0.0f, 0.02f);
    EXPECT_NE(drag->GetWobble().x, 0.0f);
    const eng::Vector4 published = r().GetGlobalVector(Elasticdrag::Key_LiquidAcceleration);
    EXPECT_FLOAT_EQ(published.x, drag->GetWobble().x);
    EXPECT_FLOAT_EQ(drag->GetMixFactor(), 0.0f) << "0.05 a frame is too slow to mix";

    // Fast moves (0.4 a frame) mix it, by the frame time × 0.25 each.
    for (int f = 1; f <= 4; ++f) {
        // The pointer goes to 0.9, 1.3, 1.7 and 2.1. It stood at 0.8 before, so the first move is
        // just 0.1 and the other three are 0.4.
        input.Move(Screen({0.5f + 0.4f * static_cast<float>(f), 0.0f, 0.0f}));
        eng::Engine::RunFrames(1);
    }
    EXPECT_GT(drag->GetMixFactor(), 0.0f);
    // The most that four mixing frames can add: 4 × 0.25 / 60, about 0.0167. It is an upper limit
    // because the short first move need not mix; the 1e-6 is for rounding.
    EXPECT_LE(drag->GetMixFactor(), 4.0f * 0.25f / 60.0f + 1e-6f);

    input.Up(Screen({2.1f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(1);
    // Taken after the frame that handled the release, so any movement from here on would mean the
    // container still follows the pointer.
    const float x = drag->transform()->position().x;
    input.Move(Screen({-1.0f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(3);
    EXPECT_FLOAT_EQ(drag->transform()->position().x, x) << "let go";
}

TEST_F(LiquidSandbox, APressBesideTheContainerDoesNotGrabIt) {
    auto* drag = Grabbable<Elasticdrag>("Container");
    eng::Engine::RunFrames(1);
    input.Down(Screen({1.5f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(1);
    // The button is still down while the pointer moves, so this also shows that a press begun
    // outside does not turn into a drag.
    input.Move(Screen({2.5f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(3);
    EXPECT_FLOAT_EQ(drag->transform()->position().x, 0.0f);
}

// A 2 × 10 colour texture on a liquid material, poured into by a colour button.
class PourSandbox : public LiquidSandbox {
protected:
    void SetUp() override {
        LiquidSandbox::SetUp();
        // With ten rows, each row stands for a tenth of the fill level. Point filtering keeps
        // neighbouring bands from blending.
        texture = r().CreateTexture(eng::TextureDesc{.width = 2, .height = 10, .filter = eng::FilterMode::Point});
        material = r().CreateMaterial(r().FindShader("liquid"));
        bands = eng::GameObject::Create("Liquid")->AddComponent<colorTexture>();
        bands->liquidTexture = texture;
        bands->liquidMaterial = material;
    }
    // Both columns of a row, when they agree; magenta otherwise.
    Color Row(int y) {
        const Color a = r().GetPixel(texture, 0, y), b = r().GetPixel(texture, 1, y);
        // Magenta is none of the colours poured here, so a row painted in just one column fails
        // any comparison.
        return a == b ? a : Color(1.0f, 0.0f, 1.0f, 1.0f);
    }
    eng::TextureHandle texture;
    eng::MaterialHandle material;
    colorTexture* bands = nullptr;
};

TEST_F(PourSandbox, PouringRaisesTheLevelAndPaintsEverythingAboveIt) {
    bands->SetRowColor(0, kRed);
    EXPECT_EQ(Row(0), kRed);
    EXPECT_EQ(Row(1), Color(0.0f, 0.0f, 0.0f, 0.0f)) << "one row only";

    // Each call to SetCurrentLiquidRow first adds 0.1 × the frame time, which is 0.1 / 60 = 1/600.
    // Starting that much lower makes the level land on 0.45.
    bands->fillAmount = 0.45f - 1.0f / 600.0f; // one frame of pouring reaches 0.45
    // Gives the engine a frame time of 1/60 s before the pour uses it.
    eng::Engine::RunFrames(1);
    bands->SetCurrentLiquidRow(kBlue);
    EXPECT_NEAR(r().GetFloat(material, colorTexture::Key_LiquidLevel), 0.45f, 1e-5f);
    // round(4.5) = 4: rows 4 to 9.
    EXPECT_NE(Row(3), kBlue);
    for (int y = 4; y < 10; ++y) EXPECT_EQ(Row(y), kBlue) << y;
    // The call raises this to about 0.602, and ten times that rounds to 6, so rows 6 to 9 turn
    // green while 4 and 5 stay blue.
    bands->fillAmount = 0.6f;
    bands->SetCurrentLiquidRow(kGreen);
    EXPECT_EQ(Row(5), kBlue) << "rows below the new level keep their colour";
    EXPECT_EQ(Row(6), kGreen);

    // Above 1 the call neither adds to the level nor paints, hence the exact comparison and the
    // row that stays green.
    bands->fillAmount = 1.01f; // full: nothing changes any more
    bands->SetCurrentLiquidRow(kRed);
    EXPECT_FLOAT_EQ(bands->fillAmount, 1.01f);
    EXPECT_EQ(Row(9), kGreen);
}

TEST_F(PourSandbox, HoldingAColourButtonPoursItsColourAndTintsOnlyItsOwnMaterial) {
    eng::GameObject* go = eng::GameObject::Create("Button");
    go->AddComponent<eng::BoxCollider>();
    auto* renderer = go->AddComponent<eng::MeshRenderer>();
    const eng::MaterialHandle shared = r().CreateMaterial(r().FindShader(eng::kShaderUnlit));
    renderer->mesh = r().CreateMesh(eng::meshgen::Sphere(0.5f, 8, 6));
    renderer->materials = {shared};
    auto* button = go->AddComponent<tapPourColor>();
    button->myCol = kGreen;
    button->target = bands;
    int holds = 0;
    button->holdEvent.Add([&] { ++holds; });
    // The button takes its own copy of the material in this frame. The shared one must keep its
    // colour, or other objects using it would be tinted too.
    eng::Engine::RunFrames(1);
    ASSERT_NE(renderer->materials[0], shared);
    EXPECT_EQ(r().GetColor(renderer->materials[0], tapPourColor::Key_Color), kGreen);
    EXPECT_NE(r().GetColor(shared, tapPourColor::Key_Color), kGreen);

    input.Down(Screen({0.0f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(30);
    // One event per held frame, with the frame of the press included.
    EXPECT_EQ(holds, 30);
    // 30 frames × 0.1 / 60 = 0.05 of the fill.
    EXPECT_NEAR(bands->fillAmount, 30.0f * 0.1f / 60.0f, 1e-4f);
    // Pouring paints from the current level to the top, so the last row is green although the fill
    // is only 0.05.
    EXPECT_EQ(Row(9), kGreen);
    input.Up(Screen({0.0f, 0.0f, 0.0f}));
    eng::Engine::RunFrames(5);
    EXPECT_EQ(holds, 30);

    // Copied now because the renderer that holds it is destroyed on the next line.
    const eng::MaterialHandle tint = renderer->materials[0];
    eng::Object::Destroy(go);
    eng::Engine::RunFrames(1);
    EXPECT_FALSE(r().IsValid(tint)) << "the copy goes with the button";
    EXPECT_TRUE(r().IsValid(shared));
}

TEST_F(LiquidSandbox, CrumplingGrowsWithTheDragUntilPastOne) {
    eng::MeshData mesh = eng::meshgen::Sphere(0.5f, 8, 6);
    // A blend shape needs one delta for each vertex, so the list is sized from the mesh's
    // positions.
    mesh.blendShapes.push_back({.name = "Crumple", .deltaPositions = std::vector<Vector3>(mesh.positions.size(), Vector3(0.1f))});
    auto* crumple = Grabbable<crumpleTemp>("Can");
    auto* smr = crumple->gameObject()->AddComponent<eng::SkinnedMeshRenderer>();
    smr->mesh = r().CreateMesh(mesh);
    crumple->renderers = {smr};
    crumple->liquidMaterial = r().CreateMaterial(r().FindShader("liquid"));
    input.Down(Screen({0.0f, 0.0f, 0.0f}));
    // Half a second of holding gives 0.5, so crumpling grows by 1 per second. Blend shape weights
    // run to 100, which makes the same amount 50 there.
    eng::Engine::RunFrames(30);
    EXPECT_NEAR(crumple->GetCrumple(), 0.5f, 1e-4f);
    EXPECT_NEAR(r().GetFloat(crumple->liquidMaterial, crumpleTemp::Key_CrumpleAmount), 0.5f, 1e-4f);
    EXPECT_NEAR(smr->GetBlendShapeWeight(0), 50.0f, 0.01f);
    // Unlimited growth would reach 1.5 after these 60 frames.
    eng::Engine::RunFrames(60);
    EXPECT_GT(crumple->GetCrumple(), 1.0f);
    // A frame adds 1/60, and the last one may carry the value just beyond 1. The limit of one and
    // a half steps leaves room for that but not for a second step.
    EXPECT_LT(crumple->GetCrumple(), 1.0f + 1.5f / 60.0f) << "stops once past 1";
    input.Up(Screen({0.0f, 0.0f, 0.0f}));
}

TEST_F(LiquidSandbox, TheLiquidSizeIsPublishedFromTheRenderersWorldBounds) {
    eng::GameObject* go = eng::GameObject::Create("Liquid");
    // The sphere is 1 across, so this scale makes it 2 wide and 1 high in the world. A size taken
    // from the unscaled mesh would give 1 for both.
    go->transform()->SetLocalScale({2.0f, 1.0f, 1.0f});
    auto* renderer = go->AddComponent<eng::MeshRenderer>();
    renderer->mesh = r().CreateMesh(eng::meshgen::Sphere(0.5f, 8, 6));
    renderer->materials = {r().CreateMaterial(r().FindShader("liquid"))};
    go->AddComponent<passBboxSize>();
    eng::Engine::RunFrames(1);
    const eng::Vector4 size = r().GetGlobalVector(passBboxSize::Key_BottleBboxSize);
    EXPECT_NEAR(size.x, 2.0f, 0.01f);
    EXPECT_NEAR(size.y, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(size.w, 0.0f);
}

} // namespace

} // namespace bottle_testing
