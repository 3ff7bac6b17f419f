// Object: the base of everything the engine owns, and Ref<T>, the handle that reads
// as absent once its object has been destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// Editor-era flags kept for the scene tree: hidden objects are skipped by searches and
// listings the way a hidden object would be.
enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(HideFlags v, HideFlags f) {
    return (static_cast<uint32_t>(v) & static_cast<uint32_t>(f)) == static_cast<uint32_t>(f);
}

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    uint64_t GetInstanceID() const { return id_; }
    HideFlags hideFlags = HideFlags::None;

    // False once the object is destroyed (after the end-of-frame destruction).
    bool IsAlive() const { return *life_; }
    // True from the Destroy call on (the object still works until the frame ends).
    bool IsDestroying() const { return destroying_; }

    // Destroys at the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* obj, float delay = 0.0f);
    // Destroys now. Prefer Destroy: this one may run in the middle of an iteration.
    static void DestroyImmediate(Object* obj);
    // Moves the root of this object's hierarchy into the persistent scene.
    static void DontDestroyOnLoad(Object* obj);

    // Shared flag Ref<T> watches. Internal.
    const std::shared_ptr<bool>& lifeFlag() const { return life_; }

protected:
    friend class Engine;
    friend struct CoreAccess;
    std::string name_;
    uint64_t id_ = 0;
    std::shared_ptr<bool> life_;
    bool destroying_ = false;
};

// A weak handle to an engine object. Compares equal to nullptr once the object is
// destroyed, like the engine's "absent"; never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->lifeFlag() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (life_ && *life_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> life_;
};

} // namespace eng
