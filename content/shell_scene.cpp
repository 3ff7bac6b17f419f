// Build index 0: the persistent shell. It holds the level flow and the crash controller;
// the manager objects are created at run time by the first Touch.
#include "content/scenes.h"
#include "content/intro_scene.h"

#include "engine/core/core.h"
#include "game/flow.h"
#include "services/crash/crash_report_controller.h"

namespace Tessary::Content {

namespace {

void BuildShell(eng::Scene /*scene*/) {
    // The crash controller first: breadcrumbs of the boot need it.
    eng::GameObject::Create(kCrashControllerObject)->AddComponent<HyperCasual::CrashReportController>();
    eng::GameObject::Create(kFlowObject)->AddComponent<HyperCasual::Glacimel::Flow>();
}

} // namespace

void RegisterScenes() {
    eng::SceneManager::RegisterBuildScene(0, "Shell", BuildShell);
    RegisterIntroScene();
    RegisterLevelScenes();
}

} // namespace Tessary::Content
