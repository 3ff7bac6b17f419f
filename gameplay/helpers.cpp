/*
 * Wraps scene loading, camera capture and pointer queries, and ties a captured texture's lifetime
 * to a component. Capture hands out a texture that the caller must free, which CapturedPicture
 * does through Set.
 */
#include "gameplay/helpers.h"

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/event_system.h"

namespace Tessary::HyperCasual::Gameplay {

namespace {

// The newest loaded scene with this build index: the one a load just made.
eng::Scene NewestScene(int buildIndex) {
    // Counts down because later loads sit at higher indices: with copies at 1 and 4, the one at 4
    // is returned.
    for (int i = eng::SceneManager::sceneCount() - 1; i >= 0; --i) {
        eng::Scene s = eng::SceneManager::GetSceneAt(i);
        if (s.isLoaded() && s.buildIndex() == buildIndex) return s;
    }
    return {};
}

} // namespace

eng::Coroutine Helpers::LoadScene(int id) {
    std::shared_ptr<eng::AsyncOperation> op = eng::SceneManager::LoadSceneAsync(id, eng::LoadSceneMode::Additive);
    if (!op) co_return;
    co_await op;
    // Must follow the await, since NewestScene accepts only scenes that have finished loading.
    if (eng::Scene s = NewestScene(id); s.IsValid()) eng::SceneManager::SetActiveScene(s);
}

eng::TextureHandle Helpers::Capture(const eng::SceneCamera* camera, int width, int height, bool keepPixels) {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!camera || !r || width <= 0 || height <= 0) {
        eng::Debug::LogWarning("Helpers:: Capture without a camera, a renderer or a size");
        return {};
    }
    return r->Capture(camera->ToRenderCamera(), width, height, 8, keepPixels);
}

eng::Vector2 Helpers::GetInput() {
    if (eng::Input::touchCount() > 0) return eng::Input::GetTouch(0).position;
    return eng::Input::mousePosition();
}

bool Helpers::IsOverUI() {
    const eng::ui::EventSystem* events = eng::ui::EventSystem::current();
    return events && events->IsPointerOverGameObject(-1);
}

CapturedPicture::~CapturedPicture() { Set({}); }

void CapturedPicture::Set(eng::TextureHandle texture) {
    // Without this return, setting the handle already held would destroy the texture and then keep
    // its dead handle.
    if (texture_ == texture) return;
    // With no renderer, or a handle it no longer recognises, the old handle is simply dropped.
    if (texture_)
        if (eng::Renderer* r = eng::RenderSystem::renderer(); r && r->IsValid(texture_)) r->DestroyTexture(texture_);
    texture_ = texture;
}

void CapturedPicture::ReleaseIfHidden(eng::GameObject* go) {
    if (!go || go->activeInHierarchy()) return;
    // Only a CapturedPicture on go itself is considered, not one on its children.
    if (auto* owner = go->GetComponent<CapturedPicture>()) owner->Set({});
}

} // namespace Tessary::HyperCasual::Gameplay
