// The customers' heads are spheres; face parts (mouths, glasses, blush) are built flat and
// laid onto that sphere, so they hug the face from every side instead of floating in
// front of it. Internal to content/customers.
#pragma once

#include "engine/render/mesh_data.h"

namespace Tessary::Content {

struct HeadSphere {
    eng::Vector3 centre{0.0f}; // head-local
    float radius = 0.34f;

    // The point `lift` above the skin straight behind (x, y) of the face's front view.
    // Points beyond the silhouette land on its rim.
    eng::Vector3 OnFront(float x, float y, float lift = 0.0f) const;
    // The point `lift` above the skin `yaw` degrees round from the front (+ towards +X)
    // and `pitch` degrees above the centre's height.
    eng::Vector3 At(float yaw, float pitch, float lift = 0.0f) const;
    // Bends a part built in the front view (x, y head-local, z the height above the skin)
    // onto the surface `lift` above the skin; normals turn with it.
    void Wrap(eng::MeshData& part, float lift = 0.0f) const;
};

} // namespace Tessary::Content
