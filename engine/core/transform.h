// Transform: position, rotation and scale in a parent-child hierarchy.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c"; nullptr when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* root();
    bool IsChildOf(const Transform* other) const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 degrees);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3(0.0f, 0.0f, 1.0f); }
    Vector3 right() const { return rotation() * Vector3(1.0f, 0.0f, 0.0f); }
    Vector3 up() const { return rotation() * Vector3(0.0f, 1.0f, 0.0f); }
    void LookAt(Vector3 target, Vector3 worldUp = Vector3(0.0f, 1.0f, 0.0f));
    void Rotate(Vector3 eulerDegrees); // local space
    void Translate(Vector3 delta);     // world space

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vector3 TransformPoint(Vector3 p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
    Vector3 InverseTransformPoint(Vector3 p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f)); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(rotation()) * d; }

    // Bumped on every change of this transform or an ancestor; renderers cache on it.
    uint64_t version() const;

    const std::vector<Transform*>& children() const { return children_; }
    // Whether this is the interface's RectTransform (set by it, read by RectTransform::Of).
    bool isRectTransform() const { return isRect_; }

protected:
    friend class GameObject;
    friend struct CoreAccess;
    void MarkDirty();
    virtual void OnTransformChanged() {}

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    mutable Matrix4 world_{1.0f};
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
    bool isRect_ = false;
};

} // namespace eng
