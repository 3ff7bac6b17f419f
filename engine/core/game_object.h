// GameObject: a named object in a scene that carries components and one transform.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace eng {

class GameObject : public Object {
public:
    using Factory = std::function<GameObject*(Transform* parent)>;

    // Creates an object in the scene being built (or the active scene), under `parent`
    // when given (then in the parent's scene). TTransform may be a Transform subclass
    // such as an interface rect transform.
    template <class TTransform = Transform>
    static GameObject* Create(std::string name, Transform* parent = nullptr) {
        auto* go = CreateBare(std::move(name), parent ? parent->gameObject()->scene() : Scene());
        go->InstallTransform(std::make_unique<TTransform>());
        if (parent) go->transform()->SetParent(parent, false);
        return go;
    }

    Transform* transform() const { return transform_; }
    Scene scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    std::string tag = "Untagged";
    int layer = 0;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_base_of_v<Transform, T>, "transforms are chosen at Create");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The factory this object was built from, if any; Instantiate(object) rebuilds from it.
    const Factory& factory() const { return factory_; }
    void SetFactory(Factory f) { factory_ = std::move(f); }

private:
    friend struct CoreAccess;
    friend class SceneManager;
    static GameObject* CreateBare(std::string name, Scene scene);
    void InstallTransform(std::unique_ptr<Transform> t);
    void Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool active);
    // Recomputes the cached activeInHierarchy from the parent's, down the subtree where it
    // changed.
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene scene_;
    bool activeSelf_ = true;
    // Every behaviour asks this every phase of every frame: kept up to date on SetActive
    // and SetParent instead of walking the parents each time.
    bool activeInHierarchy_ = true;
    Factory factory_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

} // namespace eng
