// RollSelector: a 3D carousel of items around a vertical axis. Its children are the item
// slots, evenly spread around the turn; dragging sideways turns it, releasing eases it to
// the nearest item. The slot in front (where the first slot stood when prepared) is scaled
// by _scaleFactor, slots a step or more away by _startScaleFactor.
//
// Angles are degrees about the world y axis; item i faces front at _step × i.
#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/core/core.h"

namespace eng {
class SceneCamera;
}

namespace Tessary::HyperCasual::Gameplay {

class RollSelector : public eng::Behaviour {
public:
    // Answers whether a ray (world origin, direction) hits a collider on the layers of
    // layerMask: the physics ray cast (triggers included), unless a test puts another in.
    using BlockRaycastFn = std::function<bool(eng::Vector3 origin, eng::Vector3 direction, int layerMask)>;
    static bool PhysicsBlockRaycast(eng::Vector3 origin, eng::Vector3 direction, int layerMask);
    static inline BlockRaycastFn BlockRaycast = PhysicsBlockRaycast;

    // Authored.
    int _blockLayer = 0;           // layer mask: colliders there keep a press from starting a drag
    float _minDelta = 1.0f;        // pixels the pointer must move before the carousel turns
    float _speed = 1.0f;           // turn per pixel per second of drag, and the easing rate
    float _startScaleFactor = 1.0f; // item scale a step or more away from the front
    float _scaleFactor = 1.0f;     // item scale at the front

    // Raised with the item now in front: by SnapTo, and on release when it changed.
    eng::Event<void(int)> onTargetChanged;
    eng::Event<void()> onStart; // a drag began
    eng::Event<void()> onStop;  // the drag was released

    // Creates one copy of items[i] under slot i, for i below the smaller count, calls
    // onItemCreated(i, copy) for each and resets the carousel to item 0. Answers the copies.
    template <class T, class F>
    std::vector<T*> Setup(std::span<T* const> items, F&& onItemCreated) {
        Prepare();
        ClearItems();
        const size_t n = std::min(items.size(), _positions.size());
        std::vector<T*> copies;
        copies.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            T* copy = eng::Instantiate(items[i], _positions[i].get());
            copies.push_back(copy);
            if constexpr (std::is_same_v<T, eng::GameObject>)
                _items.emplace_back(copy);
            else
                _items.emplace_back(copy ? copy->gameObject() : nullptr);
            onItemCreated(static_cast<int>(i), copy);
        }
        ResetTo(static_cast<int>(n));
        return copies;
    }

    // Turns to item index at once and reports it. Throws std::logic_error "Object is not
    // initialized" before preparation, std::out_of_range "Index is out of range" for an
    // index outside the items.
    void SnapTo(int index);
    // The carousel's root transform (prepares first).
    eng::Transform* GetTransform();

    // The item whose front sector holds the current angle; −1 without items.
    int Nearest() const { return NearestItem(_angle, _step, static_cast<int>(_items.size())); }
    // The first item i with angle < step × (i + 1) − step / 2; −1 when none (or no items).
    static int NearestItem(float angle, float step, int itemCount);
    float angle() const { return _angle; }
    float target() const { return _target; }
    float step() const { return _step; }
    int itemCount() const { return static_cast<int>(_items.size()); }
    bool isDown() const { return _isDown; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Prepare();
    void ClearItems();
    void ResetTo(int itemCount);
    void ApplyAngle();
    void MatchSizes();

    std::vector<eng::Ref<eng::Transform>> _positions;
    float _step = 0.0f;
    eng::Transform* _transform = nullptr;
    eng::SceneCamera* _cam = nullptr;
    std::vector<eng::Ref<eng::GameObject>> _items;
    float _angle = 0.0f;
    float _target = 0.0f;
    eng::Vector2 _range{0.0f, 0.0f};
    eng::Vector2 _lastPos{0.0f};
    bool _isDown = false;
    eng::Vector3 _targetPos{0.0f};
    float _targetDistance = 0.0f;
    int _nearest = 0;
    bool prepared_ = false;
};

} // namespace Tessary::HyperCasual::Gameplay
