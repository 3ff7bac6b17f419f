/*
 * Poses objects from a weighted mix of other transforms, once per frame, through one shared hook.
 * Enabling a constraint puts it in a common list and installs the hook if none is in place;
 * removing the last one takes the hook out again. When the hook runs, Apply averages the sources
 * of each constraint, blends the result with the rest pose and writes it to the object's own
 * transform. Source indices out of range are ignored by the setters and read as defaults by the
 * getters.
 */
#include "engine/anim/parent_constraint.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace eng {

namespace {

// The enabled constraints and the one frame hook that applies them. The hook carries the
// generation it was installed in, so a hook left behind by an ended world does nothing.
struct Registry {
    std::vector<ParentConstraint*> constraints;
    int hook = 0;
    uint64_t generation = 0;
    bool installed = false;
};

Registry& R() {
    static Registry r;
    return r;
}

void ApplyAll() {
    // Index walk: Apply never adds or removes constraints.
    for (ParentConstraint* c : R().constraints)
        if (c && c->isActiveAndEnabled()) c->Apply();
}

// Adding the same constraint twice leaves one entry. Before the engine is initialised the
// constraint is only listed, and the next Register after that installs the hook for everything
// listed so far.
void Register(ParentConstraint* c) {
    Registry& reg = R();
    if (std::find(reg.constraints.begin(), reg.constraints.end(), c) == reg.constraints.end()) reg.constraints.push_back(c);
    if (reg.installed || !Engine::initialized()) return;
    // The lambda keeps this number, so raising the registry's generation later is enough to turn
    // the hook into a no-op.
    const uint64_t generation = ++reg.generation;
    reg.hook = Engine::AddPhaseHook(FramePhase::AfterLateUpdate, [generation] {
        if (R().generation == generation) ApplyAll();
    });
    reg.installed = true;
}

// Can be called twice for one constraint, as OnDisable and OnDestroy may both do: the second call
// finds nothing to erase and no hook to remove.
void Unregister(ParentConstraint* c) {
    Registry& reg = R();
    std::erase(reg.constraints, c);
    if (!reg.constraints.empty() || !reg.installed) return;
    ++reg.generation;
    if (Engine::initialized()) Engine::RemovePhaseHook(reg.hook);
    reg.installed = false;
}

} // namespace

int ParentConstraint::AddSource(ConstraintSource source) {
    sources_.push_back(Entry{source});
    return static_cast<int>(sources_.size()) - 1;
}

void ParentConstraint::SetSource(int index, ConstraintSource source) {
    if (Entry* e = At(index)) e->source = source;
}

// Later sources move down by one, so indices handed out by AddSource for them no longer fit.
// Removing 1 of 0, 1, 2 turns 2 into 1.
void ParentConstraint::RemoveSource(int index) {
    if (At(index)) sources_.erase(sources_.begin() + index);
}

ConstraintSource ParentConstraint::GetSource(int index) const {
    const Entry* e = At(index);
    return e ? e->source : ConstraintSource{};
}

void ParentConstraint::SetTranslationOffset(int index, Vector3 offset) {
    if (Entry* e = At(index)) e->translationOffset = offset;
}

void ParentConstraint::SetRotationOffset(int index, Vector3 eulerDegrees) {
    if (Entry* e = At(index)) {
        e->rotationOffset = eulerDegrees;
        // The quaternion is worked out once here for Apply, while the angles are kept as given so
        // that the getter returns them unchanged.
        e->rotationOffsetQ = EulerDegrees(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z);
    }
}

Vector3 ParentConstraint::GetTranslationOffset(int index) const {
    const Entry* e = At(index);
    return e ? e->translationOffset : Vector3(0.0f);
}

Vector3 ParentConstraint::GetRotationOffset(int index) const {
    const Entry* e = At(index);
    return e ? e->rotationOffset : Vector3(0.0f);
}

void ParentConstraint::Apply() {
    if (!constraintActive) return;
    float total = 0.0f;
    Vector3 position(0.0f);
    // Starts at all zeros, not at the identity, which would count as one more source.
    Quaternion sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Entry& e : sources_) {
        const Transform* src = e.source.sourceTransform.get();
        if (!src || e.source.weight <= 0.0f) continue;
        const float w = e.source.weight;
        position += src->TransformPoint(e.translationOffset) * w;
        Quaternion q = src->rotation() * e.rotationOffsetQ;
        // q and −q are the same rotation: keep the sum on one side so they add up.
        if (total > 0.0f && glm::dot(sum, q) < 0.0f) q = -q;
        sum += q * w;
        total += w;
    }
    if (total <= 0.0f) return;
    // Dividing by the total means weights need not add up to 1. Sources at x = 0 and x = 4 with
    // weights 1 and 3 sum to 12, and 12 / 4 gives x = 3.
    Vector3 target = position / total;
    Quaternion targetRot = glm::normalize(sum);
    const float k = std::clamp(weight, 0.0f, 1.0f);
    if (k < 1.0f) {
        // The rest pose is in the parent's space.
        Transform* t = transform();
        const Transform* parent = t->parent();
        const Vector3 restPos = parent ? parent->TransformPoint(translationAtRest) : translationAtRest;
        const Quaternion restLocal = EulerDegrees(rotationAtRest.x, rotationAtRest.y, rotationAtRest.z);
        const Quaternion restRot = parent ? parent->rotation() * restLocal : restLocal;
        target = glm::mix(restPos, target, k);
        targetRot = glm::slerp(restRot, targetRot, k);
    }
    transform()->SetPositionAndRotation(target, glm::normalize(targetRot));
}

void ParentConstraint::OnEnable() { Register(this); }
void ParentConstraint::OnDisable() { Unregister(this); }
void ParentConstraint::OnDestroy() { Unregister(this); }

ParentConstraint::Entry* ParentConstraint::At(int index) {
    return index >= 0 && index < static_cast<int>(sources_.size()) ? &sources_[static_cast<size_t>(index)] : nullptr;
}

const ParentConstraint::Entry* ParentConstraint::At(int index) const {
    return index >= 0 && index < static_cast<int>(sources_.size()) ? &sources_[static_cast<size_t>(index)] : nullptr;
}

} // namespace eng
