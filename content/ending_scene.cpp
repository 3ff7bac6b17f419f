// The ending scene. World axes: the customer stands at the origin facing +Z; the truck is
// behind her; the camera looks from her right front, so a drag down and to the right
// pulls the bottle down and forward (+Z), away from her mouth. (The renderer is
// left-handed: a camera on the +X side looking back towards −X sees +Z to its right.)
#include "content/ending_scene.h"

#include <memory>

#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "content/art/street_art.h"
#include "content/art/truck_art.h"
#include "content/bottles/bottle_templates.h"
#include "content/customers/customers.h"
#include "content/ui_kit.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/scene/scene_render.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "game/stages/ending/ending_animation_events.h"
#include "game/stages/ending/ending_props.h"
#include "game/stages/ending/gift_helper.h"

namespace Tessary::Content {

namespace {

using namespace Art;
using eng::Color;
using eng::MeshData;
using eng::Vector3;
namespace mg = eng::meshgen;
using namespace Tessary::HyperCasual::Glacimel;

// Where the bottle rests in her hands (the rig's root) and where its animation brings it
// from; the bottle leans back so its mouth meets hers.
constexpr Vector3 kBottleRest{0.0f, 0.95f, 0.58f};
constexpr Vector3 kBottleFrom{0.35f, 0.35f, 1.25f};
constexpr float kBottleLean = -38.0f; // pitch of the anchor: the bottle's top towards her face
constexpr float kHeldHeight = 0.36f; // as held: the level's bottles are drawn larger, then scaled
constexpr float kBottleScale = kHeldHeight / kBottleHeight;
constexpr float kBringSeconds = 1.3f;

constexpr Vector3 kCameraAt{2.2f, 1.8f, 3.6f};
constexpr Vector3 kCameraLook{0.15f, 1.2f, 0.45f};

// The rig's one clip: the bottle glides up into her hands, then the rig's Done fires.
std::shared_ptr<eng::AnimatorController> BringController(eng::Ref<eng::Transform> rig) {
    auto c = std::make_shared<eng::AnimatorController>();
    eng::AnimatorState s;
    s.name = "Bring";
    s.clip = eng::AnimationClip(kBringSeconds, false, [rig](float t) {
        if (rig) rig->SetPosition(eng::Mathf::Lerp(kBottleFrom, kBottleRest, eng::Ease::OutBack(t, 1.1f)));
    });
    s.clip.name = "Bring";
    s.clip.AddEvent(kBringSeconds, [](eng::Animator& a) {
        if (auto* events = a.gameObject()->GetComponent<EndingAnimationEvents>()) events->Done();
    });
    c->AddState(std::move(s));
    return c;
}

// The filling's colour: the first ordered syrup, else strawberry.
Color FillingColor() {
    if (!OrderManager::Order.Syrups.empty()) return OrderManager::Order.Syrups.front().Syrup.Color;
    return Color::FromHex("#FF4D6D");
}

// A bottle of the classic shape, glass over a coloured filling, base at the origin.
eng::GameObject* BuildStandInBottle(eng::Transform* anchor, Color filling) {
    eng::GameObject* bottle = Node(kEndingStandInBottle, anchor);
    const float s = kBottleHeight;
    const std::vector<eng::Vector2> profile = mg::BottleProfile(mg::BottleShape::Classic);
    MeshData glass = mg::Lathe(profile, {.segments = 22, .capStart = true});
    mg::Transform(glass, glm::scale(eng::Matrix4(1.0f), Vector3(s)));
    mg::SetColor(glass, Color::FromHex("#DDF3FF", 0.42f));
    auto* g = MeshNode("Glass", bottle->transform(), eng::Renderer::Current() ? eng::Renderer::Current()->CreateMesh(glass) : eng::MeshHandle{},
                       Soft("soft.glass"));
    g->ownsMesh = true;
    g->sortingOrder = 2;
    std::vector<eng::Vector2> inner;
    for (eng::Vector2 p : profile)
        if (p.y < 0.72f) inner.push_back({std::max(0.0f, p.x - 0.03f), std::max(0.02f, p.y)});
    MeshData liquid = mg::Lathe(inner, {.segments = 18, .capStart = true, .capEnd = true});
    mg::Transform(liquid, glm::scale(eng::Matrix4(1.0f), Vector3(s)));
    mg::SetColor(liquid, filling);
    auto* l = MeshNode("Filling", bottle->transform(), eng::Renderer::Current() ? eng::Renderer::Current()->CreateMesh(liquid) : eng::MeshHandle{},
                       VertexToon());
    l->ownsMesh = true;
    return bottle;
}

// A unit tube along +Y whose shapes stretch it thin (pull) and draw it up into the far
// end (release).
MeshData FillingTube(Color color) {
    const Vector3 path[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.75f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    const float radii[] = {0.045f};
    MeshData m = mg::Tube(path, radii, {.radialSegments = 12, .cap = eng::meshgen::TubeCap::Round, .roundCapRings = 2});
    mg::SetColor(m, Color::Lerp(color, Color::White(), 0.15f));
    eng::BlendShape pull{.name = "Pull"}, release{.name = "Release"};
    for (const Vector3& p : m.positions) {
        const float mid = 1.0f - std::fabs(eng::Mathf::Clamp01(p.y) * 2.0f - 1.0f); // 1 in the middle
        pull.deltaPositions.push_back(Vector3(-p.x, 0.0f, -p.z) * (0.5f * mid));
        release.deltaPositions.push_back(Vector3(-p.x * 0.6f, 1.0f - p.y, -p.z * 0.6f));
    }
    m.blendShapes = {pull, release};
    return m;
}

eng::ParticleSystem* CandyEmitter(eng::Transform* parent, int i) {
    eng::GameObject* go = Node("CandyEmitter" + std::to_string(i), parent, {0.0f, 0.0f, 0.0f}, {0.0f, -60.0f + 20.0f * static_cast<float>(i), 0.0f});
    auto* ps = go->AddComponent<eng::ParticleSystem>(eng::ParticleDesc{
        .main = {.duration = 4.0f, .looping = true, .startLifetime = eng::MinMaxCurve::Between(0.8f, 1.2f),
                 .startSpeed = eng::MinMaxCurve::Between(1.0f, 1.8f), .startSize = 0.5f,
                 .gravityModifier = 0.45f, .simulationSpace = eng::SimulationSpace::World, .maxParticles = 80},
        .emission = {.rateOverTime = 0.0f},
        .shape = {.type = eng::ParticleShapeType::Cone, .angle = 35.0f, .radius = 0.04f},
        .rotationOverLifetime = {.enabled = true, .angularVelocity = eng::MinMaxCurve::Between(-240.0f, 240.0f)},
        .renderer = {.mode = eng::ParticleRenderMode::Mesh}});
    go->SetActive(false);
    return ps;
}

eng::GameObject* GiftProp(const char* name, eng::Transform* parent, MeshData mesh) {
    eng::GameObject* go = Node(name, parent);
    MeshNode("Mesh", go->transform(), CachedMesh(std::string("ending.gift.") + name, [&mesh] { return mesh; }), VertexToon());
    go->SetActive(false);
    return go;
}

void BuildGiftProps(eng::Transform* parent) {
    eng::GameObject* props = Node("GiftHelper", parent, {0.75f, 0.0f, 0.35f});
    auto* helper = props->AddComponent<GiftHelper>();
    Assembly cow;
    cow.Add(mg::RoundedBox({0.34f, 0.22f, 0.2f}, 0.08f, 2), TRS({0.0f, 0.2f, 0.0f}), Color::White());
    cow.Add(mg::Sphere(0.07f, 10, 6), TRS({0.08f, 0.27f, 0.1f}), Palette::Ink);
    cow.Add(mg::Sphere(0.11f, 12, 7), TRS({0.0f, 0.32f, 0.14f}), Color::FromHex("#FFC2D6"));
    helper->_cow = GiftProp("Cow", props->transform(), cow.Build());
    Assembly skull;
    skull.Add(mg::Sphere(0.14f, 14, 8), TRS({0.0f, 0.16f, 0.0f}), Color::FromHex("#F4F1EA"));
    for (float side : {-1.0f, 1.0f}) skull.Add(mg::Sphere(0.035f, 8, 5), TRS({0.05f * side, 0.18f, 0.12f}), Palette::Ink);
    helper->_skull = GiftProp("Skull", props->transform(), skull.Build());
    Assembly puke;
    puke.Add(mg::Cylinder(0.07f, 0.26f, 14), TRS({0.0f, 0.13f, 0.0f}), Color::FromHex("#8FD14F"));
    puke.Add(mg::Cylinder(0.035f, 0.06f, 10), TRS({0.0f, 0.29f, 0.0f}), Palette::Ink);
    helper->_puke = GiftProp("Puke", props->transform(), puke.Build());
}

void BuildEnding(eng::Scene) {
    eng::GameObject* sun = Node("Sun", nullptr);
    sun->transform()->LookAt(eng::Lighting{}.direction);
    sun->AddComponent<eng::SceneLight>();

    eng::GameObject* cam = Node("Main Camera", nullptr, kCameraAt);
    cam->transform()->LookAt(kCameraLook);
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<eng::SceneCamera>();
    camera->settings.fieldOfView = 40.0f;
    camera->settings.clearColor = Palette::SkyTop;
    camera->settings.farClip = 150.0f;

    // The street turned round her, so the truck stands behind her.
    eng::GameObject* world = Node("World", nullptr, {0.62f, 0.0f, -0.5f}, {180.0f, 0.0f, 0.0f});
    BuildStreet(world->transform());
    eng::GameObject* truck = BuildFoodTruck(world->transform(), StoredTruckChoice());
    truck->transform()->SetLocalPosition({-0.35f, -0.14f, 2.45f});
    truck->transform()->SetLocalRotation(YawPitchRoll({-14.0f, 0.0f, 0.0f}));
    BuildGiftProps(nullptr);

    // The bottle's rig: a root the drag moves, the anchor leaning the bottle to her mouth,
    // the hands' default holds and the emitters at the bottle's mouth.
    eng::GameObject* rig = Node(kEndingBottleRoot, nullptr, kBottleFrom);
    eng::Transform* lean = Node("Lean", rig->transform(), {}, {0.0f, kBottleLean, 0.0f})->transform();
    eng::Transform* anchor = Node("BottleParent", lean, {}, {}, Vector3(kBottleScale))->transform();
    const Color filling = FillingColor();
    eng::GameObject* standIn = BuildStandInBottle(anchor, filling);
    eng::Transform* mouth = Node("BottleMouth", lean, {0.0f, kHeldHeight * 0.98f, 0.0f})->transform();
    eng::Transform* right = Node("HoldRight", lean, {0.085f, kHeldHeight * 0.42f, 0.0f})->transform();
    eng::Transform* left = Node("HoldLeft", lean, {-0.085f, kHeldHeight * 0.42f, 0.0f})->transform();
    std::vector<eng::Ref<eng::ParticleSystem>> emitters;
    for (int i = 0; i < 3; ++i) emitters.emplace_back(CandyEmitter(mouth, i));
    auto* rigAnimator = rig->AddComponent<eng::Animator>();
    rigAnimator->SetController(BringController(rig->transform()));
    auto* events = rig->AddComponent<EndingAnimationEvents>();
    events->_ik = left;

    // The frozen filling from the bottle's mouth to hers.
    eng::GameObject* tube = Node("Filling", nullptr);
    auto* tubeRenderer = tube->AddComponent<eng::SkinnedMeshRenderer>();
    if (eng::Renderer* r = eng::Renderer::Current()) {
        tubeRenderer->mesh = r->CreateMesh(FillingTube(filling), "ending.filling");
        tubeRenderer->ownsMesh = true;
    }
    tubeRenderer->materials = {VertexToon()};
    tube->AddComponent<TubeSpan>()->_from = mouth;

    // The photo's flash over everything.
    eng::ui::Canvas* canvas = Kit::MakeCanvas("EndingCanvas", 20);
    auto* flash = Kit::MakeFill("Flash", canvas->transform())->gameObject()->AddComponent<eng::ui::Image>();
    flash->color = Color::FromHex("#FFFFFF", 0.9f);
    flash->raycastTarget = false;
    flash->gameObject()->AddComponent<FlashFade>()->_graphic = flash;
    flash->gameObject()->SetActive(false);

    // Drags land on the scene anywhere: a clear surface under the shell's interface shows
    // where (it takes no taps from the shell's buttons, which sit above it).
    eng::ui::Canvas* under = Kit::MakeCanvas("EndingPullCanvas", -5);
    auto* area = Kit::MakeFill(kEndingPullArea, under->transform())->gameObject()->AddComponent<eng::ui::Image>();
    area->color = Color::Clear();
    area->gameObject()->AddComponent<eng::ui::EventTrigger>()->AddListener(eng::ui::EventTriggerType::Drag,
                                                                           [](eng::ui::PointerEventData&) {});
    area->gameObject()->SetActive(false);

    eng::GameObject* root = Node(kEndingObject, nullptr);
    auto* ending = root->AddComponent<Ending>();
    ending->_bottleParent = anchor;
    ending->_tube = tubeRenderer;
    ending->_flash = flash->gameObject();
    ending->_l = left;
    ending->_r = right;
    ending->_particleSystems = emitters;
    ending->_pullArea = area->gameObject();
    ending->_standInBottle = standIn;
    ending->_lookTarget = Node("EyesLook", mouth, {0.0f, 0.05f, 0.0f})->transform();
    ending->_photoLook = cam->transform();
    // The hint says "drag down": a drag straight down reaches the full pull a little before
    // the lowest the bottle goes, and one down and forward gets there sooner.
    constexpr float kDrop = 0.42f;
    ending->_yLimit = {kBottleRest.y - kDrop, kBottleRest.y + 0.06f};
    ending->_zLimit = {kBottleRest.z - 0.06f, kBottleRest.z + 0.5f};
    ending->_pullDistance = kDrop * 0.95f;
}

} // namespace

void RegisterEndingScene() {
    RegisterCustomers();
    eng::SceneManager::RegisterBuildScene(3, "Ending", BuildEnding);
}

} // namespace Tessary::Content
