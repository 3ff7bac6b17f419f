/*
 * Turns a held pointer into frost on the glass. The first frame looks up the stage and the
 * collider; after that a held pointer casts one ray a frame, and a hit runs a fixed chain: move to
 * the point, publish the brush globals, stamp through the bottle, then report to the stage. The
 * spray's particles and sound follow the hits, and _spraying remembers that they need stopping.
 */
#include "game/stages/freeze/ice_painter.h"

#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_item.h"
#include "game/stages/freeze/freeze.h"
#include "game/stages/squeeze/bottle_link.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// The glass's triangles, with its texture coordinates, as the spray's target.
std::shared_ptr<const eng::CollisionMesh> GlassCollision(const eng::MeshRenderer& glass) {
    eng::Renderer* r = eng::Renderer::Current();
    const eng::MeshData* data = r && glass.mesh ? r->GetMeshData(glass.mesh) : nullptr;
    if (!data || data->submeshes.empty()) return nullptr;
    auto mesh = std::make_shared<eng::CollisionMesh>();
    mesh->positions = data->positions;
    // Coordinates are copied only when there is one per vertex; otherwise the mesh goes without
    // them.
    if (data->uvs.size() == data->positions.size()) mesh->uvs = data->uvs;
    mesh->indices = data->submeshes[0];
    return mesh;
}

} // namespace

void IcePainter::Start() {
    StopSpray();
    eng::Audio::SetMute(_sfxNitro, !Settings::Sound());
}

IcePainter::~IcePainter() {
    if (eng::Audio::IsValid(_sfxNitro)) eng::Audio::DestroySource(_sfxNitro);
}

void IcePainter::FindTarget() {
    // Set before the search, so a scene without a target is searched once, not every frame. The
    // stage is looked up even when _collider is already set, because Update reports hits to it.
    _found = true;
    _freeze = eng::FindObjectOfType<Freeze>();
    if (_collider) return;
    // The bottle's outer collider: its glass as a mesh, made once and kept on the glass.
    BottleItem* bottle = _freeze ? _freeze->bottle() : nullptr;
    if (!bottle) bottle = eng::FindObjectOfType<BottleItem>();
    if (bottle && bottle->_bottle) {
        eng::GameObject* glass = bottle->_bottle->gameObject();
        auto* collider = glass->GetComponent<eng::MeshCollider>();
        if (!collider) {
            collider = glass->AddComponent<eng::MeshCollider>();
            collider->mesh = GlassCollision(*bottle->_bottle);
            collider->Refresh();
        }
        _collider = collider;
        return;
    }
    // No bottle object: the stage's stand-in bottle carries a collider of its own.
    if (_freeze)
        if (eng::Transform* t = _freeze->BottleTransform()) _collider = t->gameObject()->GetComponentInChildren<eng::Collider>();
}

void IcePainter::SetBrushGlobals() const {
    // A local scale of 2 with radius 0.06 publishes 0.12.
    Brush::SetGlobals(transform()->position(), transform()->localScale().x * radius, hardness, strength, brushMode);
}

void IcePainter::Update() {
    if (!_found) FindTarget();
    _hit = false;
    if (eng::Input::GetMouseButton(0) && _collider) {
        if (eng::SceneCamera* cam = eng::SceneCamera::main()) {
            eng::Vector3 origin(0.0f), direction(0.0f);
            cam->ScreenPointToRay(eng::Input::mousePosition(), origin, direction);
            eng::RaycastHit hit;
            _hit = _collider->Raycast(origin, direction, hit);
            if (_hit) {
                // The glass may face either way: the spray meets the side the camera sees.
                if (glm::dot(hit.normal, direction) > 0.0f) hit.normal = -hit.normal;
                // The move comes first because SetBrushGlobals reads the painter's position, and
                // the globals come before the stamp because the mask's paint material reads them.
                // In another order the frost would land at the previous hit.
                transform()->SetPosition(hit.point);
                SetBrushGlobals();
                BottleLink::FreezePaint(_freeze ? _freeze->bottle() : nullptr);
                if (_freeze) _freeze->Do(hit.point, hit.normal);
                if (_hitEffect && !_hitEffect->isPlaying()) _hitEffect->Play();
                if (_nitroEffect && !_nitroEffect->isPlaying()) _nitroEffect->Play();
                // StopSpray pauses the source rather than stopping it, so the next hit resumes the
                // sound.
                if (!eng::Audio::IsPlaying(_sfxNitro)) {
                    if (eng::Audio::IsPaused(_sfxNitro)) eng::Audio::UnPause(_sfxNitro);
                    else eng::Audio::Play(_sfxNitro);
                }
                _spraying = true;
                return;
            }
        }
    }
    // Pointer up, no collider, no camera or a miss all end here; the flag makes the stop run once
    // per spray.
    if (_spraying) StopSpray();
}

void IcePainter::StopSpray() {
    _spraying = false;
    if (_hitEffect) _hitEffect->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
    if (_nitroEffect) _nitroEffect->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
    eng::Audio::Pause(_sfxNitro);
}

} // namespace Tessary::HyperCasual::Glacimel
