// The candy stage as authored in the gameplay scene: its list panel, the surface the
// preview moves on above the bottle, the counting trigger, the two set pieces (hoops
// whose triggers award extras) and the hints.
#include "content/stages/physics_stages.h"

#include "content/art/art_kit.h"
#include "content/candies/candy_templates.h"
#include "content/stages/choice_panel_kit.h"
#include "content/ui_kit.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "game/stages/candy/candy_extra_trigger.h"
#include "game/stages/candy/candy_select.h"
#include "game/stages/candy/candy_trigger.h"
#include "game/stages/candy/candy_ui_item.h"

namespace Tessary::Content::Stages {

using namespace eng;
using HyperCasual::Glacimel::CandyExtraTrigger;
using HyperCasual::Glacimel::CandySelect;
using HyperCasual::Glacimel::CandyTrigger;
using HyperCasual::Glacimel::CandyUIItem;

namespace {

// Heights over the bottle's base (the bottles are 1.35 tall, mouths 1.24 to 1.35).
constexpr float kPreviewY = 1.78f;   // where the preview hangs when chosen
constexpr float kPreviewLow = 1.66f; // the lowest it may go: drops start 0.15 under it
constexpr float kPreviewHigh = 1.95f;
constexpr float kReachX = 0.22f;     // sideways reach from the bottle's axis
constexpr float kHoopY = 1.5f;

CandyUIItem* MakeCandyTemplate(Transform* content) {
    GameObject::Factory factory = [](Transform* parent) {
        GameObject* card = GameObject::Create<ui::RectTransform>("Entry", parent);
        auto* entry = card->AddComponent<CandyUIItem>();
        BuildChoiceCard(card, *entry, true, false);
        // The order's remaining amount, a bubble on the card's upper left.
        auto* bubble = Kit::MakePanel("Amount", card->transform(), {0.0f, 1.0f}, {44.0f, -40.0f}, {76.0f, 64.0f},
                                      Kit::Palette::Primary, 32.0f);
        bubble->raycastTarget = false;
        entry->_amount = Kit::MakeText("Count", bubble->transform(), "", 40.0f, Color::White());
        entry->_amount->raycastTarget = false;
        entry->_amountBadge = bubble->gameObject();
        return card;
    };
    GameObject* go = Instantiate(factory, content);
    go->SetActive(false);
    return go->GetComponent<CandyUIItem>();
}

// A hoop over the bottle's mouth: candies dropped through its ring earn an extra.
GameObject* MakeHoop(const std::string& name, Transform* parent, Vector3 at, Color color, CandySelect* stage) {
    // Tipped towards the camera so it reads as a ring.
    GameObject* hoop = Art::Node(name, parent, at, {0.0f, -25.0f, 0.0f});
    MeshHandle ring = Art::CachedMesh("candy.hoop", [] { return meshgen::Torus(0.11f, 0.012f, 28, 8); });
    Art::MeshNode("Ring", hoop->transform(), ring, Art::Toon(name + ".ring", color, 0.6f));
    GameObject* volume = Art::Node("ExtraTrigger", hoop->transform());
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {0.2f, 0.03f, 0.2f};
    auto* extra = volume->AddComponent<CandyExtraTrigger>();
    extra->_candySelect = stage;
    ParticleDesc sparkle = ParticlePresets::CelebrationBurst();
    sparkle.main.startSize = MinMaxCurve::Between(0.02f, 0.05f);
    sparkle.main.startSpeed = MinMaxCurve::Between(0.4f, 0.9f);
    sparkle.main.playOnAwake = false;
    extra->_particles = Art::Node("Sparkle", hoop->transform())->AddComponent<ParticleSystem>(sparkle);
    hoop->SetActive(false);
    return hoop;
}

} // namespace

CandySelect* BuildCandyStage(GameObject* root, Transform* canvas) {
    RegisterCandyPrefabs();
    ChoicePanelParts parts = MakeChoicePanel("Candy", canvas, false);
    auto* stage = root->AddComponent<CandySelect>();
    stage->_scrollRectSnap = parts.snap;
    stage->_uiItem = MakeCandyTemplate(parts.content);
    stage->_tapTutorial = MakeFingerHint("TapHint", parts.screen->transform(), "Pick a candy", {0.5f, 0.0f}, {0.0f, 760.0f});
    stage->_holdTutorial =
        MakeFingerHint("HoldHint", parts.screen->transform(), "Hold to drop, drag to aim", {0.5f, 0.5f}, {0.0f, 260.0f});

    // The preview's surface: an upright sheet across the bottle's axis, facing the camera.
    // A trigger, so falling candies pass through it.
    GameObject* surface = Art::Node("CandyPosition", root->transform(), {0.0f, kPreviewY, 0.0f});
    auto* sheet = surface->AddComponent<BoxCollider>();
    sheet->isTrigger = true;
    sheet->size = {4.0f, 3.0f, 0.01f};
    surface->SetActive(false);
    stage->_candyPosition = sheet;
    stage->_limitX = {-kReachX, kReachX};
    stage->_limitY = {kPreviewLow, kPreviewHigh};
    stage->_z = 0.0f;
    // Drags move the preview by their world distance × frame time × sensitivity: at 60
    // frames a second about three quarters of the finger's move.
    stage->_sensitivity = 45.0f;

    GameObject* mouth = Art::Node("CandyTrigger", root->transform(), {0.0f, 1.28f, 0.0f});
    auto* gate = mouth->AddComponent<BoxCollider>();
    gate->isTrigger = true;
    gate->size = {0.2f, 0.04f, 0.2f};
    mouth->AddComponent<CandyTrigger>()->_candySelect = stage;
    stage->_candyTrigger = mouth;

    stage->_specials = {MakeHoop("HoopSetPiece", root->transform(), {0.0f, kHoopY, 0.0f}, Art::Palette::Star, stage),
                        MakeHoop("DoubleHoopSetPiece", root->transform(), {0.0f, kHoopY + 0.08f, 0.0f}, Art::Palette::Aqua,
                                 stage)};
    return stage;
}

} // namespace Tessary::Content::Stages
