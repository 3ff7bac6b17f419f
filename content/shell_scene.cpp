// Build index 0: the persistent shell. It holds the level flow and the crash controller;
// the manager objects are created at run time by the first Touch.
#include "content/scenes.h"
#include "content/intro_scene.h"

#include "engine/core/core.h"
#include "engine/ui/event_system.h"
#include "content/shell_ui.h"
#include "game/flow.h"
#include "services/ads/zelto_manager.h"
#include "services/audio/audio_manager.h"
#include "services/crash/crash_report_controller.h"

namespace Tessary::Content {

namespace {

void BuildShell(eng::Scene /*scene*/) {
    // The crash controller first: breadcrumbs of the boot need it.
    eng::GameObject::Create(kCrashControllerObject)->AddComponent<HyperCasual::CrashReportController>();
    // Pointer events reach the interface through the one event system.
    eng::GameObject::Create("EventSystem")->AddComponent<eng::ui::EventSystem>();
    eng::GameObject::Create("AudioManager")->AddComponent<HyperCasual::AudioManager>();
    eng::GameObject::Create("Ads")->AddComponent<HyperCasual::ZeltoManager>();
    auto* flow = eng::GameObject::Create(kFlowObject)->AddComponent<HyperCasual::Glacimel::Flow>();
    BuildShellInterface(*flow);
}

} // namespace

void RegisterScenes() {
    eng::SceneManager::RegisterBuildScene(0, "Shell", BuildShell);
    RegisterIntroScene();
    RegisterLevelScenes();
}

} // namespace Tessary::Content
