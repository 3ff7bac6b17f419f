// Shape helpers over meshgen for the authored props and figures: capsule-like bodies
// with crisp colour bands, sphere caps (hair, caps), cones, and per-vertex colouring.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/meshgen/meshgen.h"

namespace Tessary::Content::Art {

// A lathe profile of an upright egg: a bottom half-round of radius rBottom, a straight (or
// tapering) side, a top half-round of radius rTop; from yBottom to yTop, bottom to top.
// `extraRows` lists heights where two rows 2 mm apart are added, so colour bands set by
// height change crisply there.
std::vector<eng::Vector2> EggProfile(float rBottom, float rTop, float yBottom, float yTop, int arcRows = 5,
                                     const std::vector<float>& extraRows = {});

// Lathes a profile (smooth, no caps needed for closed profiles) with `segments` columns.
eng::MeshData LatheSmooth(const std::vector<eng::Vector2>& profile, int segments = 18);

// The top of a sphere down to `degreesFromTop` (90 = a hemisphere), open at its rim.
eng::MeshData SphereCap(float radius, float degreesFromTop, int segments = 18, int rows = 5);

// A cone of base radius r and height h standing on y = 0, with its base closed.
eng::MeshData Cone(float radius, float height, int segments = 10);

// Sets every vertex colour from its position.
void ColorBy(eng::MeshData& mesh, const std::function<eng::Color(eng::Vector3)>& colorAt);

} // namespace Tessary::Content::Art
