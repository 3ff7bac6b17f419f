#include <algorithm>

#include "effects/particle_helpers.h"
#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// Vertex strides of the three systems.
constexpr std::array<size_t, 3> kStride = {20, 25, 30};

} // namespace

// ---------------------------------------------------------------------------------------
// ParticleBakeMesh

void ParticleBakeMesh::OnEnable() {
    bakedmesh = eng::MeshData{};
    BakeTheMesh();
}

void ParticleBakeMesh::Update() { SnapParticles(); }

void ParticleBakeMesh::LateUpdate() { BakeTheMesh(); }

void ParticleBakeMesh::BakeTheMesh() {
    if (!skmr) return;
    // Cleared in place: the vectors keep their capacity from frame to frame.
    bakedmesh.positions.clear();
    eng::Renderer* renderer = eng::Renderer::Current();
    const eng::MeshData* source = renderer && skmr->mesh ? renderer->GetMeshData(skmr->mesh) : nullptr;
    if (!source) return;
    bakedmesh.positions.assign(source->positions.begin(), source->positions.end());
    for (size_t s = 0; s < source->blendShapes.size(); ++s) {
        const float weight = skmr->GetBlendShapeWeight(static_cast<int>(s)) / 100.0f;
        if (weight == 0.0f) continue;
        const auto& deltas = source->blendShapes[s].deltaPositions;
        const size_t n = std::min(deltas.size(), bakedmesh.positions.size());
        for (size_t v = 0; v < n; ++v) bakedmesh.positions[v] += deltas[v] * weight;
    }
}

void ParticleBakeMesh::SnapParticles() {
    for (const auto& system : parSym)
        if (!system) return;
    const size_t vertexCount = bakedmesh.positions.size();
    // The pose is in the skinned renderer's local space (the same as this object's when
    // they share an object, as authored).
    const eng::Transform* poseSpace = skmr ? skmr->transform() : transform();
    for (size_t k = 0; k < parSym.size(); ++k) {
        auto& buffer = buffers_[k];
        buffer.reserve(static_cast<size_t>(std::max(0, parSym[k]->desc().main.maxParticles)));
        parSym[k]->GetParticles(buffer);
    }
    const size_t n = buffers_[0].size();
    for (size_t k = 0; k < parSym.size(); ++k) {
        eng::ParticleSystem& system = *parSym[k];
        auto& buffer = buffers_[k];
        const bool local = system.desc().main.simulationSpace == eng::SimulationSpace::Local;
        // Each system moves only particles it has: the second and third may hold fewer
        // than the first, and are written back with their own count.
        const size_t count = std::min(n, buffer.size());
        for (size_t i = 0; i < count; ++i) {
            const size_t vertex = kStride[k] * i;
            if (vertex >= vertexCount) continue;
            const eng::Vector3 world = poseSpace->TransformPoint(bakedmesh.positions[vertex]);
            // Particle positions live in the system's simulation space.
            buffer[i].position = local ? system.transform()->InverseTransformPoint(world) : world;
        }
        system.SetParticles(buffer);
    }
}

// ---------------------------------------------------------------------------------------
// ParticleMoveToDestination

void ParticleMoveToDestination::Start() {
    m_System = GetComponent<eng::ParticleSystem>();
    UpdateDestination();
}

void ParticleMoveToDestination::Update() { UpdateDestination(); }

void ParticleMoveToDestination::UpdateDestination() {
    if (m_TargetSet || !m_System || !_targetDest || m_System->particleCount() == 0) return;
    const eng::Vector3 p = _targetDest->position();
    // The stream is written in place: the same as reading it, setting it and writing it back.
    for (eng::Vector4& entry : m_System->customData()) entry = eng::Vector4(p, 0.0f);
}

} // namespace Tessary::HyperCasual::Glacimel
