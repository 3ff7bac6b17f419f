// Canvas, CanvasScaler, CanvasGroup and RectMask2D: where interface trees start, how
// they scale with the window, and the group switches that act on whole subtrees.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

enum class RenderMode { ScreenSpaceOverlay };

// The root of an interface tree drawn over the 3D scene. A root canvas's rectangle
// covers the screen; its scale is the CanvasScaler's factor (1 without one). A nested
// canvas with overrideSorting draws in its own slot of the sorting order.
class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;         // higher draws later (on top) and is hit first
    bool overrideSorting = false; // nested canvases only

    RectTransform* rectTransform() const { return RectTransform::Of(transform()); }
    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The outermost enabled canvas at or above this one.
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit (the root's scale).
    float scaleFactor() const;
    // Draws on its own: a root canvas, or a nested one with overrideSorting.
    bool sortsOnItsOwn() const { return isRootCanvas() || overrideSorting; }

    // Brings every canvas up to date now: root rectangles follow the screen and the
    // scalers, layout groups and size fitters lay out. Runs every frame after input and
    // before rendering; call it after building a layout that must be measured at once.
    static void ForceUpdateCanvases();
    // Canvases that draw on their own, active and enabled, bottom first (sorting order,
    // then creation order). Fills out, keeping its capacity.
    static void GetSortedCanvases(std::vector<Canvas*>& out);

protected:
    void OnAttached() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class CanvasScaler;
    void UpdateRootRect();
    uint64_t sequence_ = 0; // creation order, the sorting tie-break
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Scales a root canvas so a layout made at referenceResolution fits the window.
class CanvasScaler : public Behaviour {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height; blended in log space between them.
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f; // ConstantPixelSize only

    // The factor for a screen of this size in pixels.
    float ComputeScaleFactor(Vector2 screenSize) const;

protected:
    void OnAttached() override;
};

// Alpha, interactivity and raycast blocking for a whole subtree. Nested groups multiply
// their alpha and AND their switches, unless ignoreParentGroups cuts the chain.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Alpha with every enabled group above it applied.
    float effectiveAlpha() const;

protected:
    void OnAttached() override;
};

// Clips the drawing and the hit-testing of its descendants to its rectangle (screen
// axis-aligned).
class RectMask2D : public Behaviour {
protected:
    void OnAttached() override;
};

// Queries over a node's groups (walking up the transforms).
// Alpha from the enabled groups at or above t.
float GroupAlpha(const Transform* t);
// False when an enabled group at or above t says not interactable.
bool GroupsAllowInteraction(const Transform* t);
// False when an enabled group at or above t says it does not block raycasts.
bool GroupsBlockRaycasts(const Transform* t);

} // namespace eng::ui
