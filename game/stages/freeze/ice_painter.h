// IcePainter: the nitrogen nozzle's brush. While a finger is down it casts a ray from the
// main camera through the finger against the bottle's outer collider only; where it hits,
// it moves there, sets the brush globals, stamps frost into the bottle's freeze mask and
// tells the stage (Freeze::Do). Off the bottle it paints nothing and its spray stops.
//
// The stamp goes through the bottle's FreezePaint, into the PaintableObject on its glass;
// the brush globals are those of brush.h, "_Radius" being local scale x × radius.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render_types.h"
#include "game/stages/freeze/brush.h"

namespace eng {
class Collider;
class ParticleSystem;
} // namespace eng

namespace Tessary::HyperCasual::Glacimel {

class Freeze;

class IcePainter : public eng::Behaviour {
public:
    BrushMode brushMode = BrushMode::Add;
    float hardness = 0.6f;
    float radius = 0.06f;
    float strength = 0.35f;
    eng::Ref<eng::ParticleSystem> _hitEffect;
    eng::Ref<eng::ParticleSystem> _nitroEffect;
    eng::SourceHandle _sfxNitro; // owned: destroyed with the painter

    // The collider the spray is cast against (found on the first frame when unset).
    eng::Ref<eng::Collider> _collider;
    // Hits this frame and in total, for tests and the stats.
    bool hitThisFrame() const { return _hit; }

    // Publishes the brush globals for a stamp at the painter's position.
    void SetBrushGlobals() const;

    // Frees the spray's sound. Not in OnDestroy: the source is made with the nitrogen set,
    // which stays inactive for a player without nitrogen, and a component that never woke
    // is never told OnDestroy — one source a level would leak until none were left.
    ~IcePainter() override;

protected:
    void Start() override;
    void Update() override;

private:
    void FindTarget();
    void StopSpray();

    eng::Ref<Freeze> _freeze;
    bool _found = false;
    bool _spraying = false;
    bool _hit = false;
};

} // namespace Tessary::HyperCasual::Glacimel
