#include <memory>

#include "content/art/art_kit.h"
#include "content/bottles/bottle_templates.h"
#include "content/stages/choice_panel_kit.h"
#include "content/stages/stage_builders.h"
#include "engine/anim/anim.h"
#include "engine/particles/particles.h"
#include "game/stages/syrup/syrup_bottle.h"
#include "game/stages/syrup/syrup_drop.h"
#include "game/stages/syrup/syrup_trigger.h"
#include "game/stages/syrup/syrup_ui_item.h"

namespace Tessary::Content::Stages {

using namespace eng;
using HyperCasual::Glacimel::SyrupBottle;
using HyperCasual::Glacimel::SyrupDrop;
using HyperCasual::Glacimel::SyrupTrigger;
using HyperCasual::Glacimel::SyrupUIItem;

namespace {

// The pouring bottle, neck up along +Y from its base: a soft squeeze bottle (sub-mesh 0,
// tinted with the syrup) under a white cap with a nozzle (sub-mesh 1).
constexpr float kBodyHeight = 0.36f;
constexpr float kNozzleTip = 0.5f; // from the base

MeshData PourBottleMesh() {
    const std::vector<Vector2> profile = meshgen::SmoothProfile(
        std::vector<Vector2>{{0.07f, 0.0f}, {0.1f, 0.02f}, {0.11f, 0.1f}, {0.11f, 0.28f}, {0.09f, 0.34f}, {0.06f, kBodyHeight}}, 3);
    MeshData body = meshgen::Lathe(profile, {.segments = 20, .capStart = true, .capEnd = true});
    MeshData cap = meshgen::Cylinder(0.065f, 0.06f, 16);
    meshgen::Transform(cap, Art::TRS({0.0f, kBodyHeight + 0.03f, 0.0f}));
    const std::vector<Vector2> nozzle{{0.035f, 0.0f}, {0.012f, kNozzleTip - kBodyHeight - 0.06f}};
    MeshData tip = meshgen::Lathe(nozzle, {.segments = 12, .capStart = true, .capEnd = true});
    meshgen::Append(cap, tip, Art::TRS({0.0f, kBodyHeight + 0.06f, 0.0f}));
    meshgen::SetColor(cap, Color::White());
    meshgen::SetColor(body, Color::White());
    meshgen::Append(body, cap, Matrix4(1.0f), 1);
    return body;
}

// "Out": the bottle lifts up and away over 0.5 s; "Idle" puts it back.
std::shared_ptr<AnimatorController> PourBottleController(Ref<Transform> body) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Out", AnimatorParameterType::Trigger);
    AnimatorState idle{.name = "Idle", .clip = AnimationClip(0.1f, true, [body](float) {
                           if (body) body->SetLocalPosition(Vector3(0.0f));
                       })};
    AnimatorState out{.name = "Out", .clip = AnimationClip(0.5f, false, [body](float t) {
                          if (body) body->SetLocalPosition(Vector3(0.0f, Ease::Tween(EaseType::InBack, 0.0f, 2.4f, std::min(t, 1.0f)), 0.0f));
                      })};
    c->AddState(idle);
    c->AddState(out);
    c->AddTransition("Idle", {.destination = "Out", .conditions = {AnimatorCondition::If("Out")}});
    return c;
}

} // namespace

SyrupDrop* BuildSyrupStage(GameObject* root, Transform* canvas) {
    ChoicePanelParts parts = MakeChoicePanel("Syrup", canvas, false);
    auto* stage = root->AddComponent<SyrupDrop>();
    stage->_scrollRectSnap = parts.snap;
    stage->_uiItem = MakeChoiceTemplate<SyrupUIItem>(parts.content, false, true);
    stage->_tapTutorial = MakeFingerHint("TapHint", parts.screen->transform(), "Pick a syrup", {0.5f, 0.0f}, {0.0f, 560.0f});
    stage->_holdTutorial = MakeFingerHint("HoldHint", parts.screen->transform(), "Hold to pour", {0.5f, 0.0f}, {0.0f, 560.0f});

    // The mouth of the bottle, where the stream is counted (placed on the chosen bottle).
    GameObject* trigger = Art::Node("SyrupTrigger", root->transform(), {0.0f, kBottleHeight, 0.0f});
    auto* volume = trigger->AddComponent<ParticleTriggerVolume>();
    volume->shape = TriggerShape::Sphere;
    volume->radius = 0.15f;
    trigger->SetActive(false);
    stage->_trigger = trigger;

    // The bottle turns about its middle, which hangs up and to the left of the mouth: fully
    // tilted (−90° about z) the nozzle points right, just above and left of the mouth; upright
    // it waits beside the mouth (turned about its base it stood high in the top corner, under
    // the titles).
    constexpr float kHalf = kNozzleTip * 0.5f;
    GameObject* pivot = Art::Node("SyrupBottle", root->transform(), {-0.14f - kHalf, kBottleHeight + 0.24f, 0.0f});
    auto* pour = pivot->AddComponent<SyrupBottle>();
    GameObject* hang = Art::Node("Hang", pivot->transform(), {0.0f, -kHalf, 0.0f});
    GameObject* body = Art::Node("Body", hang->transform());
    auto* mr = body->AddComponent<MeshRenderer>();
    mr->mesh = Art::CachedMesh("syrup.pourBottle", PourBottleMesh);
    mr->materials = {Art::ShaderMaterial("syrup.body", "syrup_bottle"), Art::VertexToon()};
    auto* animator = body->AddComponent<Animator>();
    animator->SetController(PourBottleController(body->transform()));
    pour->_animator = animator;

    // The stream leaves the nozzle along the bottle's up axis.
    GameObject* nozzle = Art::Node("Stream", body->transform(), {0.0f, kNozzleTip, 0.0f}, {0.0f, -90.0f, 0.0f});
    ParticleDesc desc = ParticlePresets::LiquidStream(Color::White());
    desc.main.startSpeed = MinMaxCurve::Between(0.45f, 0.55f);
    desc.main.startSize = MinMaxCurve::Between(0.045f, 0.06f);
    desc.main.playOnAwake = false;
    desc.emission.rateOverTime = 150.0f;
    desc.shape.radius = 0.012f;
    desc.trigger.enabled = true;
    desc.trigger.volumes = {volume};
    desc.trigger.enter = ParticleTriggerAction::Callback;
    auto* stream = nozzle->AddComponent<ParticleSystem>(desc);
    nozzle->AddComponent<SyrupTrigger>()->_syrupDrop = stage;
    pour->_particleSystem = stream;
    pivot->SetActive(true);
    stage->_syrupBottle = pour;
    pour->Off();
    return stage;
}

} // namespace Tessary::Content::Stages
