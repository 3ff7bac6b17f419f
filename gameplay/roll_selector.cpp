/*
 * Turns sideways drags into a rotation of the root and a scale for each slot. Prepare measures the
 * slots once, before any turning; after that ResetTo, SnapTo and Update change _angle. Each of
 * them calls ApplyAngle before MatchSizes, because sizes come from the slots' rotated world
 * positions. During a drag _angle follows the pointer, and otherwise it eases towards _target,
 * which a release sets to the nearest item.
 */
#include "gameplay/roll_selector.h"

#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/helpers.h"

namespace Tessary::HyperCasual::Gameplay {

using eng::Vector3;

void RollSelector::Awake() { Prepare(); }

void RollSelector::Prepare() {
    // Setup and GetTransform may get here before Awake. Measuring again after a turn would move
    // the front position.
    if (prepared_) return;
    prepared_ = true;
    _transform = transform();
    _positions.clear();
    for (eng::Transform* child : _transform->children()) _positions.emplace_back(child);
    // Slots, not items, set the step: 5 children give 72 degrees even when only 3 are filled.
    _step = _positions.empty() ? 0.0f : 360.0f / static_cast<float>(_positions.size());
    _targetPos = _positions.empty() ? _transform->position() : _positions[0]->position();
    _targetDistance = _positions.size() < 2 ? 0.0f : glm::distance(_positions[0]->position(), _positions[1]->position());
    _cam = eng::SceneCamera::main();
}

eng::Transform* RollSelector::GetTransform() {
    Prepare();
    return _transform;
}

void RollSelector::ClearItems() {
    for (const auto& item : _items)
        if (item) eng::Object::Destroy(item.get());
    _items.clear();
}

void RollSelector::ResetTo(int itemCount) {
    // Dragging stops at the last item: 3 items at a step of 72 give a range of 0 to 144.
    _range = {0.0f, _step * static_cast<float>(std::max(0, itemCount - 1))};
    _angle = _target = 0.0f;
    _nearest = 0;
    ApplyAngle();
    MatchSizes();
}

int RollSelector::NearestItem(float angle, float step, int itemCount) {
    // Borders lie halfway between items: with step 72, an angle of 35 gives item 0 and 36 gives
    // item 1.
    for (int i = 0; i < itemCount; ++i)
        if (angle < step * static_cast<float>(i + 1) - step * 0.5f) return i;
    return -1;
}

void RollSelector::SnapTo(int index) {
    if (!prepared_) throw std::logic_error("Object is not initialized");
    // An index equal to the item count is past the last item as much as any larger one.
    if (index < 0 || index >= static_cast<int>(_items.size())) throw std::out_of_range("Index is out of range");
    // Setting both leaves Update nothing to ease.
    _angle = _target = _step * static_cast<float>(index);
    ApplyAngle();
    // Raised even when this item was already in front, unlike on release.
    onTargetChanged.Invoke(index);
    _nearest = index;
    MatchSizes();
}

// Sets the world y angle, keeping the world x and z angles (decomposed in the engine's
// Euler order: z, then x, then y).
void RollSelector::ApplyAngle() {
    if (!_transform) return;
    const glm::mat3 m = glm::mat3_cast(_transform->rotation());
    // The clamp keeps rounding just past 1 from making asin return NaN.
    const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f)) * eng::kRad2Deg;
    const float z = std::atan2(m[0][1], m[1][1]) * eng::kRad2Deg;
    _transform->SetRotation(eng::EulerDegrees(x, _angle, z));
}

void RollSelector::MatchSizes() {
    for (const auto& slot : _positions) {
        if (!slot) continue;
        const float d = glm::distance(slot->position(), _targetPos);
        // With _targetDistance 2, a slot 1 unit away has share 0.5; a front scale of 1.5 and a far
        // scale of 1 then give 1.25. With fewer than two slots there is no distance to divide by,
        // so any offset counts as a full step.
        const float share = _targetDistance > 0.0f ? std::clamp(d / _targetDistance, 0.0f, 1.0f) : (d > 0.0f ? 1.0f : 0.0f);
        const float s = _scaleFactor + (_startScaleFactor - _scaleFactor) * share;
        slot->SetLocalScale(Vector3(s));
    }
}

bool RollSelector::PhysicsBlockRaycast(eng::Vector3 origin, eng::Vector3 direction, int layerMask) {
    eng::RaycastHit hit;
    return eng::Physics::Raycast(origin, direction, hit, 1e30f, layerMask);
}

void RollSelector::Update() {
    const float dt = eng::Time::deltaTime();
    if (eng::Input::GetMouseButtonDown(0)) {
        _lastPos = Helpers::GetInput();
        bool blocked = false;
        if (_blockLayer != 0 && _cam && BlockRaycast) {
            Vector3 origin(0.0f), direction(0.0f);
            _cam->ScreenPointToRay(_lastPos, origin, direction);
            blocked = BlockRaycast(origin, direction, _blockLayer);
        }
        if (!blocked) {
            _isDown = true;
            onStart.Invoke();
            return;
        }
    }
    if (_isDown && eng::Input::GetMouseButton(0)) {
        const eng::Vector2 pointer = Helpers::GetInput();
        const float d = pointer.x - _lastPos.x;
        if (std::fabs(d) > _minDelta) {
            // Moving right lowers the angle: 20 pixels at dt 0.02 and _speed 10 turn it by 4
            // degrees.
            _angle = std::clamp(_angle - d * dt * _speed, _range.x, _range.y);
            ApplyAngle();
            // Moved on only after a turn, so slow movement adds up until it passes _minDelta.
            _lastPos = pointer;
            MatchSizes();
        }
    } else {
        // Covers a share of the remaining gap: dt 0.02 and _speed 10 give 0.04 per frame. The
        // clamp prevents overshoot on a long frame.
        _angle += (_target - _angle) * std::clamp(dt * _speed / 5.0f, 0.0f, 1.0f);
        ApplyAngle();
        MatchSizes();
    }
    // Only a release that ends this carousel's own drag settles it: a press that a
    // blocking collider took never started one.
    if (eng::Input::GetMouseButtonUp(0) && _isDown) {
        const int i = Nearest();
        if (i >= 0 && i != _nearest) {
            onTargetChanged.Invoke(i);
            _nearest = i;
        }
        // Set even when the item is unchanged, so a short drag eases back to its centre.
        if (i >= 0) _target = _step * static_cast<float>(i);
        // Cleared before onStop, so listeners already see isDown() as false.
        _isDown = false;
        onStop.Invoke();
    }
}

} // namespace Tessary::HyperCasual::Gameplay
