// PaintableObject and Painter: a paintable mask on an object's renderer, and a brush that
// paints whatever paintable object the finger's ray hits.
//
// PaintableObject owns two square render textures of texSize: the mask, in the object's
// texture space, and its dilated copy, which the renderer's material reads as
// "_FreezeMask". Paint() stamps the brush (the globals of brush.h, set by the caller) into
// the mask by drawing the renderer's sub-mesh 0 with maskPaintMaterial, then dilates the
// mask into the copy through maskPaintDilationMaterial, all through one recorded command
// buffer run at once. The textures are made when the object starts (or at the first
// Prepare or Paint) and freed with it. The bottle's frost is one of these, on its glass.
//
// Painter, each frame: with the pointer up its particles stop; held, it casts a physics
// ray from the main camera through the pointer and, on an object with a PaintableObject
// (or under one), moves to the hit point, sets the brush globals, paints it and plays
// its particles.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/stages/freeze/brush.h"

namespace eng {
class ParticleSystem;
}

namespace Tessary::HyperCasual::Glacimel {

class PaintableObject : public eng::Behaviour {
public:
    static inline const int Key_FreezeMask = eng::PropertyToID("_FreezeMask");

    eng::MaterialHandle maskPaintMaterial;         // reads the brush globals
    eng::MaterialHandle maskPaintDilationMaterial;
    int texSize = 512;
    // The renderer painted and shown with the mask; the object's own when unset.
    eng::Ref<eng::MeshRenderer> _renderer;

    ~PaintableObject() override;

    // Makes the textures and records the command buffer now, if not yet done; false
    // without a renderer (or a material to show the mask on).
    bool Prepare();
    // Stamps the current brush into the mask and dilates it (Prepare first if needed).
    void Paint();
    eng::RenderTextureHandle mask() const { return _mask; }
    eng::RenderTextureHandle dilatedMask() const { return _dilated; }
    int paints() const { return _paints; }

protected:
    void Start() override;

private:
    void Release();

    eng::RenderTextureHandle _mask, _dilated;
    eng::CommandBuffer _commandBuffer;
    // The renderer as the brush draws it: its mesh and pose refreshed before each paint.
    eng::DrawItem _item;
    uint64_t _rendererId = 0;
    int _paints = 0;
};

class Painter : public eng::Behaviour {
public:
    BrushMode brushMode = BrushMode::Add;
    float hardness = 0.6f;
    float radius = 0.06f;
    float strength = 0.35f;
    eng::Ref<eng::ParticleSystem> _particles;

    // The object painted this frame, for tests; null when nothing was.
    PaintableObject* paintedThisFrame() const { return _painted.get(); }

protected:
    void Update() override;

private:
    eng::Ref<PaintableObject> _painted;
};

} // namespace Tessary::HyperCasual::Glacimel
