// Prefabs: named factories that build an object tree, and Instantiate.
// Awake/OnEnable of everything a factory builds run once the factory has returned.
#pragma once

#include <string>

#include "engine/core/game_object.h"

namespace eng {

// A reference to a registered prefab by name: what a template field holds. Empty = none.
class PrefabRef {
public:
    PrefabRef() = default;
    explicit PrefabRef(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    explicit operator bool() const { return !name_.empty(); }
    bool operator==(const PrefabRef&) const = default;

private:
    std::string name_;
};

class Prefabs {
public:
    static void Register(const std::string& name, GameObject::Factory factory);
    static bool Has(const std::string& name);
    static void Clear();
    // Builds the named prefab under `parent`; nullptr (and an error in the log) when unknown.
    static GameObject* Instantiate(const std::string& name, Transform* parent = nullptr);
};

// Copies an object by rebuilding it from the factory it was made with (prefab instances
// and list-entry templates). Objects without a factory cannot be copied: nullptr and an error.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject::Factory& factory, Transform* parent = nullptr);

template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr) {
    GameObject* go = Instantiate(originalComponent->gameObject(), parent);
    return go ? go->template GetComponent<T>() : nullptr;
}

} // namespace eng
