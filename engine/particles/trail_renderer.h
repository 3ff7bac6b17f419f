// TrailRenderer: a fading ribbon behind a moving object. The object's path is sampled
// each frame (a new point once it has moved `minVertexDistance`, each kept `time`
// seconds) and drawn as a strip turned towards the main camera, `startWidth` wide at the
// object narrowing to `endWidth` at the tail, coloured from `startColor` to `endColor`
// (an end alpha of 0 fades it out). The newest point follows the object; a still object's
// trail shrinks into it and stops drawing.
//
// Contracts
//   - Main thread only. Enabled trails sample after LateUpdate (engine phase PreRender)
//     and draw in the render phase into Renderer::Current() when it is inside a frame:
//     one upload and one draw per trail of two or more points, transparent, both sides.
//   - The points live in a ring of `maxPoints` (read when the trail wakes); with the
//     ring full the oldest point goes. Sampling, building and drawing allocate nothing
//     after a trail's first draw.
//   - Clear() forgets the path: an object moved by code starts a new trail there.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace eng {

class TrailRenderer : public Behaviour {
public:
    ~TrailRenderer() override;

    float time = 0.25f;              // seconds a point stays
    float startWidth = 0.04f;        // world units at the object
    float endWidth = 0.0f;           // at the oldest point
    Color startColor = Color::White();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance = 0.01f; // world units between stored points
    int maxPoints = 24;
    bool emitting = true;            // false: no new points; the trail runs out
    int sortingOrder = 0;

    void Clear();
    // Stored points (the moving head not included), oldest first.
    int positionCount() const { return count_; }
    Vector3 GetPosition(int index) const;
    // Builds the strip as seen from viewPoint; answers its vertex count (0: nothing to
    // draw). For tests and the draw.
    int Build(Vector3 viewPoint);
    const std::vector<Vertex>& vertices() const { return vertices_; }

    // Engine side: every enabled trail samples, then draws into the renderer's frame.
    static void SampleAll();
    static void SubmitAll(Renderer& renderer);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Point {
        Vector3 position{0.0f};
        float time = 0.0f;
    };
    const Point& At(int index) const;
    void Sample(float now);
    void Submit(Renderer& renderer);
    bool EnsureResources(Renderer& renderer);

    std::vector<Point> ring_;
    int first_ = 0;
    int count_ = 0;
    float now_ = 0.0f;
    std::vector<Point> path_; // the stored points and the head, for one build
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    Bounds bounds_;
    Renderer* renderer_ = nullptr;
    uint64_t rendererId_ = 0;
    MeshHandle mesh_;
};

} // namespace eng
