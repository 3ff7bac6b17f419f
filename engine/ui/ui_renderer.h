// UiRenderer: the interface's one pass per frame, drawn over the 3D scene. Walks the
// canvases bottom first (sorting order, then creation), each tree parent before
// children and siblings in order, into a DrawList, and turns that into one Batch2D
// submitted as the renderer's overlay. Steady frames allocate nothing: the list and
// the batch keep their capacity, and texts keep their line layout.
#pragma once

#include "engine/render/batch2d.h"
#include "engine/ui/draw_list.h"

namespace eng {
class Renderer;
}

namespace eng::ui {

class Canvas;

class UiRenderer {
public:
    // Appends every canvas's primitives for this frame to out (cleared first), then the
    // controller's focus ring and cursor when they show.
    static void BuildDrawList(DrawList& out);
    // Appends a canvas (one that sorts on its own) and its tree to out.
    static void AppendCanvas(const Canvas& canvas, DrawList& out);
    // Turns the list into batch geometry; the caller begins the batch.
    static void FillBatch(const DrawList& list, Batch2D& batch);

    // Builds the frame's interface and hands it to the current renderer as its overlay,
    // once per renderer frame. Call between Renderer::BeginFrame and EndFrame (after the
    // cameras); the interface's Render-phase hook also calls it, and it does nothing when
    // no renderer frame is open or the frame already has the interface.
    static void SubmitFrame();

    // The list and batch of the last SubmitFrame (tools, tests).
    static const DrawList& lastDrawList();
    static const Batch2D& lastBatch();
};

} // namespace eng::ui
