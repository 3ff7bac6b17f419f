// Scenes and the scene manager.
#include <algorithm>
#include <map>

#include "engine/core/debug.h"
#include "engine/core/detail/world.h"

namespace eng {

namespace {

struct BuildEntry {
    std::string name;
    SceneBuilder builder;
};

// Build settings outlive worlds: tests re-init the engine with the same scenes.
std::map<int, BuildEntry>& BuildScenes() {
    static std::map<int, BuildEntry> s;
    return s;
}

// The record is marked loaded from the start, so lookups by name or index already find the scene
// while its builder is still running.
int NewSceneRecord(std::string name, int buildIndex, bool persistent = false) {
    auto& w = detail::W();
    detail::SceneRecord r;
    r.handle = w.nextSceneHandle++;
    r.name = std::move(name);
    r.buildIndex = buildIndex;
    r.loaded = true;
    r.persistent = persistent;
    w.scenes.push_back(r);
    return r.handle;
}

// Stores the new handle before raising the event, so handlers that ask for the active scene get
// the new one. Activating the current scene again raises nothing.
void SetActiveInternal(int handle) {
    auto& w = detail::W();
    if (w.activeScene == handle) return;
    Scene old(w.activeScene);
    w.activeScene = handle;
    SceneManager::activeSceneChanged.Invoke(old, Scene(handle));
}

void UnloadNow(int handle) {
    auto& w = detail::W();
    detail::SceneRecord* rec = detail::FindScene(handle);
    // A queued unload may find its scene already removed by a Single load; that is a quiet no-op.
    if (!rec) return;
    detail::DestroySceneObjects(handle);
    Scene gone(handle);
    // Keep the record until the event ran so handlers can read its name.
    SceneManager::sceneUnloaded.Invoke(gone);
    // The record goes before a successor is picked, so the scan below can't choose the dying
    // scene. The first loaded, non-persistent scene left becomes active, or handle 0 when there is
    // none. By then the old handle passed to activeSceneChanged reads as invalid.
    std::erase_if(w.scenes, [handle](const detail::SceneRecord& r) { return r.handle == handle; });
    if (w.activeScene == handle) {
        int next = 0;
        for (auto& r : w.scenes)
            if (r.loaded && !r.persistent) {
                next = r.handle;
                break;
            }
        SetActiveInternal(next);
    }
}

Scene LoadNow(int buildIndex, LoadSceneMode mode) {
    auto& w = detail::W();
    auto it = BuildScenes().find(buildIndex);
    if (it == BuildScenes().end()) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return {};
    }
    if (mode == LoadSceneMode::Single) {
        // Handles are copied first because UnloadNow erases from w.scenes. Scenes already waiting
        // to unload are included; the persistent scene stays.
        std::vector<int> others;
        for (auto& r : w.scenes)
            if (!r.persistent) others.push_back(r.handle);
        for (int h : others) UnloadNow(h);
    }
    int handle = NewSceneRecord(it->second.name, buildIndex);
    // The scene becomes active before its builder runs, so the builder sees it as active. An
    // additive load takes over only when no scene is active.
    if (w.activeScene == 0 || mode == LoadSceneMode::Single) SetActiveInternal(handle);
    detail::RunBuilder(buildIndex, handle);
    SceneManager::sceneLoaded.Invoke(Scene(handle), mode);
    return Scene(handle);
}

} // namespace

Event<void(Scene, LoadSceneMode)> SceneManager::sceneLoaded;
Event<void(Scene)> SceneManager::sceneUnloaded;
Event<void(Scene, Scene)> SceneManager::activeSceneChanged;

std::string_view LoadSceneModeName(LoadSceneMode mode) { return mode == LoadSceneMode::Single ? "Single" : "Additive"; }

// A scene waiting to unload is still valid but no longer loaded. The world check lets a handle be
// queried when no world exists.
bool Scene::IsValid() const { return handle_ != 0 && detail::HasWorld() && detail::FindScene(handle_) != nullptr; }
bool Scene::isLoaded() const {
    auto* r = detail::HasWorld() ? detail::FindScene(handle_) : nullptr;
    return r && r->loaded;
}
std::string Scene::name() const {
    auto* r = detail::HasWorld() ? detail::FindScene(handle_) : nullptr;
    return r ? r->name : std::string();
}
int Scene::buildIndex() const {
    auto* r = detail::HasWorld() ? detail::FindScene(handle_) : nullptr;
    return r ? r->buildIndex : -1;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::AllGameObjects())
        if (go->scene() == *this && !go->transform()->parent() && !go->IsDestroying()) out.push_back(go);
    return out;
}

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (isDone) {
        fn();
        return;
    }
    completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (isDone) return;
    // Set before the callbacks run, so one that calls OnCompleted again is served at once. The
    // list is moved out first, which keeps the loop independent of completed_.
    isDone = true;
    progress = 1.0f;
    auto fns = std::move(completed_);
    completed_.clear();
    for (auto& f : fns) f();
}

void SceneManager::RegisterBuildScene(int buildIndex, std::string name, SceneBuilder builder) {
    BuildScenes()[buildIndex] = {std::move(name), std::move(builder)};
}
void SceneManager::ClearBuildScenes() { BuildScenes().clear(); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(BuildScenes().size()); }

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { return LoadNow(buildIndex, mode); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!BuildScenes().count(buildIndex)) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return nullptr;
    }
    // The handle is 0 because the scene gets one only when ProcessSceneOps runs the load. The
    // build entry is looked up again then.
    detail::W().sceneOps.push_back({true, buildIndex, 0, mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    return UnloadSceneAsync(GetSceneByBuildIndex(buildIndex));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    auto* rec = scene.IsValid() ? detail::FindScene(scene.handle()) : nullptr;
    if (!rec || !rec->loaded) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    // Clearing the flag makes a second request for this scene return nullptr and hides it from
    // lookups. With build index 3 loaded twice, two calls to UnloadSceneAsync(3) therefore queue
    // both copies, in list order.
    rec->loaded = false; // counts as unloading from now on
    detail::W().sceneOps.push_back({false, rec->buildIndex, rec->handle, LoadSceneMode::Additive, op});
    return op;
}

Scene SceneManager::CreateScene(std::string name) {
    // A scene that is still unloading blocks its name too, since its record remains. Empty names
    // are exempt, so several unnamed scenes can coexist.
    for (auto& r : detail::W().scenes)
        if (r.name == name && !name.empty()) {
            Debug::LogError("A scene named '" + name + "' already exists");
            return {};
        }
    return Scene(NewSceneRecord(std::move(name), -1));
}

Scene SceneManager::GetActiveScene() { return Scene(detail::W().activeScene); }

bool SceneManager::SetActiveScene(Scene scene) {
    auto* rec = detail::FindScene(scene.handle());
    // Scenes that are unknown, unloading or persistent are refused. Choosing the scene that is
    // already active returns true without an event.
    if (!rec || !rec->loaded || rec->persistent) return false;
    SetActiveInternal(scene.handle());
    return true;
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (auto& r : detail::W().scenes)
        if (r.buildIndex == buildIndex && r.loaded) return Scene(r.handle);
    return {};
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    for (auto& r : detail::W().scenes)
        if (r.name == name && r.loaded) return Scene(r.handle);
    return {};
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& r : detail::W().scenes)
        if (r.loaded && !r.persistent) ++n;
    return n;
}

// Skips the same records as sceneCount, so valid indices run from 0 to sceneCount() - 1. With a
// persistent scene listed between A and B, index 1 gives B. Other indices give an invalid Scene.
Scene SceneManager::GetSceneAt(int index) {
    int i = 0;
    for (auto& r : detail::W().scenes) {
        if (!r.loaded || r.persistent) continue;
        if (i++ == index) return Scene(r.handle);
    }
    return {};
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene scene) {
    if (!go || !scene.IsValid()) return;
    // SetParent gives a child its parent's scene, so the object must become a root before it
    // moves. Its world pose is kept.
    if (go->transform()->parent()) go->transform()->SetParent(nullptr, true);
    CoreAccess::SetScene(go, scene.handle());
}

Scene SceneManager::PersistentScene() {
    auto& w = detail::W();
    if (!w.persistentScene) w.persistentScene = NewSceneRecord("DontDestroyOnLoad", -1, true);
    return Scene(w.persistentScene);
}

// Walks the whole subtree, which keeps children in the same scene as their parent.
void CoreAccess::SetScene(GameObject* go, int handle) {
    go->scene_ = Scene(handle);
    for (Transform* c : go->transform()->children()) SetScene(c->gameObject(), handle);
}
int CoreAccess::SceneOf(const GameObject* go) { return go->scene_.handle(); }
void CoreAccess::PropagateActive(GameObject* go, bool active) { go->PropagateActive(active); }
void CoreAccess::RefreshActive(GameObject* go) { go->RefreshActiveInHierarchy(); }

namespace detail {

// The pointer refers into w.scenes, so don't hold it across an unload, which erases the record.
SceneRecord* FindScene(int handle) {
    for (auto& r : W().scenes)
        if (r.handle == handle) return &r;
    return nullptr;
}

// Picks the scene for new objects: the one being built wins over the active one. With neither, an
// "Untitled" scene is made and set active directly, without raising activeSceneChanged.
int CreationScene() {
    auto& w = W();
    if (w.buildingScene) return w.buildingScene;
    if (!w.activeScene) {
        int h = NewSceneRecord("Untitled", -1);
        w.activeScene = h;
    }
    return w.activeScene;
}

void RunBuilder(int buildIndex, int handle) {
    auto& w = W();
    auto it = BuildScenes().find(buildIndex);
    if (it == BuildScenes().end()) return;
    // Saved and restored so that a builder which loads another scene gets its own scene back as
    // the creation target afterwards.
    const int saved = w.buildingScene;
    w.buildingScene = handle;
    {
        // The batch ends with this inner scope, before buildingScene is restored, so objects
        // created while it closes still land in this scene.
        ActivationBatch batch;
        try {
            it->second.builder(Scene(handle));
        } catch (const std::exception& e) {
            // A failed build is logged, not passed on: objects made before the exception stay, and
            // LoadNow still raises sceneLoaded.
            Debug::LogException(std::string("Scene build failed: ") + e.what());
        }
    }
    w.buildingScene = saved;
}

void DestroySceneObjects(int handle) {
    auto& w = W();
    // Roots are collected first so that w.objects isn't being iterated while DestroyNow runs.
    std::vector<GameObject*> roots;
    for (GameObject* go : w.objects)
        if (go->scene().handle() == handle && !go->transform()->parent()) roots.push_back(go);
    for (GameObject* go : roots) DestroyNow(go);
}

void ProcessSceneOps() {
    auto& w = W();
    // The count is fixed up front, so operations queued by builders or handlers wait for the next
    // call. If two are queued and the first adds a third, this pass stops after two. The empty
    // check covers a queue that shrinks meanwhile.
    const size_t n = w.sceneOps.size();
    for (size_t i = 0; i < n && !w.sceneOps.empty(); ++i) {
        PendingSceneOp op = std::move(w.sceneOps.front());
        w.sceneOps.pop_front();
        if (op.load) {
            LoadNow(op.buildIndex, op.mode);
        } else {
            UnloadNow(op.handle);
        }
        // Completes even when the load failed or the scene was already gone, so awaiting code is
        // released either way.
        if (op.op) op.op->Complete();
    }
}

} // namespace detail
} // namespace eng
