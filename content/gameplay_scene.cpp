// Build index 2: the gameplay scene — the stage sequencer with one card per making stage —
// and the stand-ins of the ending (3) and reward (4) scenes.
#include "content/level_dressing.h"
#include "content/scenes.h"
#include "content/ui_kit.h"
#include "engine/render/scene/scene_render.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/stand_in_stage.h"

namespace Tessary::Content {

using namespace eng;
using Tessary::HyperCasual::Glacimel::GameManager;
using Tessary::HyperCasual::Glacimel::StandInStage;

namespace {

struct StageCard {
    const char* name;
    const char* title;
    const char* hint;
    Color tint;
};

const StageCard kStages[] = {
    {"BottleStage", "CHOOSE A BOTTLE!", "Tap to pick this one", Color::FromHex("#9ED8FF")},
    {"CandyStage", "ADD SOME CANDIES!", "Tap to drop them in", Color::FromHex("#FFD1E3")},
    {"SyrupStage", "ADD SYRUP!", "Tap to pour", Color::FromHex("#FFE6A8")},
    {"ShakeStage", "SHAKE IT!", "Tap to shake", Color::FromHex("#C9F2E1")},
    {"StencilStage", "DECORATE IT!", "Tap to paint", Color::FromHex("#E3D7FF")},
    {"FreezeStage", "FREEZE IT!", "Tap to freeze", Color::FromHex("#D6F4FF")},
    {"SqueezeStage", "SQUEEZE IT!", "Tap to squeeze", Color::FromHex("#FFE0CC")},
};

void BuildGameplay(Scene) {
    DressGameplayScene();
    GameObject* root = GameObject::Create("GameManager");
    auto* gm = root->AddComponent<GameManager>();
    ui::Canvas* canvas = Kit::MakeCanvas("StageCanvas", 5, root->transform());

    GameObject* cam = GameObject::Create("Main Camera", root->transform());
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<SceneCamera>();
    camera->settings.clearColor = Color::FromHex("#FFE6F2");
    camera->settings.depth = 1.0f;

    for (size_t i = 0; i < std::size(kStages); ++i) {
        const StageCard& card = kStages[i];
        GameObject* stageObj = GameObject::Create(card.name, root->transform());
        auto* stage = stageObj->AddComponent<StandInStage>();
        auto* panel = Kit::MakeFill(std::string(card.name) + "Card", canvas->transform());
        auto* bg = panel->gameObject()->AddComponent<ui::Image>();
        bg->color = card.tint;
        Kit::MakeSceneText("Title", Kit::MakeRect("TitleBanner", panel, {0.5f, 1.0f}, {0.0f, -420.0f}, {1040.0f, 200.0f}), card.title, 88.0f);
        auto* bottle = Kit::MakePanel("Bottle", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 640.0f}, Color::FromHex("#FFFFFF", 0.7f), 120.0f);
        bottle->outlineWidth = 10.0f;
        bottle->outlineColor = Color::FromHex("#28C4D8");
        Kit::MakeText("Hint", Kit::MakeRect("HintRow", panel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 120.0f}), card.hint, 56.0f,
                      Kit::Palette::Text);
        auto* tap = Kit::MakeRect("Tap", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1920.0f});
        auto* hit = tap->gameObject()->AddComponent<ui::Image>();
        hit->color = Color::Clear();
        stage->_tap = tap->gameObject()->AddComponent<ui::Button>();
        stage->_panel = panel->gameObject();
        panel->gameObject()->SetActive(false);
        gm->stages.emplace_back(stage);
        gm->titles.emplace_back(card.title);
    }
    // Each card reports to the sequencer's finishing operation for its stage.
    eng::Ref<GameManager> ref(gm);
    auto& s = gm->stages;
    s[0]->_Next = [ref] { if (ref) ref->FinishedBottle(); };
    s[1]->_Next = [ref] { if (ref) ref->FinishedCandies(); };
    s[2]->_Next = [ref] { if (ref) ref->FinishedSyrup(); };
    s[3]->_Next = [ref] { if (ref) ref->FinishedShake(); };
    s[4]->_Next = [ref] { if (ref) ref->FinishedStencil(); };
    s[5]->_Next = [ref] { if (ref) ref->FinishedFreeze(); };
    s[6]->_Next = [ref] { if (ref) ref->FinishedSqueeze(40); };
}

void BuildEnding(Scene) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<SceneCamera>()->settings.clearColor = Color::FromHex("#FFE6F2");
}

void BuildReward(Scene) {}

} // namespace

void RegisterLevelScenes() {
    SceneManager::RegisterBuildScene(2, "Gameplay", BuildGameplay);
    SceneManager::RegisterBuildScene(3, "Ending", BuildEnding);
    SceneManager::RegisterBuildScene(4, "Reward", BuildReward);
}

} // namespace Tessary::Content
