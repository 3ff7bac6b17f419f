/*
 * Builds up brush stamps in a texture and lets a material show them. The draw and the dilation are
 * recorded once and replayed for each stamp, so a paint only refreshes the draw item first.
 * Painter is one caller: it finds its target by a physics ray and sets the brush globals before
 * asking for the stamp.
 */
#include "game/stages/freeze/paintable_object.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

// ---------------------------------------------------------------- PaintableObject

PaintableObject::~PaintableObject() { Release(); }

void PaintableObject::Start() { Prepare(); }

bool PaintableObject::Prepare() {
    // A set _mask means everything is built. The failing exit comes before any texture is created,
    // so Start may fail and a later Paint tries again.
    if (_mask) return true;
    eng::Renderer* r = eng::Renderer::Current();
    if (!_renderer) _renderer = GetComponent<eng::MeshRenderer>();
    if (!r || !_renderer || _renderer->materials.empty()) return false;
    _rendererId = r->id();
    const int side = std::max(texSize, 1);
    const eng::RenderTextureDesc desc{.width = side, .height = side, .filter = eng::FilterMode::Bilinear};
    _mask = r->CreateRenderTexture(desc);
    _dilated = r->CreateRenderTexture(desc);
    r->SetTexture(_renderer->materials[0], Key_FreezeMask, r->ColorTexture(_dilated));
    _commandBuffer = eng::CommandBuffer(gameObject()->name() + "_maskCommandBuffer");
    _commandBuffer.SetRenderTarget(_mask);
    // The buffer is given the address of _item, which is how Paint can change the mesh and pose
    // without recording again.
    _commandBuffer.DrawRenderer(&_item, maskPaintMaterial, 0);
    _commandBuffer.SetRenderTarget(_dilated);
    _commandBuffer.Blit(r->ColorTexture(_mask), _dilated, maskPaintDilationMaterial);
    return true;
}

void PaintableObject::Paint() {
    if (!Prepare()) return;
    eng::Renderer* r = eng::Renderer::FromId(_rendererId);
    if (!r) return;
    // Drawn where it is now, with its current mesh.
    _item.mesh = _renderer->mesh;
    // The brush position is in world space, so a pose from an earlier frame would put the stamp
    // elsewhere on a turned object.
    _item.world = _renderer->transform()->localToWorldMatrix();
    _item.material = _renderer->materials[0];
    r->ExecuteCommandBuffer(_commandBuffer);
    ++_paints;
}

void PaintableObject::Release() {
    _commandBuffer.Clear();
    // Looked up by id because the renderer may be gone by now; then the handles are only
    // forgotten.
    if (eng::Renderer* r = eng::Renderer::FromId(_rendererId)) {
        if (_mask) r->DestroyRenderTexture(_mask);
        if (_dilated) r->DestroyRenderTexture(_dilated);
    }
    _mask = _dilated = {};
}

// ---------------------------------------------------------------- Painter

void Painter::Update() {
    _painted = nullptr;
    if (!eng::Input::GetMouseButton(0)) {
        if (_particles && _particles->isPlaying()) _particles->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
        return;
    }
    eng::SceneCamera* cam = eng::SceneCamera::main();
    if (!cam) return;
    eng::Vector3 origin(0.0f), direction(0.0f);
    cam->ScreenPointToRay(eng::Input::mousePosition(), origin, direction);
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(origin, direction, hit) || !hit.collider) return;
    auto* target = hit.collider->gameObject()->GetComponentInParent<PaintableObject>();
    if (!target) return;
    transform()->SetPosition(hit.point);
    Brush::SetGlobals(hit.point, transform()->localScale().x * radius, hardness, strength, brushMode);
    target->Paint();
    _painted = target;
    if (_particles && !_particles->isPlaying()) _particles->Play();
}

} // namespace Tessary::HyperCasual::Glacimel
