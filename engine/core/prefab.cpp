/*
 * Keeps a table of named factories and builds objects from them. Lookup by name leads to the
 * factory overload, which builds, records the factory on the result and sets the parent. Copying
 * an object reruns its recorded factory, so changes made to the original since it was built are
 * not carried over.
 */
#include "engine/core/prefab.h"

#include <map>

#include "engine/core/debug.h"
#include "engine/core/engine.h"

namespace eng {

namespace {
std::map<std::string, GameObject::Factory>& Registry() {
    static std::map<std::string, GameObject::Factory> r;
    return r;
}
} // namespace

void Prefabs::Register(const std::string& name, GameObject::Factory factory) { Registry()[name] = std::move(factory); }
bool Prefabs::Has(const std::string& name) { return Registry().count(name) > 0; }
void Prefabs::Clear() { Registry().clear(); }

GameObject* Prefabs::Instantiate(const std::string& name, Transform* parent) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Debug::LogError("Prefab '" + name + "' is not registered");
        return nullptr;
    }
    return eng::Instantiate(it->second, parent);
}

GameObject* Instantiate(const GameObject::Factory& factory, Transform* parent) {
    if (!factory) return nullptr;
    GameObject* go = nullptr;
    {
        // The batch ends before the return, so unless an outer batch is open, Awake and OnEnable
        // have run by then, with factory and parent already set. The clone's name is assigned only
        // later.
        ActivationBatch batch;
        go = factory(parent);
        if (go) {
            go->SetFactory(factory);
            if (parent && go->transform()->parent() != parent) go->transform()->SetParent(parent, false);
        }
    }
    return go;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || !original->factory()) {
        Debug::LogError("Instantiate: the object has no factory to copy from");
        return nullptr;
    }
    GameObject* go = Instantiate(original->factory(), parent);
    // A copy of an inactive template comes out active, as a list entry is meant to be used.
    if (go) go->SetName(original->name() + "(Clone)");
    return go;
}

} // namespace eng
