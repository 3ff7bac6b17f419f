// Procedural meshes: every prop, candy, bottle and figure of the 3D world is built here.
//
// Index
//   LatheDesc, Lathe            revolve a (radius, height) profile around +Y; optional flat caps
//   SmoothProfile, OffsetProfile profile helpers (Catmull-Rom resampling, wall thickness)
//   BottleShape, BottleProfile  outer profiles of the bottle family (classic, round, tall, heart, star cap)
//   Sphere, Capsule, Cylinder   UV sphere, capsule and capped cylinder along +Y, centred on the origin
//   RoundedBox, Torus           box with rounded edges; ring in the XZ plane
//   TubeDesc, Tube              tube along a 3D path with per-point radius; a reuse-capacity overload
//   ExtrudeDesc, Extrude        extrude a simple 2D outline (XY plane) along Z, flat sides
//   StarOutline, HeartOutline   outlines for Extrude; Star, Heart build the prisms directly
//   Transform, Append, Merge    bake a matrix, append one mesh to another, merge transformed parts
//   SetColor, SetColorGradient  vertex colours
//   Validate                    structural checks (indices, normals, UVs) for tests and asserts
//
// Conventions: right-handed, Y up, triangles counter-clockwise seen from outside (GL's
// default front face), normals unit length and outward, UVs in 0..1. Every generator
// fills positions, normals and uvs and one submesh; colours stay empty (white) until set.
// Segment counts are clamped to sane minimums (3 around, 1 along) so no call yields
// an inconsistent mesh. Triangle counts are documented per function so scenes can be
// budgeted (~30k triangles a scene; a small prop wants a few hundred).
#pragma once

#include <span>
#include <vector>

#include "engine/render/mesh_data.h"

namespace eng::meshgen {

// ---- Lathe --------------------------------------------------------------------------

struct LatheDesc {
    int segments = 24;                       // columns around the axis (>= 3)
    bool capStart = false;                   // flat disc closing the first profile point (if its radius > 0)
    bool capEnd = false;                     // flat disc closing the last profile point
    float creaseAngleDegrees = 40.0f;        // profile turns sharper than this get a hard edge
    Vector2 crossSectionScale{1.0f, 1.0f};   // X and Z scale of every ring: ellipses, squashed bottles
};

// Revolves `profile` (x = radius >= 0, y = height), ordered from the bottom to the top,
// around +Y. The outside is to the right of the walking direction in the (radius,
// height) plane, so a profile that climbs and then comes back down on a smaller radius
// makes a hollow wall with both faces outward. Points with radius ~0 become poles.
// Triangles: 2 * segments per profile span (one pole end: segments), + segments per cap.
// u runs around (seam duplicated), v runs along the profile by arc length.
MeshData Lathe(std::span<const Vector2> profile, const LatheDesc& desc = {});

// Resamples control points along a uniform Catmull-Rom spline through them:
// `samplesPerSpan` points per span; every control point is kept exactly.
std::vector<Vector2> SmoothProfile(std::span<const Vector2> controlPoints, int samplesPerSpan);

// Moves every point along the profile's inward normal by `thickness` (radius clamped at
// 0): the inner wall of a glass, or the liquid volume inside it.
std::vector<Vector2> OffsetProfile(std::span<const Vector2> profile, float thickness);

// The bottle family. Profiles are about 1 unit tall, base at y = 0, widest radius ~0.3-0.4,
// pole-free at the base (cap it) and open at the mouth.
enum class BottleShape { Classic, Round, Tall, Heart, StarCap };

// Outer profile of a bottle shape, bottom to mouth, already smoothed (~20-30 points).
// Heart: a lobed shoulder tapering to a narrow foot; lathe it with crossSectionScale
// (1, ~0.6) so it reads as a heart from the front. StarCap: a classic body whose neck
// is meant to carry a Star prism as its cap.
std::vector<Vector2> BottleProfile(BottleShape shape);

// ---- Primitives (centred on the origin, axis +Y) ------------------------------------

// UV sphere. Triangles: 2 * segments * (rings - 1). segments >= 3, rings >= 2.
MeshData Sphere(float radius, int segments = 24, int rings = 12);

// Capsule of total `height` (clamped to >= 2 * radius). Triangles: 4 * segments *
// capRings, less 2 * segments when there is no straight band (height <= 2 * radius).
MeshData Capsule(float radius, float height, int segments = 16, int capRings = 4);

// Cylinder with smooth sides. Triangles: 2 * segments + segments per cap.
MeshData Cylinder(float radius, float height, int segments = 24, bool caps = true);

// Box of full `size` with edges and corners rounded by `radius` (clamped to half the
// smallest side) using `cornerSegments` steps per 90 degrees (0 = sharp box).
// Triangles: 6 * 2 * (2 * cornerSegments + 1)^2.
MeshData RoundedBox(Vector3 size, float radius, int cornerSegments = 3);

// Torus around +Y in the XZ plane. Triangles: 2 * majorSegments * minorSegments.
MeshData Torus(float majorRadius, float minorRadius, int majorSegments = 24, int minorSegments = 12);

// ---- Tube ---------------------------------------------------------------------------

enum class TubeCap { None, Flat, Round };

struct TubeDesc {
    int radialSegments = 10;    // vertices around each ring (3..64)
    TubeCap cap = TubeCap::Round;
    int roundCapRings = 3;      // rings per round end cap (>= 1)
};

// Tube along `path` with radius `radii[i]` at point i (a shorter span repeats its last
// value; an empty one means 0.1). Rotation-minimising frames keep it from twisting;
// repeated points are skipped for direction. u runs around, v by arc length along the
// path. Fewer than two distinct points give an empty mesh.
// Triangles: 2 * radialSegments * (points - 1), + radialSegments per flat cap,
// + radialSegments * (2 * roundCapRings - 1) per round cap.
MeshData Tube(std::span<const Vector3> path, std::span<const float> radii, const TubeDesc& desc = {});

// Same, written into `out`, reusing its buffers: once `out` has held a tube of this size
// no heap allocation happens. For meshes rebuilt every frame (the squeezed rope).
// Blend shapes are dropped and colours cleared; one submesh is left.
void Tube(std::span<const Vector3> path, std::span<const float> radii, const TubeDesc& desc, MeshData& out);

// ---- Extrusions ---------------------------------------------------------------------

struct ExtrudeDesc {
    float depth = 0.2f;                 // along Z, centred on z = 0
    float creaseAngleDegrees = 30.0f;   // outline turns sharper than this keep hard side edges
};

// Extrudes a simple (non-self-intersecting) polygon in the XY plane, either winding.
// Front (+Z) and back faces are ear-clipped; sides are flat quads, smoothed across
// gentle turns. Triangles: 2 * (n - 2) caps + 2 * n sides.
MeshData Extrude(std::span<const Vector2> outline, const ExtrudeDesc& desc = {});

// Star outline, counter-clockwise, first tip straight up; 2 * points vertices.
std::vector<Vector2> StarOutline(int points, float outerRadius, float innerRadius);

// Heart outline, counter-clockwise, `width` across, centred on its bounding box, notch
// up; `segments` vertices (>= 8).
std::vector<Vector2> HeartOutline(float width, int segments = 48);

// Star prism (a candy, a bottle cap). Triangles: 2 * (2p - 2) + 4p.
MeshData Star(int points, float outerRadius, float innerRadius, float depth);

// Heart prism. Triangles: 2 * (segments - 2) + 2 * segments.
MeshData Heart(float width, float depth, int segments = 48);

// ---- Operations ---------------------------------------------------------------------

// Bakes `m` into positions and normals (normals by the inverse transpose, renormalised);
// a mirroring matrix also flips the winding so faces stay front-facing.
void Transform(MeshData& mesh, const Matrix4& m);

// Appends `src` transformed by `m` to `dst`. Submesh k of src lands in submesh
// `targetSubmesh + k` of dst (created as needed). Colours are kept: if only one side has
// them, the other side's vertices become white. Blend shapes of src are not carried.
void Append(MeshData& dst, const MeshData& src, const Matrix4& m = Matrix4(1.0f), int targetSubmesh = 0);

// One part of a merge: a mesh, where it goes, and an optional tint (applied as vertex colour).
struct MeshPart {
    const MeshData* mesh = nullptr;
    Matrix4 transform{1.0f};
    bool tinted = false;
    Color tint = Color::White();
    int submesh = 0;            // target submesh of the part's first submesh
};

// Merges parts into one mesh (one draw call for a prop). Null meshes are skipped.
MeshData Merge(std::span<const MeshPart> parts);

// Sets every vertex colour to `color`.
void SetColor(MeshData& mesh, Color color);

// Vertex colours blended from `bottom` to `top` over the mesh's Y extent.
void SetColorGradient(MeshData& mesh, Color bottom, Color top);

// Structural problems found by Validate; all zero for a sound mesh.
struct MeshIssues {
    size_t badIndexCount = 0;      // index lists not a multiple of 3
    size_t indexOutOfRange = 0;
    size_t badNormals = 0;         // length off 1 by more than 1e-3, or missing
    size_t uvOutOfRange = 0;       // outside 0..1 (with 1e-5 slack), or missing
    size_t badColors = 0;          // colours present but not one per vertex
    size_t nonFinite = 0;          // NaN or infinite positions
    bool ok() const {
        return badIndexCount == 0 && indexOutOfRange == 0 && badNormals == 0 && uvOutOfRange == 0 &&
               badColors == 0 && nonFinite == 0;
    }
};

// Checks the invariants every generator promises.
MeshIssues Validate(const MeshData& mesh);

} // namespace eng::meshgen
