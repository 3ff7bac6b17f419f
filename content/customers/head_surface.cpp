#include "content/customers/head_surface.h"

#include <algorithm>
#include <cmath>

namespace Tessary::Content {

namespace {

// The outward direction behind (x, y) of the front view, x and y from the centre.
eng::Vector3 FrontDirection(float x, float y, float radius) {
    const float z2 = radius * radius - x * x - y * y;
    if (z2 <= 0.0f) {
        const float len = std::sqrt(x * x + y * y);
        return len > 0.0f ? eng::Vector3(x / len, y / len, 0.0f) : eng::Vector3(0.0f, 0.0f, 1.0f);
    }
    return glm::normalize(eng::Vector3(x, y, std::sqrt(z2)));
}

// The shortest rotation taking +Z onto the unit vector d (d never points straight back:
// the surface points come from the front half).
eng::Quaternion FromFront(eng::Vector3 d) {
    const eng::Vector3 axis = glm::cross(eng::Vector3(0.0f, 0.0f, 1.0f), d);
    return glm::normalize(eng::Quaternion(1.0f + d.z, axis.x, axis.y, axis.z));
}

} // namespace

eng::Vector3 HeadSphere::OnFront(float x, float y, float lift) const {
    return centre + FrontDirection(x - centre.x, y - centre.y, radius) * (radius + lift);
}

eng::Vector3 HeadSphere::At(float yaw, float pitch, float lift) const {
    const float a = glm::radians(yaw), b = glm::radians(pitch);
    return centre + eng::Vector3(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b)) * (radius + lift);
}

void HeadSphere::Wrap(eng::MeshData& part, float lift) const {
    for (size_t i = 0; i < part.positions.size(); ++i) {
        const eng::Vector3 p = part.positions[i];
        const eng::Vector3 d = FrontDirection(p.x - centre.x, p.y - centre.y, radius);
        part.positions[i] = centre + d * (radius + lift + p.z);
        if (i < part.normals.size()) part.normals[i] = FromFront(d) * part.normals[i];
    }
}

} // namespace Tessary::Content
