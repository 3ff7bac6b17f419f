// BottleItem: the level's bottle, at the root of every bottle template. The bottle stage
// places one instance; every later stage acts on it through the operations below.
//
// Index
//   BottleItem         cap, liquid bands, shine, squeeze pull, shake reaction, frost and
//                      its painted mask, stencil overlay and final stencil, squeeze shape,
//                      anchors (candy resting places, tube, hands), the inside for physics
//   BlendshapeDriver   blendshape_driver.h: the bonus bottle's morph
//   BottleFill         bottle_fill.h: a timed, banded fill for display bottles
//   LiquidBuffer       liquid_buffer.h: the liquid plane rendered into the global "_liquid"
//
// Contracts
//   - Main thread only. A missing optional part (cap, liquid, overlay, driver, glass)
//     makes the operations that touch it do nothing.
//   - Block values (liquid, glass, overlay) are kept here and reach their renderer once
//     per frame, in LateUpdate, however many setters ran.
//   - The bottle owns what it makes — its material copies, property blocks and colour
//     texture — and frees them when it goes. The frost mask is a PaintableObject it puts
//     on the glass, which owns the mask textures and its command buffer.
//   - Globals written here ("_liquidAcceleration", "_mixFac", "_liquidWarp", "_random",
//     "_bottleBboxSize") are shared by every material: only one bottle shakes at a time.
//   - Freeze painting: the painter sets the brush globals ("_PainterCenter", "_Radius",
//     "_Hardness", "_Strength", "BlendOp") and then calls FreezePaint(); the stamp adds
//     to what is already painted in the glass's texture space, then the mask is dilated.
#pragma once

#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_inside.h"

namespace Tessary::HyperCasual::Glacimel {

class BlendshapeDriver;
class PaintableObject;

class BottleItem : public eng::Behaviour {
public:
    // Shader and animator names, turned into ids once.
    static constexpr int Key_Open = eng::AnimatorHash("Open");
    static inline const int Key_LiquidLevel = eng::PropertyToID("_LiquidLevel");
    static inline const int Key_HighlightSmoothness = eng::PropertyToID("_HighlightSmoothness");
    static inline const int Key_FreezeAmount = eng::PropertyToID("_freezeAmount");
    static inline const int Key_LiquidAcceleration = eng::PropertyToID("_liquidAcceleration");
    static inline const int Key_MixFactor = eng::PropertyToID("_mixFac");
    static inline const int Key_BottleBboxSize = eng::PropertyToID("_bottleBboxSize");
    static inline const int Key_FreezeMask = eng::PropertyToID("_FreezeMask");
    static inline const int Key_SqueezeFactor = eng::PropertyToID("_squeezeFac");
    static inline const int Key_LiquidWarp = eng::PropertyToID("_liquidWarp");
    static inline const int Key_RandomNum = eng::PropertyToID("_random");
    static inline const int Key_Stencil = eng::PropertyToID("_stencil");
    static inline const int Key_Transition = eng::PropertyToID("_transition");
    static inline const int Key_TextureSample1 = eng::PropertyToID("_TextureSample1");
    static inline const int Key_Alpha = eng::PropertyToID("_alpha");
    // The liquid material's colour texture (one colour per row).
    static inline const int Key_MainTex = eng::PropertyToID("_MainTex");
    // The glass shader and its variant with frost and the final stencil: the glass turns
    // to the variant once there is either to draw (the plain one reads no texture).
    static constexpr std::string_view kGlassShader = "glass";
    static constexpr std::string_view kDecoratedGlassShader = "glass_decorated";

    // ---- Authored with the template ------------------------------------------------
    eng::Ref<eng::GameObject> _cap;                 // its animator has the trigger "Open"
    eng::Ref<eng::Transform> _tubePos;              // where the squeezed filling leaves
    eng::Ref<eng::SkinnedMeshRenderer> _bottle;     // the glass
    eng::Ref<eng::SkinnedMeshRenderer> _liquidFill; // the liquid
    std::vector<int> _liquidIndexes;                // bonus: the liquid's material slots
    eng::Ref<eng::Transform> _positions;            // children: candy resting places
    float _radius = 0.2f;
    // Rows of the liquid colour texture; the bottle makes its own texture of this height
    // (one column), so bottles never share painted bands.
    int _liquidRows = 64;
    eng::Ref<eng::SkinnedMeshRenderer> _stencil;    // the stencil preview overlay
    int _texSize = 128;                             // side of the freeze mask textures
    eng::MaterialHandle _maskPaintMaterial;         // shared, reads the brush globals
    eng::MaterialHandle _maskPaintDilationMaterial; // shared
    eng::Ref<BlendshapeDriver> _driver;             // bonus bottles only
    eng::MaterialHandle _bonusMat;                  // bonus: the liquid's switch material
    eng::Vector3 _finalOffset{0.0f};
    eng::Ref<eng::Transform> _leftHand;
    eng::Ref<eng::Transform> _rightHand;
    BottleInside _inside;                           // for the physics inner collider

    // ---- Operations ----------------------------------------------------------------
    eng::Transform* Transform() const { return _transform; }
    bool _isBonus() const { return static_cast<bool>(_driver); }
    eng::Transform* LeftHand() const { return _leftHand.get(); }
    eng::Transform* RightHand() const { return _rightHand.get(); }
    eng::Transform* GetPositionsParent() const { return _positions.get(); }
    eng::Transform* GetTubePos() const { return _tubePos.get(); }
    float GetRadius() const { return _radius; }
    float GetMixFactor() const { return _mixFactor; }
    const BottleInside& GetInside() const { return _inside; }

    void HideCap();
    void CloseCap();
    // Fires "Open" on the cap's animator; nothing without a cap.
    void OpenCap();

    // Sets the liquid level and paints every colour row from round(h × value) (halves to
    // even; a negative value counts as 0) to the top with color, then uploads the rows.
    void SetFillLiquidLevel(float value, eng::Color color);
    void SetFillHighlightSmoothness(float value);
    float GetFillHighlightSmoothness() const; // 0 on a bonus bottle
    void SetFreezeLevel(float value);          // not on bonus bottles
    // Runs the mask command buffer once, now; not on bonus bottles.
    void FreezePaint();
    // Blend shape 0 of the glass and the liquid, weight 0..100; not on bonus bottles.
    void SetBottleShape(float value);
    void SetPull(float value);                 // "_squeezeFac"; not on bonus bottles
    // From now on the local position is pinned to _finalOffset every frame.
    void ForceOffset();
    void ShowStencil();
    void HideStencil();
    // Null texture: the picture is hidden by alpha 0 (the overlay stays active).
    void SetStencilTexture(eng::TextureHandle texture);
    // "_transition" = 0..10 for v in 0..1 (clamped).
    void SetStencilTransition(float v);
    void SetStencilAlpha(float v);
    // The final decoration on the glass; a null texture keeps the current one.
    void SetBottleStencil(eng::TextureHandle texture);
    // Starts or stops the shake reaction (zeroes the liquid's own acceleration).
    void SetShake(bool isShaking);
    void UpdateDriver(float val);
    // The bonus morph then runs to its end by itself, half a unit per second.
    void ReleaseDriver();
    // Bonus bottles: _bonusMat into every listed liquid slot.
    void BonusSwitch();

    // ---- Read-backs (the screen and the tests look at what the bottle shows) ----------
    float GetLiquidLevel() const { return _liquidValues.GetFloat(Key_LiquidLevel); }
    float GetFreezeLevel() const { return _bottleValues.GetFloat(Key_FreezeAmount); }
    float GetPull() const { return _liquidValues.GetFloat(Key_SqueezeFactor); }
    float GetStencilAlpha() const { return _stencilValues.GetFloat(Key_Alpha); }
    float GetStencilTransition() const { return _stencilValues.GetFloat(Key_Transition); }
    eng::TextureHandle GetStencilTexture() const { return _stencilValues.GetTexture(Key_TextureSample1); }
    eng::TextureHandle GetBottleStencil() const { return _bottleValues.GetTexture(Key_Stencil); }
    eng::TextureHandle GetLiquidTexture() const { return _liquidTexture; }
    // Colour of band row `row` (0 at the bottom); white outside the texture.
    eng::Color GetBandColor(int row) const;
    int GetBandRows() const;
    eng::Vector3 GetAcceleration() const { return _acceleration; }
    bool IsShaking() const { return _shaking; }
    // The freeze mask after dilation (what the glass samples); null on bonus bottles.
    eng::RenderTextureHandle GetFreezeMask() const;
    eng::RenderTextureHandle GetFreezeMaskUndilated() const;

protected:
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void CreateLiquidMaterial(eng::Renderer& r);
    void CreateFreezeMask();
    void DecorateGlass();
    void Flush(eng::Renderer& r);
    void AdvanceDriverRelease();
    eng::Animator* CapAnimator() const;

    eng::Transform* _transform = nullptr;
    eng::Vector3 _cur{0.0f}, _prev{0.0f};
    eng::Vector3 _acceleration{0.0f};
    float _mixFactor = 0.0f;
    eng::Vector2 _liquidWarpAmt{0.0f};
    bool _shaking = false;
    bool _drive = false;
    bool _forceOffset = false;

    // Per-renderer values and their dirty flags.
    eng::PropertySet _bottleValues, _liquidValues, _stencilValues;
    bool _updateBottle = false, _updateLiquid = false, _updateStencil = false;

    // Owned resources (null when not made).
    eng::MaterialHandle _bottleFreezeMaterial, _bottleFillMaterial, _stencilMaterial;
    eng::TextureHandle _liquidTexture;
    eng::Ref<PaintableObject> _paintable; // the frost mask, on the glass
    uint64_t _rendererId = 0; // the renderer the resources belong to
};

} // namespace Tessary::HyperCasual::Glacimel
