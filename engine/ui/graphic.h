// Graphic and the image graphics: Image (sprite, rounded panel look, fills) and
// RawImage (a texture with a uv rectangle).
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/batch2d.h"
#include "engine/render/render_types.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

class Canvas;

// Where and how one graphic draws this frame; made by the interface renderer.
struct DrawContext {
    Matrix4 world{1.0f};   // the graphic's local-to-screen transform (without offset)
    Vector2 offset{0.0f};  // visual offset in screen pixels (pressed button faces above)
    Vector2 ownOffset{0.0f}; // the part of offset from a selectable on this very object
    float alpha = 1.0f;    // canvas-group alpha
    int clip = -1;         // DrawList clip index
    int transform = -1;    // DrawList transform index when the graphic is rotated, else -1
    Vector2 scale{1.0f};   // screen pixels per local unit along x and y
};

// Base of everything drawn on a canvas. One graphic per object. The colour is
// multiplied by a tint that selectables cross-fade (pressed, disabled) and by the alpha
// of the canvas groups above.
class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Whether pointer raycasts can hit it (hits go to its object, bubbling from there).
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return RectTransform::Of(transform()); }
    // The nearest enabled canvas at or above this object; nullptr when none.
    Canvas* canvas() const;

    // Fades the tint to target over duration seconds of unscaled time (0: at once).
    void CrossFadeColor(Color target, float duration);
    // The tint now.
    Color tint() const;
    // Fades towards showing `replacement` in place of colour × tint (weight 1) or back to
    // it (weight 0): disabled controls show one flat colour whatever their own.
    void CrossFadeReplacement(Color replacement, float weight, float duration);
    // Colour × tint (blended towards the replacement), with alpha × groupAlpha.
    Color FinalColor(float groupAlpha) const;

    // Finer hit test than the rectangle (the rectangle has already matched).
    virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) const { return true; }
    // Appends this graphic's primitives for the frame.
    virtual void Populate(DrawList& out, const DrawContext& ctx) const = 0;
    // The size this graphic would like, in local units (layout and size fitters).
    virtual Vector2 preferredSize() const;

protected:
    void OnAttached() override;
    // Maps a local rectangle to the command's space: screen pixels (offset applied) for
    // unrotated graphics, else the local rectangle itself (the transform carries it).
    static Rect ToDrawSpace(const Rect& local, const DrawContext& ctx);
    // A command of this graphic with space, clip and source filled in.
    DrawCommand& Emit(DrawList& out, DrawKind kind, const DrawContext& ctx) const;

private:
    float ReplacementWeight() const;

    Color tintFrom_ = Color::White();
    Color tintTo_ = Color::White();
    float tintStart_ = 0.0f;
    float tintDuration_ = 0.0f;
    Color replacement_ = Color::Clear();
    float replFrom_ = 0.0f, replTo_ = 0.0f, replStart_ = 0.0f, replDuration_ = 0.0f;
};

// A picture from a texture: the texture and the part of it used.
struct Sprite {
    TextureHandle texture;           // null: a plain colour
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f}; // 0..1 of the texture, y up
    Vector2 size{0.0f};              // pixels of that part (aspect and native size); 0: unknown
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin values by method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// A rectangle filled with a colour or a sprite. Simple and Sliced draw alike here: the
// rectangle rounded by cornerRadius, with outline and drop shadow when set (the panel
// look); Sliced is the name authored panels use. Filled shows fillAmount of it.
// Sizes (radius, outline, shadow, lip) are in local units (reference pixels).
class Image : public Graphic {
public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;        // OriginHorizontal / OriginVertical / Origin360 by method
    bool fillClockwise = true; // Radial360
    bool preserveAspect = false;

    float cornerRadius = 0.0f;
    float outlineWidth = 0.0f; // inside the edge
    Color outlineColor = Color::Clear();
    ShadowStyle shadow;        // colour alpha 0: none
    // A darker band of this height drawn below the face that stays put while a pressed
    // button's face moves down (buttons with a lip).
    float lipHeight = 0.0f;
    Color lipColor = Color::Clear(); // alpha 0: the face colour darkened

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }
    // Sizes the rectangle to the sprite's pixel size (when known).
    void SetNativeSize();

    void Populate(DrawList& out, const DrawContext& ctx) const override;
    Vector2 preferredSize() const override;

private:
    Rect DrawnRect() const; // the rectangle after preserveAspect
    void EmitRadial(DrawList& out, const DrawContext& ctx, const Rect& r, Color c) const;
    float fillAmount_ = 1.0f;
};

// A texture drawn as is, with a uv rectangle (pictures, render-texture views).
class RawImage : public Graphic {
public:
    TextureHandle texture;                // null: a plain colour
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Populate(DrawList& out, const DrawContext& ctx) const override;
};

} // namespace eng::ui
