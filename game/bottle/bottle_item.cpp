/*
 * Controls how one bottle looks: its liquid bands, frost, stencil, cap, shaking and bonus morph.
 * Awake gives the bottle its own material copies and a small texture for the liquid colours, and
 * OnDestroy releases them. Most setters only store a value in a property block and raise a flag,
 * and LateUpdate sends the changed blocks through Flush. Shaking advances in FixedUpdate and
 * writes global shader values, while the bonus release advances in LateUpdate. Later calls find
 * the renderer again by the id kept in Awake.
 */
#include "game/bottle/bottle_item.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "game/bottle/blendshape_driver.h"
#include "game/bottle/liquid_bands.h"
#include "game/stages/freeze/paintable_object.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::Color;
using eng::Renderer;
using eng::Vector3;
using eng::Vector4;

namespace {

// Lies under kVisibleFreeze, so the level set in Awake does not make SetFreezeLevel swap the glass
// shader.
constexpr float kInitialFreeze = 0.018f;
// Below this freeze level the glass shows no frost (the frost layer starts at 0.05).
constexpr float kVisibleFreeze = 0.03f;

} // namespace

void BottleItem::Awake() {
    _transform = transform();
    _cur = _prev = _transform->position();
    Renderer* r = Renderer::Current();
    // Without a renderer no copies are made, and the methods that need one return early or skip
    // that part.
    if (!r) return;
    _rendererId = r->id();

    if (_bottle && !_bottle->materials.empty()) {
        // The bottle works on a copy because DecorateGlass later changes the material's shader,
        // which would otherwise reach every user of the shared material.
        _bottleFreezeMaterial = r->CopyMaterial(_bottle->materials[0]);
        _bottle->materials[0] = _bottleFreezeMaterial;
        SetFreezeLevel(kInitialFreeze);
    }
    if (_bonusMat) _bonusMat = r->CopyMaterial(_bonusMat);
    // Must come before the first SetFillLiquidLevel below, which can paint rows only once the
    // liquid texture exists.
    if (_liquidFill) CreateLiquidMaterial(*r);

    SetFillLiquidLevel(0.0f, Color::White());

    if (_stencil && !_stencil->materials.empty()) {
        _stencilMaterial = r->CopyMaterial(_stencil->materials[0]);
        _stencil->materials[0] = _stencilMaterial;
        SetStencilTexture({});
        SetStencilTransition(0.0f);
        HideStencil();
    }

    // These are renderer-wide values, not per-bottle ones, so waking another bottle resets them
    // too.
    r->SetGlobalVector(Key_LiquidAcceleration, Vector4(0.0f));
    r->SetGlobalFloat(Key_MixFactor, 0.0f);
    SetShake(false);

    if (_bottleFreezeMaterial) CreateFreezeMask();

    r->SetGlobalVector(Key_LiquidWarp, Vector4(0.0f));
    r->SetGlobalFloat(Key_RandomNum, eng::Random::Range(3.0f, 8.0f));
}

void BottleItem::CreateLiquidMaterial(Renderer& r) {
    auto& mats = _liquidFill->materials;
    if (mats.empty()) return;
    // A bonus bottle's liquid can sit in several slots, so all valid listed slots share one copy,
    // taken from the first listed slot. Other bottles use slot 0 alone. An out-of-range first
    // index leaves the liquid without a copy or a texture.
    if (_isBonus()) {
        const int first = _liquidIndexes.empty() ? 0 : _liquidIndexes[0];
        if (first < 0 || first >= static_cast<int>(mats.size())) return;
        _bottleFillMaterial = r.CopyMaterial(mats[static_cast<size_t>(first)]);
        for (int i : _liquidIndexes)
            if (i >= 0 && i < static_cast<int>(mats.size())) mats[static_cast<size_t>(i)] = _bottleFillMaterial;
    } else {
        _bottleFillMaterial = r.CopyMaterial(mats[0]);
        mats[0] = _bottleFillMaterial;
    }
    // The texture is one texel wide with one row per band step, and point filtering keeps colours
    // from blending between rows. At least one row is kept so the height is never zero.
    const int rows = std::max(_liquidRows, 1);
    _liquidTexture = r.CreateTexture(eng::TextureDesc{.width = 1, .height = rows, .filter = eng::FilterMode::Point,
                                                      .name = gameObject()->name() + "_liquid"});
    r.SetTexture(_bottleFillMaterial, Key_MainTex, _liquidTexture);
    // Seeds the property block from the material, so GetFillHighlightSmoothness returns the
    // authored value before anyone sets another.
    if (!_isBonus()) SetFillHighlightSmoothness(r.GetFloat(_bottleFillMaterial, Key_HighlightSmoothness));
    r.SetGlobalVector(Key_BottleBboxSize, Vector4(_liquidFill->bounds().size(), 0.0f));
}

void BottleItem::CreateFreezeMask() {
    // The component is added at run time, so its renderer, materials and size must be filled in
    // before Prepare uses them.
    auto* paintable = _bottle->gameObject()->AddComponent<PaintableObject>();
    paintable->_renderer = _bottle.get();
    paintable->maskPaintMaterial = _maskPaintMaterial;
    paintable->maskPaintDilationMaterial = _maskPaintDilationMaterial;
    paintable->texSize = _texSize;
    paintable->Prepare(); // the glass shows (and tests read) the mask from the start
    _paintable = paintable;
}

eng::RenderTextureHandle BottleItem::GetFreezeMask() const { return _paintable ? _paintable->dilatedMask() : eng::RenderTextureHandle{}; }
eng::RenderTextureHandle BottleItem::GetFreezeMaskUndilated() const { return _paintable ? _paintable->mask() : eng::RenderTextureHandle{}; }

void BottleItem::OnDestroy() {
    // Looking the renderer up by id instead of keeping a pointer lets teardown stop when that
    // renderer can no longer be found.
    Renderer* r = Renderer::FromId(_rendererId);
    if (!r) return;
    for (eng::MaterialHandle m : {_bottleFreezeMaterial, _bottleFillMaterial, _stencilMaterial, _bonusMat})
        if (m && r->IsValid(m)) r->DestroyMaterial(m);
    if (_liquidTexture) r->DestroyTexture(_liquidTexture);
    // The renderers' own blocks go with them; clear the slots that point at our copies.
    if (_bottle) _bottle->materials.clear();
    // Clears the whole list, so slots that held authored materials are emptied as well.
    if (_liquidFill) _liquidFill->materials.clear();
    if (_stencil) _stencil->materials.clear();
    _bottleFreezeMaterial = _bottleFillMaterial = _stencilMaterial = _bonusMat = {};
    _liquidTexture = {};
}

// ---------------------------------------------------------------- cap

eng::Animator* BottleItem::CapAnimator() const { return _cap ? _cap->GetComponent<eng::Animator>() : nullptr; }

void BottleItem::HideCap() {
    if (_cap) _cap->SetActive(false);
}

void BottleItem::CloseCap() {
    if (_cap) _cap->SetActive(true);
}

void BottleItem::OpenCap() {
    if (eng::Animator* a = CapAnimator()) a->SetTrigger(Key_Open);
}

// ---------------------------------------------------------------- liquid

void BottleItem::SetFillLiquidLevel(float value, Color color) {
    // The level waits in the block for the next Flush, whereas the colour rows are painted at
    // once. Without a liquid texture the level is still stored and only the painting is skipped.
    if (_liquidFill) {
        _liquidValues.SetFloat(Key_LiquidLevel, value);
        _updateLiquid = true;
    }
    Renderer* r = Renderer::FromId(_rendererId);
    if (!r || !_liquidTexture) return;
    PaintBandsFrom(*r, _liquidTexture, BandStartRow(value, GetBandRows()), color);
}

int BottleItem::GetBandRows() const {
    Renderer* r = Renderer::FromId(_rendererId);
    const eng::TextureDesc* d = (r && _liquidTexture) ? r->GetTextureDesc(_liquidTexture) : nullptr;
    // Read from the texture itself, so it is 0 until one exists and GetBandColor then answers
    // white for any row.
    return d ? d->height : 0;
}

Color BottleItem::GetBandColor(int row) const {
    Renderer* r = Renderer::FromId(_rendererId);
    if (!r || !_liquidTexture || row < 0 || row >= GetBandRows()) return Color::White();
    return r->GetPixel(_liquidTexture, 0, row);
}

void BottleItem::SetFillHighlightSmoothness(float value) {
    if (!_liquidFill) return;
    _liquidValues.SetFloat(Key_HighlightSmoothness, value);
    _updateLiquid = true;
}

float BottleItem::GetFillHighlightSmoothness() const {
    if (_isBonus()) return 0.0f;
    return _liquidValues.GetFloat(Key_HighlightSmoothness);
}

void BottleItem::SetPull(float value) {
    if (_isBonus() || !_liquidFill) return;
    _liquidValues.SetFloat(Key_SqueezeFactor, value);
    _updateLiquid = true;
}

// ---------------------------------------------------------------- glass

void BottleItem::SetFreezeLevel(float value) {
    if (_isBonus() || !_bottle) return;
    _bottleValues.SetFloat(Key_FreezeAmount, value);
    // The swap goes one way: lowering the level afterwards does not bring the plain glass shader
    // back.
    if (value > kVisibleFreeze) DecorateGlass();
    _updateBottle = true;
}

void BottleItem::FreezePaint() {
    if (_isBonus() || !_bottle || !_paintable) return;
    _paintable->Paint();
    DecorateGlass();
}

void BottleItem::DecorateGlass() {
    Renderer* r = Renderer::FromId(_rendererId);
    // Only a material still on the plain glass shader is changed, so repeated calls stop here and
    // a glass with some other shader keeps it.
    if (!r || !_bottleFreezeMaterial || r->GetShader(_bottleFreezeMaterial) != r->FindShader(kGlassShader)) return;
    if (eng::ShaderHandle decorated = r->FindShader(kDecoratedGlassShader)) r->SetShader(_bottleFreezeMaterial, decorated);
}

void BottleItem::SetBottleShape(float value) {
    if (_isBonus()) return;
    // Glass and liquid take the same weight on shape 0 so that the filling keeps to the shape of
    // the bottle.
    if (_bottle) _bottle->SetBlendShapeWeight(0, value);
    if (_liquidFill) _liquidFill->SetBlendShapeWeight(0, value);
}

void BottleItem::ForceOffset() { _forceOffset = true; }

// ---------------------------------------------------------------- stencil

void BottleItem::ShowStencil() {
    if (_stencil) _stencil->gameObject()->SetActive(true);
}

void BottleItem::HideStencil() {
    if (_stencil) _stencil->gameObject()->SetActive(false);
}

void BottleItem::SetStencilTexture(eng::TextureHandle texture) {
    if (!_stencil) return;
    // An empty handle hides the stencil through its alpha; the texture set before stays in the
    // block.
    if (!texture) {
        SetStencilAlpha(0.0f);
        return;
    }
    SetStencilAlpha(1.0f);
    _stencilValues.SetTexture(Key_TextureSample1, texture);
    _updateStencil = true;
}

void BottleItem::SetStencilTransition(float v) {
    if (!_stencil) return;
    // The share is clamped before scaling, so 0.25 is sent as 2.5 and anything above 1 as 10.
    _stencilValues.SetFloat(Key_Transition, 10.0f * std::clamp(v, 0.0f, 1.0f));
    _updateStencil = true;
}

void BottleItem::SetStencilAlpha(float v) {
    if (!_stencil) return;
    _stencilValues.SetFloat(Key_Alpha, v);
    _updateStencil = true;
}

void BottleItem::SetBottleStencil(eng::TextureHandle texture) {
    // An empty handle is ignored, so this call cannot remove a stencil already set on the glass.
    if (!texture || !_bottle) return;
    _bottleValues.SetTexture(Key_Stencil, texture);
    DecorateGlass();
    _updateBottle = true;
}

// ---------------------------------------------------------------- shake

void BottleItem::SetShake(bool isShaking) {
    // Turning shaking off halts FixedUpdate but keeps the gathered acceleration, mix factor and
    // warp, and the next shake continues from them.
    _shaking = isShaking;
    if (_liquidFill) {
        _liquidValues.SetVector(Key_LiquidAcceleration, Vector4(0.0f));
        _updateLiquid = true;
    }
}

void BottleItem::FixedUpdate() {
    if (!_shaking) return;
    Renderer* r = Renderer::FromId(_rendererId);
    const Vector3 p = _transform->position();
    // Sideways movement counts double: it is what sloshes the liquid.
    const Vector3 d(2.0f * (p.x - _prev.x), p.y - _prev.y, p.z - _prev.z);
    _cur = _prev = p;
    _acceleration += d;
    // Each step adds the movement and then pulls the sum towards zero by the step's length: from
    // rest, a d.x of 0.1 with a 0.02 s step leaves 0.098.
    _acceleration += (Vector3(0.0f) - _acceleration) * std::clamp(eng::Time::fixedDeltaTime(), 0.0f, 1.0f);
    // The sine swings between -1 and 1 with real time, so the push sent to the shader keeps
    // changing direction.
    const float s = static_cast<float>(std::sin(eng::Time::realtimeSinceStartup()));
    if (r) {
        r->SetGlobalVector(Key_LiquidAcceleration, Vector4(s * _acceleration, 0.0f));
        r->SetGlobalFloat(Key_MixFactor, _mixFactor);
    }
    const float moved = glm::length(d);
    // Steps shorter than 0.1 add nothing; one of 0.5 adds 0.02. The factor only grows, up to 1,
    // and the new value is sent on the next step.
    if (moved >= 0.1f && _mixFactor < 1.0f) _mixFactor = std::min(1.0f, _mixFactor + moved * 0.04f);
    // Absolute values make the warp grow whichever way the bottle moves.
    _liquidWarpAmt.x += std::fabs(_acceleration.x * 0.01f);
    _liquidWarpAmt.y += std::fabs(_acceleration.y * 0.01f);
    if (r) r->SetGlobalVector(Key_LiquidWarp, Vector4(_liquidWarpAmt.x, _liquidWarpAmt.y, 0.0f, 0.0f));
}

// ---------------------------------------------------------------- bonus

void BottleItem::UpdateDriver(float val) {
    if (_driver) _driver->UpdateValue(val);
}

void BottleItem::ReleaseDriver() {
    // Only arms the release, which LateUpdate then advances. _drive is set only when a driver
    // exists, which is why AdvanceDriverRelease uses _driver without a check.
    if (_driver) _drive = true;
}

void BottleItem::BonusSwitch() {
    if (!_isBonus() || !_bonusMat || !_liquidFill) return;
    auto& mats = _liquidFill->materials;
    // Covers the same slots that CreateLiquidMaterial filled, skipping indexes outside the list.
    for (int i : _liquidIndexes)
        if (i >= 0 && i < static_cast<int>(mats.size())) mats[static_cast<size_t>(i)] = _bonusMat;
}

// The release advances the raw driving value and lets the curve shape it; feeding the
// curve's output back in would stall an ease-in-out curve short of the end.
void BottleItem::AdvanceDriverRelease() {
    if (!_isBonus() || !_drive) return;
    // The input rises by 0.5 a second, so a release from 0 takes two seconds and one from 0.6
    // takes 0.8.
    const float v = _driver->GetInput() + eng::Time::deltaTime() * 0.5f;
    _driver->UpdateValue(std::min(v, 1.0f));
    if (v >= 1.0f) _drive = false;
}

// ---------------------------------------------------------------- frame

void BottleItem::Flush(Renderer& r) {
    // Several setter calls in one frame cost a single block update. A new setter must raise its
    // flag, or its value waits until something else does.
    if (_updateBottle && _bottle) {
        _bottle->SetPropertyBlock(_bottleValues);
        _updateBottle = false;
    }
    if (_updateLiquid && _liquidFill) {
        _liquidFill->SetPropertyBlock(_liquidValues);
        _updateLiquid = false;
    }
    if (_updateStencil && _stencil) {
        _stencil->SetPropertyBlock(_stencilValues);
        _updateStencil = false;
    }
    (void)r;
}

void BottleItem::LateUpdate() {
    if (Renderer* r = Renderer::FromId(_rendererId)) Flush(*r);
    // Once ForceOffset has been called the position is written again every frame, since nothing
    // here clears the flag.
    if (_forceOffset) _transform->SetLocalPosition(_finalOffset);
    AdvanceDriverRelease();
}

} // namespace Tessary::HyperCasual::Glacimel
