// The shake stage as authored in the gameplay scene: the controller and its hint.
#include "content/stages/choice_panel_kit.h"
#include "content/stages/physics_stages.h"
#include "content/ui_kit.h"
#include "engine/render/scene/scene_render.h"
#include "game/stages/shake/shake.h"

namespace Tessary::Content::Stages {

using namespace eng;
using HyperCasual::Glacimel::Shake;

Shake* BuildShakeStage(GameObject* root, Transform* canvas) {
    auto* stage = root->AddComponent<Shake>();
    // The screen draws nothing and takes no raycasts, so presses on it stay off the
    // interface for the stage; its press listener marks it as the place to drag.
    auto* screen = Kit::MakeFill("ShakeScreen", canvas);
    screen->gameObject()->AddComponent<ui::EventTrigger>()->AddListener(ui::EventTriggerType::PointerDown,
                                                                        [](ui::PointerEventData&) {});
    stage->_screen = screen->gameObject();
    stage->_shakeTutorial = MakeFingerHint("ShakeHint", screen, "Drag fast to shake!", {0.5f, 0.0f}, {0.0f, 420.0f});
    // Back far enough that the bottle stays in sight across its box (x −1..1).
    GameObject* view = GameObject::Create("ShakeCam", root->transform());
    view->transform()->SetPosition({0.0f, 1.25f, -4.6f});
    view->transform()->LookAt({0.0f, 0.75f, 0.0f});
    stage->_view = view->AddComponent<VirtualCamera>();
    stage->_view->fieldOfView = 42.0f;
    stage->_view->SetPriority(-1);
    // The wiggle of the kept candies, sized for bottles a hand tall.
    stage->_wiggleScale = 0.2f;
    return stage;
}

} // namespace Tessary::Content::Stages
