/*
 * Records where moving objects have been and draws each path as a ribbon turned to the main
 * camera. Enabled trails sit in one shared registry, whose two engine hooks exist while the list
 * has members. In PreRender the first hook samples positions into each trail's ring of timed
 * points; in Render the second rebuilds the ribbon's vertices and submits them. Sampling must come
 * first, because Build takes ages from the time Sample stored.
 */
#include "engine/particles/trail_renderer.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/render/scene/scene_render.h"

namespace eng {

namespace {

// State shared by all trails. The list holds plain pointers it does not own, so a trail must leave
// it in OnDisable before it is destroyed.
struct Registry {
    std::vector<TrailRenderer*> trails;
    bool installed = false;
    int hooks[2] = {0, 0};
    // Hooks carry the generation they were installed in and do nothing once it is gone
    // (a plain number keeps the hook small enough that copying it never allocates).
    uint64_t generation = 0;
    // Together these mark the last frame submitted, so a second call in the same frame does not
    // draw the trails twice.
    Renderer* lastRenderer = nullptr;
    int64_t lastFrame = -1;
    // The trails' one material, per renderer.
    uint64_t materialRenderer = 0;
    MaterialHandle material;
};

Registry& R() {
    static Registry r;
    return r;
}

void SubmitCurrent() {
    Renderer* r = Renderer::Current();
    if (!r || !r->inFrame()) return;
    Registry& reg = R();
    if (reg.lastRenderer == r && reg.lastFrame == r->frameIndex()) return;
    reg.lastRenderer = r;
    reg.lastFrame = r->frameIndex();
    TrailRenderer::SubmitAll(*r);
}

// Called from every OnEnable; it does nothing once installed. If the engine is not up yet the flag
// stays false, and a later OnEnable tries again.
void Install() {
    Registry& reg = R();
    if (reg.installed || !Engine::initialized()) return;
    // The first install runs as generation 1 and Uninstall moves the number to 2, so a leftover
    // callback holding 1 no longer matches. The next install gets 3.
    const uint64_t generation = ++reg.generation;
    // After LateUpdate: the path follows where animators and constraints left the object.
    reg.hooks[0] = Engine::AddPhaseHook(FramePhase::PreRender, [generation] {
        if (R().generation == generation) TrailRenderer::SampleAll();
    });
    reg.hooks[1] = Engine::AddPhaseHook(FramePhase::Render, [generation] {
        if (R().generation == generation) SubmitCurrent();
    });
    reg.installed = true;
}

void Uninstall() {
    Registry& reg = R();
    if (!reg.installed) return;
    ++reg.generation;
    if (Engine::initialized())
        for (int id : reg.hooks) Engine::RemovePhaseHook(id);
    reg.installed = false;
}

// Unlit vertex colour, blended over the scene, seen from both sides, not hiding what is
// behind it.
MaterialHandle TrailMaterial(Renderer& r) {
    Registry& reg = R();
    // The handle belongs to one renderer, so it is reused only while that renderer's id matches
    // and the handle is still valid.
    if (reg.materialRenderer == r.id() && r.IsValid(reg.material)) return reg.material;
    reg.materialRenderer = r.id();
    reg.material = r.CreateMaterial(r.FindShader(kShaderUnlit), "TrailRenderer");
    RenderState st = r.GetRenderState(reg.material);
    st.blend = BlendMode::Alpha;
    st.zWrite = false;
    st.cull = CullMode::Off;
    r.SetRenderState(reg.material, st);
    r.SetRenderQueue(reg.material, kQueueTransparent);
    return reg.material;
}

} // namespace

TrailRenderer::~TrailRenderer() {
    // Only a renderer still alive can be touched.
    if (Renderer* r = Renderer::FromId(rendererId_); r && r->IsValid(mesh_)) r->DestroyMesh(mesh_);
}

// Fixes the ring's capacity for later sampling. Two points is the least that makes a segment.
void TrailRenderer::Awake() {
    maxPoints = std::max(maxPoints, 2);
    ring_.resize(static_cast<size_t>(maxPoints));
    // One extra place for the live head. A ring of 2 can thus give 3 path points, 6 vertices and 2
    // segments of 6 indices.
    path_.reserve(ring_.size() + 1);
    vertices_.reserve(path_.capacity() * 2);
    indices_.reserve(ring_.size() * 6);
}

void TrailRenderer::OnEnable() {
    Registry& reg = R();
    // A trail listed twice would be sampled and drawn twice.
    if (std::find(reg.trails.begin(), reg.trails.end(), this) == reg.trails.end()) reg.trails.push_back(this);
    Install();
}

void TrailRenderer::OnDisable() {
    Registry& reg = R();
    std::erase(reg.trails, this);
    if (reg.trails.empty()) Uninstall();
}

void TrailRenderer::Clear() {
    first_ = 0;
    count_ = 0;
}

// Index 0 is the oldest point. With capacity 8 and first_ at 6, index 3 is slot 9 % 8 = 1. The
// ring must not be empty, or the modulo divides by zero.
const TrailRenderer::Point& TrailRenderer::At(int index) const {
    return ring_[static_cast<size_t>((first_ + index) % static_cast<int>(ring_.size()))];
}

Vector3 TrailRenderer::GetPosition(int index) const {
    return index >= 0 && index < count_ ? At(index).position : Vector3(0.0f);
}

// Expiry runs before the emitting check, so a trail that stopped emitting still shortens until it
// is gone.
void TrailRenderer::Sample(float now) {
    now_ = now;
    if (ring_.empty()) return;
    const int capacity = static_cast<int>(ring_.size());
    // Points are stored in time order, so checking the oldest end is enough.
    while (count_ > 0 && now - At(0).time > time) {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    if (!emitting) return;
    const Vector3 p = transform()->position();
    if (count_ > 0 && glm::distance(p, At(count_ - 1).position) < minVertexDistance) return;
    // A full ring gives up its oldest point. With capacity 8 and first_ 2, first_ becomes 3 and
    // the new point goes to (3 + 7) % 8 = 2, the slot just freed.
    if (count_ == capacity) {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    ring_[static_cast<size_t>((first_ + count_) % capacity)] = {p, now};
    ++count_;
}

// Returns the vertex count, 0 meaning nothing to draw. The buffers are cleared but keep their
// memory from frame to frame.
int TrailRenderer::Build(Vector3 viewPoint) {
    vertices_.clear();
    indices_.clear();
    path_.clear();
    for (int i = 0; i < count_; ++i) path_.push_back(At(i));
    // The head follows the object between stored points; a resting object's jitter
    // (well under a stored point's spacing) draws nothing.
    const Vector3 head = transform()->position();
    if (emitting && (path_.empty() || glm::distance(head, path_.back().position) > 0.5f * minVertexDistance))
        path_.push_back({head, now_});
    const int n = static_cast<int>(path_.size());
    // Written as a negation so that NaN is refused along with zero and negative values; the age
    // below divides by time.
    if (n < 2 || !(time > 0.0f)) return 0;
    Vector3 mn(1e30f), mx(-1e30f);
    for (int i = 0; i < n; ++i) {
        const Vector3 p = path_[static_cast<size_t>(i)].position;
        // Direction from the previous point to the next, which smooths corners; at the two ends
        // the point stands in for its missing neighbour.
        const Vector3 along = path_[static_cast<size_t>(std::min(i + 1, n - 1))].position - path_[static_cast<size_t>(std::max(i - 1, 0))].position;
        Vector3 view = viewPoint - p;
        if (glm::dot(view, view) < 1e-12f) view = Vector3(0.0f, 0.0f, -1.0f);
        // Perpendicular to both the path and the line of sight, which is what turns the ribbon's
        // flat face to the viewer.
        Vector3 side = glm::cross(along, view);
        // Moving straight at the camera: any side will do.
        if (glm::dot(side, side) < 1e-12f) side = glm::cross(along + Vector3(0.0f, 1e-3f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
        // Last resort, so that normalize never gets a zero-length vector.
        if (glm::dot(side, side) < 1e-12f) side = Vector3(1.0f, 0.0f, 0.0f);
        // 0 for a fresh point, 1 for one about to expire. With time 2, a point stored 0.5 s ago
        // has age 0.25, so widths 0.4 to 0 give 0.3 there, or 0.15 each side.
        const float age = std::clamp((now_ - path_[static_cast<size_t>(i)].time) / time, 0.0f, 1.0f);
        const float half = 0.5f * (startWidth + (endWidth - startWidth) * age);
        const uint32_t colour = PackColor(Color::Lerp(startColor, endColor, age));
        side = glm::normalize(side) * half;
        const Vector3 normal = glm::normalize(view);
        vertices_.push_back({p - side, normal, {age, 0.0f}, colour});
        vertices_.push_back({p + side, normal, {age, 1.0f}, colour});
        // Padding by half on every axis covers the edge vertices whichever way side points.
        mn = glm::min(mn, p - Vector3(half));
        mx = glm::max(mx, p + Vector3(half));
        if (i > 0) {
            // Joins the previous pair of vertices to this one. For i = 1 the triangles are 0, 1, 2
            // and 1, 3, 2, sharing the edge 1–2.
            const uint32_t a = static_cast<uint32_t>(2 * (i - 1));
            for (uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) indices_.push_back(k);
        }
    }
    bounds_.SetMinMax(mn, mx);
    return static_cast<int>(vertices_.size());
}

bool TrailRenderer::EnsureResources(Renderer& r) {
    // The id is checked as well as the pointer, since a new renderer can occupy the address of an
    // old one.
    if (renderer_ == &r && rendererId_ == r.id() && r.IsValid(mesh_)) return true;
    renderer_ = &r;
    rendererId_ = r.id();
    mesh_ = r.CreateDynamicMesh("TrailRenderer");
    return mesh_.IsSet();
}

void TrailRenderer::Submit(Renderer& r) {
    const SceneCamera* cam = SceneCamera::main();
    if (!cam) return;
    // Build comes first, so a trail with nothing to show creates no mesh.
    if (Build(cam->transform()->position()) == 0 || !EnsureResources(r)) return;
    r.UpdateMeshVertices(mesh_, vertices_, indices_, bounds_);
    DrawItem item;
    item.mesh = mesh_;
    item.material = TrailMaterial(r);
    item.layer = gameObject()->layer;
    item.sortingOrder = sortingOrder;
    r.Submit(item);
}

void TrailRenderer::SampleAll() {
    // Read once, so all trails in a pass share the same timestamp.
    const float now = Time::time();
    // Index walk over a list that sampling never changes.
    const auto& trails = R().trails;
    for (size_t i = 0; i < trails.size(); ++i)
        if (TrailRenderer* t = trails[i]; t && t->isActiveAndEnabled()) t->Sample(now);
}

void TrailRenderer::SubmitAll(Renderer& renderer) {
    if (RenderSystem::scenesHidden()) return;
    const auto& trails = R().trails;
    for (size_t i = 0; i < trails.size(); ++i)
        if (TrailRenderer* t = trails[i]; t && t->isActiveAndEnabled()) t->Submit(renderer);
}

} // namespace eng
