// The interface toolkit: canvases over the 3D scene, rect transforms, graphics, text,
// controls, pointer events, scrolling and layout. Game code includes this header.
//
// Index
//   screen.h         Screen                      window size in pixels (set by the platform)
//   rect_transform.h RectTransform, Axis, Edge   anchored rectangles in a hierarchy
//   canvas.h         Canvas, CanvasScaler, CanvasGroup, RectMask2D, GroupAlpha...
//   graphic.h        Graphic, Image, RawImage, Sprite, DrawContext
//   text.h           Text, TextAnchor, wrap modes, DefaultFont
//   selectable.h     Selectable, ColorBlock, Button, Toggle
//   event_system.h   EventSystem, PointerEventData, handler interfaces (IPointer...Handler,
//                    I...DragHandler, IDropHandler), EventTrigger, RaycastScreen
//   focus_navigator.h FocusNavigator             the controller's focus ring over the buttons
//   scroll_rect.h    ScrollRect
//   layout.h         HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup,
//                    ContentSizeFitter, LayoutElement, RectOffset
//   draw_list.h      DrawList, DrawCommand       the frame's 2D primitives (no GPU needed)
//   ui_renderer.h    UiRenderer                  canvases → draw list → Batch2D overlay
//
// Frame: after input the canvases update (screen size, scaler, layout) and the current
// EventSystem dispatches pointer events; Update/LateUpdate run (ScrollRect moves in
// LateUpdate); before rendering the canvases update again; in the render phase the
// interface is submitted as the renderer's overlay. Everything is main-thread only.
//
// Building: make objects with GameObject::Create<RectTransform>(name, parent), put a
// Canvas (and a CanvasScaler) on the root and add one EventSystem to the world.
// Coordinates: screen pixels with y up; sizes on components are local units, which
// under a scaled canvas are reference pixels (1080×1920).
#pragma once

#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
