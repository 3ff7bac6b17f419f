/*
 * Turns the kept candies into look-only copies prepared ahead of the squeeze. Build records each
 * live candy's renderers as a Look, noting the largest counts on the way, and then has Make create
 * copies big enough for any of them. Take dresses one free copy as the chosen candy and hands it
 * over; the copy leaves _free for good, so a later Build does not destroy it. Build must come
 * first, as Take answers null while no looks are known.
 */
#include "game/stages/squeeze/candy_copies.h"

#include <algorithm>

namespace Tessary::HyperCasual::Glacimel {

namespace {

constexpr const char* kPartName = "Part";

// Normalising the three axes takes the scale out; a scaled matrix would give quat_cast a wrong
// rotation.
eng::Quaternion RotationOf(const eng::Matrix4& m) {
    return glm::quat_cast(glm::mat3(glm::normalize(eng::Vector3(m[0])), glm::normalize(eng::Vector3(m[1])),
                                    glm::normalize(eng::Vector3(m[2]))));
}

void Dress(eng::MeshRenderer& to, const std::vector<eng::MaterialHandle>& materials, eng::MeshHandle mesh, int sortingOrder,
           const eng::PropertySet& values) {
    to.mesh = mesh;
    to.materials = materials;
    to.sortingOrder = sortingOrder;
    to.SetPropertyBlock(values);
}

} // namespace

void CandyCopies::Build(const std::vector<eng::Ref<eng::Transform>>& kept, eng::Transform* parent, int count) {
    for (const auto& copy : _free)
        if (copy) eng::Object::Destroy(copy.get());
    _free.clear();
    _looks.clear();
    _parent = parent;
    _childParts = 0;
    _materials = 0;
    _roomiest = {};
    // Kinds count only the live candies: with the second of three gone, kind 1 is the third.
    for (const auto& candy : kept) {
        if (!candy) continue;
        Look look{candy, {}};
        const eng::Matrix4 toCandy = candy->worldToLocalMatrix();
        int children = 0;
        for (const eng::MeshRenderer* from : candy->gameObject()->GetComponentsInChildren<eng::MeshRenderer>()) {
            Part part;
            part.onRoot = from->gameObject() == candy->gameObject();
            part.mesh = from->mesh;
            part.materials = from->materials;
            part.sortingOrder = from->sortingOrder;
            if (!part.onRoot) {
                // Measured in the candy's space, so the part keeps its place on the copy wherever
                // the copy goes.
                const eng::Matrix4 local = toCandy * from->transform()->localToWorldMatrix();
                part.position = eng::Vector3(local[3]);
                part.rotation = RotationOf(local);
                ++children;
            }
            // A copy of the values: they live in the renderer's block pool, which making
            // other blocks may move.
            part.values = const_cast<eng::MeshRenderer*>(from)->GetPropertyBlock();
            _materials = std::max(_materials, part.materials.size());
            if (part.values.size() > _roomiest.size()) _roomiest = part.values;
            look.parts.push_back(std::move(part));
        }
        _childParts = std::max(_childParts, children);
        _looks.push_back(std::move(look));
    }
    // With nothing to look like, nothing is made, and Take then refuses every kind.
    if (_looks.empty()) return;
    // A negative count would turn into a huge size here; it reserves nothing instead.
    _free.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) _free.emplace_back(Make());
    // Hidden only once all were shown together: the render and constraint registries
    // have grown to hold every copy at once, as they will at the squeeze's end.
    for (const auto& copy : _free) Hide(copy.get());
}

// Makes a blank copy from the figures Build gathered: for candies with 2 and 5 child renderers,
// each copy gets 5 children.
eng::GameObject* CandyCopies::Make() {
    eng::GameObject* copy = eng::GameObject::Create("CandyCopy", _parent.get());
    auto* root = copy->AddComponent<eng::MeshRenderer>();
    root->materials.reserve(_materials);
    root->SetPropertyBlock(_roomiest);
    for (int i = 0; i < _childParts; ++i) {
        auto* part = eng::GameObject::Create(kPartName, copy->transform())->AddComponent<eng::MeshRenderer>();
        part->materials.reserve(_materials);
        part->SetPropertyBlock(_roomiest);
    }
    // Copies stay active and are shown by enabling their parts: enabling a behaviour only
    // registers it, where activating an object walks (and copies) its hierarchy.
    copy->AddComponent<eng::ParentConstraint>()->AddSource({nullptr, 1.0f});
    return copy;
}

void CandyCopies::Hide(eng::GameObject* copy) {
    for (eng::MeshRenderer* r : copy->GetComponentsInChildren<eng::MeshRenderer>(true)) r->SetEnabled(false);
    copy->GetComponent<eng::ParentConstraint>()->SetEnabled(false);
}

// Removing a look shifts the later ones down, so a kind number holds only until the next call.
void CandyCopies::DropGone() {
    std::erase_if(_looks, [](const Look& l) { return !l.candy; });
}

eng::GameObject* CandyCopies::Take(int kind, eng::Transform* anchor) {
    if (kind < 0 || kind >= kinds()) return nullptr;
    eng::GameObject* copy = nullptr;
    // Copies destroyed since Build are dropped on the way to a live one.
    while (!copy && !_free.empty()) {
        copy = _free.back().get();
        _free.pop_back();
    }
    if (!copy) {
        copy = Make();
        // Hidden first, so that children this look does not use stay switched off.
        Hide(copy);
    }
    const Look& look = _looks[static_cast<size_t>(kind)];
    eng::Transform* t = copy->transform();
    int child = 0;
    // The root part uses the copy's own renderer, and child parts take its children in order. A
    // look with 2 child parts on a copy with 5 leaves 3 disabled.
    for (const Part& part : look.parts) {
        eng::MeshRenderer* to = copy->GetComponent<eng::MeshRenderer>();
        if (!part.onRoot) {
            if (child >= t->childCount()) continue;
            eng::Transform* c = t->GetChild(child++);
            c->SetLocalPosition(part.position);
            c->SetLocalRotation(part.rotation);
            to = c->gameObject()->GetComponent<eng::MeshRenderer>();
        }
        Dress(*to, part.materials, part.mesh, part.sortingOrder, part.values);
        to->SetEnabled(true);
    }
    auto* constraint = copy->GetComponent<eng::ParentConstraint>();
    // Fills the empty source that Make added, so slot 0 already exists.
    constraint->SetSource(0, {anchor, 1.0f});
    constraint->SetTranslationOffset(0, eng::Vector3(0.0f));
    constraint->SetRotationOffset(0, eng::Vector3(0.0f));
    constraint->constraintActive = false;
    constraint->SetEnabled(true);
    return copy;
}

} // namespace Tessary::HyperCasual::Glacimel
