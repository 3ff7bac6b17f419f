#include "content/art/art_kit.h"
#include "content/stages/choice_panel_kit.h"
#include "content/stages/stage_builders.h"
#include "game/bottle/liquid_buffer.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/bottle/bottle_ui_item.h"

namespace Tessary::Content::Stages {

using namespace eng;
using HyperCasual::Glacimel::BottleSelect;
using HyperCasual::Glacimel::BottleUIItem;
using HyperCasual::Glacimel::LiquidBuffer;

Transform* BuildWorkbench(Transform* root) {
    // The truck's interior art (its counter top at y = 0) is the backdrop; the bottle
    // stands on the counter with a soft shadow under it.
    GameObject* bench = Art::Node("Workbench", root);
    MeshHandle shadow = Art::CachedMesh("workbench.shadow", [] { return Art::BlobShadowMesh(); });
    Art::MeshNode("BottleShadow", bench->transform(), shadow, Art::Soft("workbench.shadow"), {0.0f, 0.004f, 0.0f}, {},
                  {0.5f, 1.0f, 0.5f});
    // The liquid plane every bottle's surface ripples with while it is shaken. Without the
    // game's shaders (a bare world) there is nothing to render it with, and it stays idle.
    auto* plane = Art::Node("LiquidBuffer", bench->transform())->AddComponent<LiquidBuffer>();
    if (Renderer* r = RenderSystem::renderer(); r && r->IsValid(r->FindShader("liquid_plane")))
        plane->liquidPlaneMat = Art::ShaderMaterial("bottle.liquidPlane", "liquid_plane");
    return Art::Node("BottlePosition", bench->transform())->transform();
}

BottleSelect* BuildBottleStage(GameObject* root, Transform* canvas, Transform* bottlePlace) {
    ChoicePanelParts parts = MakeChoicePanel("Bottle", canvas, true);
    auto* stage = root->AddComponent<BottleSelect>();
    stage->_scrollRectSnap = parts.snap;
    stage->_uiItem = MakeChoiceTemplate<BottleUIItem>(parts.content, true);
    stage->_okButton = parts.ok;
    stage->_position = bottlePlace;
    stage->_tapTutorial = MakeFingerHint("TapHint", parts.screen->transform(), "Tap a bottle", {0.5f, 0.0f}, {0.0f, 560.0f});
    stage->_tapTutorial2 = MakeFingerHint("TapHint2", parts.screen->transform(), "Pick your bottle", {0.5f, 0.0f}, {0.0f, 560.0f});
    return stage;
}

} // namespace Tessary::Content::Stages
