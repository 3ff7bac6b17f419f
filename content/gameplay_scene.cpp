// Build index 2: the gameplay scene — the stage sequencer with its making stages (title
// cards for now, one per stage), the title banner, the tutorial overlay and the virtual
// cameras. The ending (3) and the reward scene (4) have their own files.
#include <memory>

#include "content/bottles/bottle_templates.h"
#include "content/ending_scene.h"
#include "content/level_dressing.h"
#include "content/meta_screens.h"
#include "content/scenes.h"
#include "content/freeze_set.h"
#include "content/squeeze_set.h"
#include "content/stages/choice_panel_kit.h"
#include "content/stages/physics_stages.h"
#include "content/stages/stage_builders.h"
#include "content/ui_kit.h"
#include "effects/particle_helpers.h"
#include "engine/anim/anim.h"
#include "engine/render/scene/scene_render.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/stand_in_stage.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual::Glacimel;

namespace {

struct StageCard {
    const char* name;
    const char* caption; // the card's own heading, for stages the sequencer gives no title
    const char* hint;
    Color tint;
};

const StageCard kStages[] = {
    {"BottleStage", "CHOOSE A BOTTLE!", "Tap to pick this one", Color::FromHex("#9ED8FF")},
    {"CandyStage", "", "Tap to drop them in", Color::FromHex("#FFD1E3")},
    {"SyrupStage", "", "Tap to pour", Color::FromHex("#FFE6A8")},
    {"ShakeStage", "", "Tap to shake", Color::FromHex("#C9F2E1")},
    {"StencilStage", "DECORATE IT!", "Tap to paint", Color::FromHex("#E3D7FF")},
};

// The banner's resting places (anchored to the top centre): under the stage and progress
// bars when open, above the screen's top edge when closed.
constexpr float kBannerOpenY = -330.0f;
constexpr float kBannerClosedY = 160.0f;
constexpr float kBannerSlide = 0.3f; // seconds, eased in and out
// The tutorial note's centre: the open banner's place, which it leaves to the titles.
constexpr float kTutorialY = kBannerOpenY;

// Titles are 96 px; the longest ones shrink to stay on one line (their rows are too low
// for two).
void FitTitle(ui::Text* text) {
    text->raycastTarget = false;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 64.0f;
    text->resizeTextMaxSize = 96.0f;
}

StandInCard MakeCard(const StageCard& card, Transform* canvas) {
    auto* panel = Kit::MakeFill(std::string(card.name) + "Card", canvas);
    auto* bg = panel->gameObject()->AddComponent<ui::Image>();
    bg->color = card.tint;
    if (card.caption[0] != '\0') {
        ui::Text* caption = Kit::MakeSceneText(
            "Caption", Kit::MakeRect("CaptionRow", panel, {0.5f, 1.0f}, {0.0f, kBannerOpenY}, {1000.0f, 130.0f}), card.caption, 96.0f);
        FitTitle(caption);
    }
    auto* bottle = Kit::MakePanel("Bottle", panel, {0.5f, 0.5f}, {0.0f, -40.0f}, {360.0f, 640.0f}, Color::FromHex("#FFFFFF", 0.7f), 120.0f);
    bottle->outlineWidth = 10.0f;
    bottle->outlineColor = Color::FromHex("#28C4D8");
    Kit::MakeText("Hint", Kit::MakeRect("HintRow", panel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 120.0f}), card.hint, 56.0f,
                  Kit::Palette::Text);
    auto* tap = Kit::MakeRect("Tap", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1920.0f});
    auto* hit = tap->gameObject()->AddComponent<ui::Image>();
    hit->color = Color::Clear();
    panel->gameObject()->SetActive(false);
    return {panel->gameObject(), tap->gameObject()->AddComponent<ui::Button>()};
}

// The title banner slides down when "Open" turns true and back up when it turns false.
std::shared_ptr<AnimatorController> BannerController(Ref<ui::RectTransform> banner) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Open", AnimatorParameterType::Bool);
    auto place = [banner](float from, float to, float t) {
        if (banner) banner->SetAnchoredPosition({0.0f, Ease::Tween(EaseType::InOutQuad, from, to, t)});
    };
    auto state = [](const char* name, float length, std::function<void(float)> fn) {
        AnimatorState s;
        s.name = name;
        s.clip = AnimationClip(length, false, std::move(fn));
        s.clip.name = name;
        return s;
    };
    c->AddState(state("Closed", kBannerSlide, [place](float) { place(kBannerClosedY, kBannerClosedY, 1.0f); }));
    c->AddState(state("Opening", kBannerSlide, [place](float t) { place(kBannerClosedY, kBannerOpenY, t); }));
    c->AddState(state("Closing", kBannerSlide, [place](float t) { place(kBannerOpenY, kBannerClosedY, t); }));
    c->AddTransition("Closed", {.destination = "Opening", .conditions = {AnimatorCondition::If("Open")}});
    c->AddTransition("Opening", {.destination = "Closing", .conditions = {AnimatorCondition::IfNot("Open")}});
    c->AddTransition("Closing", {.destination = "Opening", .conditions = {AnimatorCondition::If("Open")}});
    return c;
}

VirtualCamera* MakeCamera(const char* name, Transform* parent, Vector3 position, Vector3 lookAt, float fov, int priority) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(position);
    go->transform()->LookAt(lookAt);
    auto* cam = go->AddComponent<VirtualCamera>();
    cam->fieldOfView = fov;
    cam->SetPriority(priority);
    return cam;
}

void BuildGameplay(Scene) {
    DressGameplayScene();
    GameObject* root = GameObject::Create("GameManager");
    ui::Canvas* canvas = Kit::MakeCanvas("StageCanvas", 5, root->transform());

    GameObject* cam = GameObject::Create("Main Camera", root->transform());
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<SceneCamera>();
    camera->settings.clearColor = Color::FromHex("#FFE6F2");
    camera->settings.depth = 1.0f;
    cam->AddComponent<CameraBrain>();
    // The level's view; the sequencer's three cameras rise above it stage by stage.
    MakeCamera("LevelCam", root->transform(), {0.0f, 1.6f, -4.2f}, {0.0f, 0.9f, 0.0f}, 42.0f, 0);

    // The six stages from bottle to freeze live on the sequencer's object; the squeeze on its own.
    StandInCard cards[std::size(kStages)];
    for (size_t i = 0; i < std::size(kStages); ++i) cards[i] = MakeCard(kStages[i], canvas->transform());
    Stages::BuildBottleStage(root, canvas->transform(), Stages::BuildWorkbench(root->transform()));
    Stages::BuildCandyStage(root, canvas->transform());
    Stages::BuildSyrupStage(root, canvas->transform());
    Stages::BuildShakeStage(root, canvas->transform());
    Stages::BuildStencilStage(root, canvas->transform());
    BuildFreezeSet(root);
    BuildSqueezeSet(root->transform());

    // Over the cards: the tutorial note (first levels) and the title banner. Neither takes taps.
    // The note takes the banner's place while no title shows: lower down it covers the
    // pouring syrup bottle, and the bottom third belongs to the choice strips and hints.
    auto* tutorial = Kit::MakePanel("Tutorial", canvas->transform(), {0.5f, 1.0f}, {0.0f, kTutorialY}, {760.0f, 110.0f},
                                    Kit::Palette::Panel, 55.0f);
    tutorial->raycastTarget = false;
    Kit::MakeText("Caption", tutorial->transform(), "Make it just like the order!", 44.0f)->raycastTarget = false;

    auto* banner = Kit::MakeRect("TitleBanner", canvas->transform(), {0.5f, 1.0f}, {0.0f, kBannerClosedY}, {1000.0f, 130.0f});
    ui::Text* title = Kit::MakeSceneText("Title", banner, "", 96.0f);
    FitTitle(title);
    auto* animator = banner->gameObject()->AddComponent<Animator>();
    animator->SetController(BannerController(banner));
    // Last, so the ring under the finger draws over every stage's interface.
    Stages::MakeFingerMarker(canvas->transform());

    auto* gm = root->AddComponent<GameManager>();
    gm->_tutorial = tutorial->gameObject();
    gm->_title = animator;
    gm->_titleText = title;
    gm->_zoom = MakeCamera("ZoomCam", root->transform(), {0.0f, 1.25f, -2.6f}, {0.0f, 0.85f, 0.0f}, 40.0f, -1);
    gm->_freezeCam = MakeCamera("FreezeCam", root->transform(), {0.0f, 1.4f, -2.2f}, {0.0f, 0.95f, 0.0f}, 40.0f, -1);
    gm->_bonusCam = MakeCamera("BonusCam", root->transform(), {0.0f, 1.9f, -3.4f}, {0.0f, 0.8f, 0.0f}, 44.0f, -1);
    // The success burst the stages fire as they finish, just in front of the bottle.
    GoodEffect::Create(root->transform(), {0.0f, 1.1f, -0.6f});
}

} // namespace

void RegisterLevelScenes() {
    RegisterBottlePrefabs();
    SceneManager::RegisterBuildScene(2, "Gameplay", BuildGameplay);
    RegisterEndingScene();
    RegisterRewardScene();
}

} // namespace Tessary::Content
