/*
 * Stores each pose relative to the parent and derives world values on demand. Setters change the
 * local values and call MarkDirty, which invalidates the whole subtree; localToWorldMatrix later
 * rebuilds the cached matrix from the parent's. World setters convert into the parent's space
 * first, so the parent's pose must be final before they run. SetParent ties this together, also
 * carrying scene and active state over to the new parent.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/detail/world.h"
#include "engine/core/game_object.h"

namespace eng {

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        // Without a slash the length is npos, so the rest of the path is taken. For "a/b" the
        // first pass matches "a" and leaves "b"; among children with equal names the first wins.
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this transform and counts as not found.
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots: order among the scene's roots follows creation.
        int i = 0;
        // Counts roots of the same scene that come earlier in the object list.
        for (GameObject* go : Engine::AllGameObjects()) {
            if (go->transform() == this) return i;
            if (!go->transform()->parent_ && go->scene() == gameObject()->scene()) ++i;
        }
        return 0;
    }
    auto& k = parent_->children_;
    return static_cast<int>(std::find(k.begin(), k.end(), this) - k.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& k = parent_->children_;
    k.erase(std::remove(k.begin(), k.end(), this), k.end());
    // Clamped after removal, so the largest index means last: in A, B, C, moving A to 5 clamps to
    // 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(k.size()));
    k.insert(k.begin() + index, this);
    parent_->OnTransformChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself. SetParent relies on this walk to refuse a parent from
// its own subtree, which would form a cycle.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    GameObject* go = gameObject();
    const bool wasActive = go->activeInHierarchy();
    // The world pose must be read before unlinking, while the old parent still defines it.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& k = parent_->children_;
        k.erase(std::remove(k.begin(), k.end(), this), k.end());
        parent_->OnTransformChanged();
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    CoreAccess::RefreshActive(go);
    if (parent_) {
        // Only a new parent changes the scene; an object detached to the root keeps the one it
        // had.
        CoreAccess::SetScene(go, CoreAccess::SceneOf(parent_->gameObject()));
        parent_->OnTransformChanged();
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
        // Divides out the parent's scale per axis: world scale 3 under a parent scaled 2 gives
        // local 1.5. A zero parent axis can't be divided out, so the world value is used as is.
        localScale_ = Vector3(ps.x != 0.0f ? ws.x / ps.x : ws.x, ps.y != 0.0f ? ws.y / ps.y : ws.y,
                              ps.z != 0.0f ? ws.z / ps.z : ws.z);
    }
    // Needed even when the local values were left alone, because the new parent changes the world
    // matrix.
    MarkDirty();
    const bool nowActive = go->activeInHierarchy();
    if (wasActive != nowActive) CoreAccess::PropagateActive(go, nowActive);
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(Vector3 d) { SetLocalRotation(EulerDegrees(d.x, d.y, d.z)); }

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Applied right to left: scale, then rotation, then translation.
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
// A per-axis product that ignores rotation, so it is approximate when a rotated child has a
// non-uniformly scaled ancestor.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(Vector3 p) {
    // With an unrotated, unscaled parent at x = 5, world x = 7 is stored as local x = 2.
    localPosition_ = parent_ ? Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(p, 1.0f)) : p;
    MarkDirty();
}
void Transform::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * q : q;
    MarkDirty();
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // A target at this position gives no direction to normalize, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // quatLookAtLH gives +Z forward, the engine convention.
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

// Multiplying on the right turns about the transform's own axes.
void Transform::Rotate(Vector3 e) { SetLocalRotation(localRotation_ * EulerDegrees(e.x, e.y, e.z)); }
void Transform::Translate(Vector3 d) { SetPosition(position() + d); }

uint64_t Transform::version() const { return version_; }

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    OnTransformChanged();
    // Descends even into children that are already dirty, because each change must also bump their
    // versions.
    for (Transform* c : children_) c->MarkDirty();
}

} // namespace eng
