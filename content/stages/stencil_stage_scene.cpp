/*
 * Assembles the stencil-choosing stage: registers the pictures, builds the panel, then hands its
 * scroller, item template, OK button and a visible tap hint to the stage component on root.
 */
#include "content/stages/choice_panel_kit.h"
#include "content/stages/stage_builders.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/stages/stencil/stencil_ui_item.h"

namespace Tessary::Content::Stages {

using namespace eng;
using HyperCasual::Glacimel::StencilSelect;
using HyperCasual::Glacimel::StencilUIItem;

StencilSelect* BuildStencilStage(GameObject* root, Transform* canvas) {
    // Cheap on later builds, since names whose texture is still valid are skipped.
    RegisterStencilArt();
    ChoicePanelParts parts = MakeChoicePanel("Stencil", canvas, true);
    auto* stage = root->AddComponent<StencilSelect>();
    stage->_scrollRectSnap = parts.snap;
    stage->_uiItem = MakeChoiceTemplate<StencilUIItem>(parts.content, true);
    stage->_okButton = parts.ok;
    stage->_tapTutorial = MakeFingerHint("TapHint", parts.screen->transform(), "Tap a stencil", {0.5f, 0.0f}, {0.0f, 560.0f});
    stage->_tapTutorial->SetActive(true);
    return stage;
}

} // namespace Tessary::Content::Stages
