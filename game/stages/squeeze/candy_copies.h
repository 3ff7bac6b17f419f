// CandyCopies: the look-alikes of the kept candies that ride the squeezed rope. A copy is
// only looks — the candy's renderers with their meshes, materials and per-renderer colours
// — pinned to a rope bone by a parent constraint; none of the candy's physics, sounds or
// shaking.
//
// The copies are made up front (Build, when the squeeze shows), hidden, and handed out
// by Take while the squeeze reaches new highs, so a squeezing frame allocates nothing.
// Take past the prepared count still answers a copy, made on the spot.
#pragma once

#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class CandyCopies {
public:
    // Reads the looks of every kept candy and makes `count` hidden copies under parent.
    // Copies of an earlier Build that were never taken are destroyed.
    void Build(const std::vector<eng::Ref<eng::Transform>>& kept, eng::Transform* parent, int count);
    // Forgets the looks of kept candies that are gone (the indices of Take follow).
    void DropGone();
    // Kept candies whose looks are known.
    int kinds() const { return static_cast<int>(_looks.size()); }
    // A copy looking like kept candy `kind`, shown, its constraint holding only `anchor`
    // (weight 1, offsets zero, not yet active). Null when kind names no kept candy.
    eng::GameObject* Take(int kind, eng::Transform* anchor);
    // Copies still prepared.
    int prepared() const { return static_cast<int>(_free.size()); }

private:
    // One renderer of a candy, posed in the candy's own space.
    struct Part {
        bool onRoot = false;
        eng::MeshHandle mesh;
        std::vector<eng::MaterialHandle> materials;
        int sortingOrder = 0;
        eng::Vector3 position{0.0f};
        eng::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        eng::PropertySet values;
    };
    struct Look {
        eng::Ref<eng::Transform> candy;
        std::vector<Part> parts;
    };
    eng::GameObject* Make();
    static void Hide(eng::GameObject* copy);

    std::vector<Look> _looks;
    std::vector<eng::Ref<eng::GameObject>> _free;
    eng::Ref<eng::Transform> _parent;
    // The most renderers off a candy's root, and the largest material list and value set
    // of any part: every copy is made that roomy, so dressing it never grows a buffer.
    int _childParts = 0;
    size_t _materials = 0;
    eng::PropertySet _roomiest;
};

} // namespace Tessary::HyperCasual::Glacimel
