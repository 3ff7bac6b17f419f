// Object, GameObject, Component and Behaviour bookkeeping.
#include <algorithm>
#include <exception>

#include "engine/core/debug.h"
#include "engine/core/detail/world.h"

namespace eng {

namespace {
uint64_t NextObjectId() {
    // Counting starts at 1 and ids are not handed out twice, so the 0 that id_ defaults to never
    // belongs to a constructed object.
    static uint64_t next = 1;
    return next++;
}

using detail::Guarded;
} // namespace

Object::Object() : id_(NextObjectId()), life_(std::make_shared<bool>(true)) {}
Object::Object(std::string name) : name_(std::move(name)), id_(NextObjectId()), life_(std::make_shared<bool>(true)) {}
// The flag is shared with each Ref and queue entry that copied it, so it outlives the object and
// can still be read as false afterwards.
Object::~Object() { *life_ = false; }

void Object::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive() || !detail::HasWorld()) return;
    auto& w = detail::W();
    // A delayed object is not marked as destroying yet, so searches keep finding it. With gameTime
    // 10 and a delay of 2.5 the entry is due at 12.5; the life flag stored with it tells whether
    // the object was destroyed sooner by other means.
    if (delay > 0.0f) {
        w.delayedDestroys.push_back({obj, obj->life_, w.gameTime + delay});
        return;
    }
    // A second call in the same frame queues nothing. This also covers a child marked by its
    // parent's destruction, since DestroyNow on the parent collects the subtree.
    if (obj->destroying_) return;
    obj->destroying_ = true;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // Children go with their parent; mark them so searches skip them at once.
        std::vector<Transform*> stack(go->transform()->children().begin(), go->transform()->children().end());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject()->destroying_ = true;
            for (Transform* c : t->children()) stack.push_back(c);
        }
    }
    w.destroyQueue.push_back({obj, obj->life_});
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive() || !detail::HasWorld()) return;
    detail::DestroyNow(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go) return;
    // The whole hierarchy moves, even when a child or a component of it was passed. A null obj has
    // already returned, as dynamic_cast of null gives null.
    Transform* root = go->transform()->root();
    SceneManager::MoveGameObjectToScene(root->gameObject(), SceneManager::PersistentScene());
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// ---------------------------------------------------------------- GameObject

GameObject* GameObject::CreateBare(std::string name, Scene scene) {
    auto& w = detail::W();
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name_ = std::move(name);
    go->scene_ = scene.IsValid() ? scene : Scene(detail::CreationScene());
    // The owned list holds the object's lifetime, while objects is the plain pointer list beside
    // it; DestroyNow has to remove the object from both.
    w.owned.push_back(std::move(owned));
    w.objects.push_back(go);
    return go;
}

void GameObject::InstallTransform(std::unique_ptr<Transform> t) {
    transform_ = t.get();
    t->gameObject_ = this;
    // The transform sits at index 0 so that the reverse walk in DestroyNow reaches it last. The
    // raw pointer is taken above because t is empty after the move.
    components_.insert(components_.begin(), std::move(t));
    transform_->OnAttached();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // Copied once: renaming the game object later does not reach components already attached.
    raw->name_ = name_;
    components_.push_back(std::move(c));
    raw->OnAttached();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) detail::RegisterBehaviour(b);
    auto& w = detail::W();
    // Inside a batch the component only waits in the list. Its pending flag makes SetEnabled and
    // PropagateActive run no callbacks on it until Activate clears the flag.
    if (w.batchDepth > 0) {
        raw->pendingActivation_ = true;
        w.pendingActivation.push_back(raw);
    } else {
        detail::Activate(raw);
    }
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_ ? transform_->parent() : nullptr;
    // Only the parent's cached value is read, so parents must be refreshed before children. An
    // object with activeSelf_ true under an inactive parent gets false; if the result is
    // unchanged, nothing below can change either and the walk stops.
    const bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* k : transform_->children()) k->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool before = activeInHierarchy_;
    activeSelf_ = active;
    // The cache of the whole subtree is updated before the first handler runs, so handlers see the
    // new state everywhere. Under an inactive parent before and after are both false, and no
    // handler is called.
    RefreshActiveInHierarchy();
    const bool after = activeInHierarchy_;
    if (before != after) PropagateActive(after);
}

void GameObject::PropagateActive(bool active) {
    // Copy: handlers may add components or children.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->IsDestroying() || c->pendingActivation_) continue;
        Guarded([&] { c->OnHierarchyActiveChanged(active); });
    }
    std::vector<Transform*> kids = transform_->children();
    // A child switched off itself was inactive before and stays so, hence its branch gets no
    // notice.
    for (Transform* k : kids)
        if (k->gameObject()->activeSelf_) k->gameObject()->PropagateActive(active);
}

// ---------------------------------------------------------------- Behaviour

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before Awake only the flag is stored; OnHierarchyActiveChanged reads it once the component
    // is activated.
    if (pendingActivation_ || !gameObject_ || !awoken_) return;
    if (on) {
        if (gameObject_->activeInHierarchy() && !enabledCalled_) {
            // Set ahead of the callback, so an OnEnable that disables its own behaviour still gets
            // the matching OnDisable.
            enabledCalled_ = true;
            Guarded([&] { OnEnable(); });
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        Guarded([&] { OnDisable(); });
    }
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroying();
}

void Behaviour::OnHierarchyActiveChanged(bool active) {
    if (active) {
        if (!awoken_) {
            awoken_ = true;
            Guarded([&] { Awake(); });
        }
        // Checked after Awake because Awake may change the answer. If it calls SetEnabled(false),
        // OnEnable is skipped; if it enables a behaviour that began disabled, SetEnabled has
        // already run OnEnable and enabledCalled_ prevents a second run.
        if (enabled_ && !enabledCalled_ && IsAlive() && !IsDestroying()) {
            enabledCalled_ = true;
            Guarded([&] { OnEnable(); });
        }
    } else {
        if (enabledCalled_) {
            enabledCalled_ = false;
            Guarded([&] { OnDisable(); });
        }
        // Routines end when the object goes inactive, whereas SetEnabled(false) leaves them alone.
        detail::StopRoutinesOf(this);
    }
}

void Behaviour::BindInvoke(const std::string& methodName, std::function<void()> method) {
    invokables_[methodName] = std::move(method);
}

void Behaviour::Invoke(const std::string& methodName, float seconds) { InvokeRepeating(methodName, seconds, -1.0f); }

void Behaviour::InvokeRepeating(const std::string& methodName, float seconds, float repeatRate) {
    if (!invokables_.count(methodName)) {
        Debug::LogError("Trying to Invoke method: " + name() + "." + methodName + " couldn't be called.");
        return;
    }
    auto& w = detail::W();
    // A negative wait counts as zero: at gameTime 5, seconds of -2 gives 5. A repeatRate of zero
    // or less is stored as -1, the same value Invoke passes for a single call.
    w.invokes.push_back({this, lifeFlag(), methodName, w.gameTime + std::max(0.0f, seconds),
                         repeatRate > 0.0f ? static_cast<double>(repeatRate) : -1.0, false});
}

void Behaviour::CancelInvoke(const std::string& methodName) {
    // Entries are marked, not erased, so cancelling from inside a loop over the list shifts
    // nothing.
    for (auto& e : detail::W().invokes)
        if (e.target == this && e.method == methodName) e.cancelled = true;
}

void Behaviour::CancelInvoke() {
    for (auto& e : detail::W().invokes)
        if (e.target == this) e.cancelled = true;
}

bool Behaviour::IsInvoking(const std::string& methodName) const {
    // The life flag is needed besides the pointer, since an entry can outlast its target and a new
    // behaviour may get the same address.
    for (const auto& e : detail::W().invokes)
        if (e.target == this && !e.cancelled && e.method == methodName && *e.life) return true;
    return false;
}

void CoreAccess::RegisterBehaviour(Behaviour* b) {
    auto& w = detail::W();
    b->registryIndex_ = static_cast<int>(w.behaviours.size());
    w.behaviours.push_back(b);
    for (int p = 0; p < Behaviour::kPhaseCount; ++p) {
        b->phaseSlots_[p] = static_cast<int>(w.phaseLists[p].size());
        w.phaseLists[p].push_back(b);
    }
}

void CoreAccess::LeavePhase(Behaviour* b, int phase) {
    auto& list = detail::W().phaseLists[phase];
    const int slot = b->phaseSlots_[phase];
    // The slot is cleared instead of erased to keep later indices valid: when B leaves A, B, C the
    // list becomes A, null, C and C keeps slot 2. Slot -1 makes a repeated call do nothing.
    if (slot >= 0 && slot < static_cast<int>(list.size()) && list[static_cast<size_t>(slot)] == b) {
        list[static_cast<size_t>(slot)] = nullptr;
        ++detail::W().phaseHoles[phase];
    }
    b->phaseSlots_[phase] = -1;
}

void CoreAccess::Activate(Component* c) {
    c->pendingActivation_ = false;
    // A component on an inactive object is left without Awake here; PropagateActive delivers it
    // when the object first becomes active.
    if (c->IsDestroying() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) return;
    Guarded([&] { c->OnHierarchyActiveChanged(true); });
}

void CoreAccess::TearDownComponent(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->enabledCalled_) {
            b->enabledCalled_ = false;
            Guarded([&] { b->OnDisable(); });
        }
        // OnDestroy runs only if Awake did. Routines and invokes are dropped afterwards, so those
        // started in OnDisable or OnDestroy go too.
        if (b->awoken_) Guarded([&] { b->OnDestroy(); });
        detail::StopRoutinesOf(b);
        b->CancelInvoke();
        auto& w = detail::W();
        if (b->registryIndex_ >= 0 && b->registryIndex_ < static_cast<int>(w.behaviours.size()) &&
            w.behaviours[static_cast<size_t>(b->registryIndex_)] == b) {
            w.behaviours[static_cast<size_t>(b->registryIndex_)] = nullptr;
            ++w.behaviourHoles;
        }
        b->registryIndex_ = -1;
        for (int p = 0; p < Behaviour::kPhaseCount; ++p) LeavePhase(b, p);
    } else if (!dynamic_cast<Transform*>(c)) {
        Guarded([&] { c->OnHierarchyActiveChanged(false); });
    }
    *c->life_ = false;
}

namespace {
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform()->children()) CollectSubtree(t->gameObject(), out);
}

} // namespace

void CoreAccess::DestroyNow(Object* obj) {
    auto& w = detail::W();
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        // The whole subtree is torn down, parents before children, before any of its objects is
        // freed, so callbacks can still reach the others.
        for (GameObject* g : all) {
            g->destroying_ = true;
            // Behaviours first (they may still read their transform), the transform last.
            for (auto it = g->components_.rbegin(); it != g->components_.rend(); ++it)
                TearDownComponent(it->get());
        }
        // Only the link to a surviving parent has to be cut; links inside the subtree vanish with
        // it.
        if (Transform* parent = go->transform()->parent()) {
            auto& kids = parent->children_;
            kids.erase(std::remove(kids.begin(), kids.end(), go->transform()), kids.end());
            go->transform()->parent_ = nullptr;
        }
        for (GameObject* g : all) {
            *g->life_ = false;
            w.objects.erase(std::remove(w.objects.begin(), w.objects.end(), g), w.objects.end());
        }
        // Free children before parents would not matter: transforms are plain pointers now.
        for (GameObject* g : all) {
            auto it = std::find_if(w.owned.begin(), w.owned.end(), [g](const auto& p) { return p.get() == g; });
            if (it != w.owned.end()) w.owned.erase(it);
        }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Can't destroy Transform component; destroy the GameObject instead.");
            // Object::Destroy has already set the mark, and leaving it would make GetComponent
            // skip a transform that stays in use.
            c->destroying_ = false;
            return;
        }
        c->destroying_ = true;
        TearDownComponent(c);
        GameObject* go = c->gameObject();
        auto& comps = go->components_;
        auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
        if (it != comps.end()) comps.erase(it);
    }
}

namespace detail {
void RegisterBehaviour(Behaviour* b) { CoreAccess::RegisterBehaviour(b); }
void Activate(Component* c) { CoreAccess::Activate(c); }
void DestroyNow(Object* obj) { CoreAccess::DestroyNow(obj); }
} // namespace detail
} // namespace eng
