// Rect transforms, the canvas scaler, hit-testing through anchors and pivots, layout.
#include <cmath>
#include <vector>

#include "ui_fixture.h"

// Inside the fixture's namespace, Image names the interface image, not eng::Image.
namespace uitest {

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

} // namespace

TEST_F(UiTest, ScalerMatchesReferenceResolutionAtSeveralWindowSizes) {
    struct Case {
        int w, h;
        float match;
        float expected;
    };
    // The factor blends width / 1080 and height / 1920 by match. For 1280 × 800, match 1 takes the
    // height alone, 800 / 1920 = 0.417, where the width would give 1.185. In the last row a plain
    // average of 2 and 0.5 would give 1.25, so that row tells a linear blend from a logarithmic
    // one.
    const Case cases[] = {
        {540, 960, 0.5f, 0.5f},
        {1080, 1920, 0.5f, 1.0f},
        {720, 1280, 0.0f, 720.0f / 1080.0f},
        {1280, 800, 1.0f, 800.0f / 1920.0f},
        // Halfway in log space between ×2 (width) and ×0.5 (height) is ×1.
        {2160, 960, 0.5f, 1.0f},
    };
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        // Runs the scaler now, without a frame, so that the factor and the root rectangle read
        // below belong to this case and not to the one before.
        Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f) << c.w << "x" << c.h;
        // The root covers the screen whatever the factor.
        ExpectRect(canvas->rectTransform()->worldRect(), 0.0f, 0.0f, static_cast<float>(c.w), static_cast<float>(c.h),
                   "root");
    }
}

TEST_F(UiTest, ChildrenFollowWhenTheParentRectChanges) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false); // factor 1: canvas units are pixels
    RectTransform* panel = Centered("Panel", canvas->transform(), {0.0f, 0.0f}, {400.0f, 200.0f});
    // Stretched with 10 px insets, and one pinned to the top-right corner.
    RectTransform* fill = MakeRect("Fill", panel, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-20.0f, -20.0f});
    RectTransform* corner = MakeRect("Corner", panel, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {50.0f, 50.0f});
    ExpectRect(fill->worldRect(), 80.0f, 390.0f, 380.0f, 180.0f, "fill");
    // The panel now spans x -30 to 570 and y 330 to 630. Fill keeps its 10 px insets, and corner
    // keeps its size with its top-right at (570, 630): 570 - 50 = 520 and 630 - 50 = 580. No
    // canvas update is forced, so the children must be right as soon as they are read.
    panel->SetSizeDelta({600.0f, 300.0f});
    ExpectRect(fill->worldRect(), -20.0f, 340.0f, 580.0f, 280.0f, "fill after resize");
    ExpectRect(corner->worldRect(), 520.0f, 580.0f, 50.0f, 50.0f, "corner after resize");
    // Offsets describe the same edges.
    EXPECT_EQ(fill->offsetMin(), Vector2(10.0f, 10.0f));
    EXPECT_EQ(fill->offsetMax(), Vector2(-10.0f, -10.0f));
    // Moves the left edge alone: -30 + 30 = 0, and the width drops from 580 to 560 because the
    // right edge stays at 560.
    fill->SetOffsetMin({30.0f, 10.0f});
    ExpectRect(fill->worldRect(), 0.0f, 340.0f, 560.0f, 280.0f, "fill after offsetMin");
    // Setting the local position directly moves the anchored position.
    corner->SetLocalPosition({250.0f, 100.0f, 0.0f});
    // Local positions count from the panel's centre pivot, where the top-right anchor is at (300,
    // 150): 250 - 300 = -50 and 100 - 150 = -50.
    EXPECT_NEAR(corner->anchoredPosition().x, -50.0f, 1e-4f);
    EXPECT_NEAR(corner->anchoredPosition().y, -50.0f, 1e-4f);
}

TEST_F(UiTest, ReparentingKeepsAnchoredValuesOrWorldPosition) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    RectTransform* a = MakeRect("A", canvas->transform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {200.0f, 200.0f});
    RectTransform* b = MakeRect("B", canvas->transform(), {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {100.0f, 100.0f});
    RectTransform* child = Centered("Child", a, {0.0f, 0.0f}, {20.0f, 20.0f});
    ExpectRect(child->worldRect(), 90.0f, 90.0f, 20.0f, 20.0f, "in A");
    // B spans x 440 to 540 and y 860 to 960, so its centre is (490, 910) and the child, 20 wide,
    // starts at (480, 900).
    child->SetParent(b, false); // local values stay: centred in B
    ExpectRect(child->worldRect(), 480.0f, 900.0f, 20.0f, 20.0f, "in B, local kept");
    // The anchor is A's centre (100, 100) again, so holding the child's world centre at (490, 910)
    // takes an anchored position of (390, 810).
    child->SetParent(a, true); // world stays: anchoredPosition recomputed
    ExpectRect(child->worldRect(), 480.0f, 900.0f, 20.0f, 20.0f, "back in A, world kept");
    EXPECT_NEAR(child->anchoredPosition().x, 390.0f, 1e-3f);
    EXPECT_NEAR(child->anchoredPosition().y, 810.0f, 1e-3f);
}

// Hit-testing: each case builds one rect on a canvas scaled 0.5 (1080×1920 reference
// on 540×960) and probes screen points. Screen = canvas local × 0.5 + (270, 480).
TEST_F(UiTest, HitTestingFollowsAnchorsPivotsRotationAndScale) {
    struct Probe {
        Vector2 p;
        bool hit;
    };
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        float rotation = 0.0f; // degrees about z
        float scale = 1.0f;
        bool nested = false;   // inside a 400×400 parent with pivot (0, 0) at the centre
        std::vector<Probe> probes;
    };
    // Probes sit close to either side of an edge. Centre: 200 × 100 units are 100 × 50 pixels, x
    // 220 to 320, so 319 hits and 321 misses. Rotated 90: the rect becomes 50 wide and 200 tall, y
    // 380 to 580, so (270, 575) hits, which it would miss unrotated. Nested: the parent's
    // bottom-left is the screen centre, so its bottom centre is x = 370, and the rect spans x 345
    // to 395 and y 485 to 510.
    const std::vector<Case> cases = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 100.0f}, 0.0f, 1.0f, false,
         {{{270.0f, 480.0f}, true}, {{319.0f, 504.0f}, true}, {{321.0f, 480.0f}, false}, {{270.0f, 506.0f}, false}}},
        {"top-left", {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -40.0f}, {200.0f, 100.0f}, 0.0f, 1.0f, false,
         {{{21.0f, 939.0f}, true}, {{19.0f, 900.0f}, false}, {{121.0f, 900.0f}, false}, {{100.0f, 889.0f}, false}}},
        {"bottom strip", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 150.0f}, 0.0f, 1.0f, false,
         {{{5.0f, 5.0f}, true}, {{535.0f, 74.0f}, true}, {{270.0f, 76.0f}, false}}},
        {"top-right", {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -20.0f}, {180.0f, 180.0f}, 0.0f, 1.0f, false,
         {{{445.0f, 865.0f}, true}, {{529.0f, 949.0f}, true}, {{531.0f, 900.0f}, false}, {{445.0f, 951.0f}, false}}},
        {"pivot bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 100.0f}, 0.0f, 1.0f,
         false, {{{271.0f, 481.0f}, true}, {{269.0f, 500.0f}, false}, {{300.0f, 479.0f}, false}}},
        {"rotated 90", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 100.0f}, 90.0f, 1.0f, false,
         {{{270.0f, 575.0f}, true}, {{290.0f, 480.0f}, true}, {{300.0f, 480.0f}, false}, {{270.0f, 585.0f}, false}}},
        {"scaled 2", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f}, 0.0f, 2.0f, false,
         {{{315.0f, 525.0f}, true}, {{325.0f, 480.0f}, false}}},
        {"nested bottom-centre", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 10.0f}, {100.0f, 50.0f}, 0.0f, 1.0f,
         true, {{{346.0f, 486.0f}, true}, {{394.0f, 509.0f}, true}, {{344.0f, 500.0f}, false}, {{370.0f, 484.0f}, false}}},
    };
    Canvas* canvas = MakeCanvas();
    for (const Case& c : cases) {
        Transform* parent = canvas->transform();
        GameObject* holder = nullptr;
        if (c.nested) {
            RectTransform* p = MakeRect("Parent", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f},
                                        {400.0f, 400.0f});
            holder = p->gameObject();
            parent = p;
        }
        RectTransform* rt = MakeRect(c.name, parent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        rt->SetLocalEulerAngles({0.0f, 0.0f, c.rotation});
        rt->SetLocalScale({c.scale, c.scale, 1.0f});
        rt->gameObject()->AddComponent<Image>();
        for (const Probe& pr : c.probes)
            EXPECT_EQ(HitAt(pr.p) == rt->gameObject(), pr.hit) << c.name << " at " << pr.p.x << "," << pr.p.y;
        // The cases share one canvas and no frame runs between them, so the rect must be gone at
        // once, or it could still lie under the next case's probes. Destroying the nested parent
        // takes its child along.
        Object::DestroyImmediate(holder ? holder : rt->gameObject());
    }
}

TEST_F(UiTest, GridLayoutPlacesCellsRowByRowWithPaddingSpacingAndAlignment) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    RectTransform* grid = MakeRect("Grid", canvas->transform(), {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f},
                                   {400.0f, 300.0f});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100.0f, 50.0f};
    g->spacing = {10.0f, 20.0f};
    g->padding = {5.0f, 0.0f, 7.0f, 0.0f};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Centered("Cell", grid, {0.0f, 0.0f}, {10.0f, 10.0f}));
    Canvas::ForceUpdateCanvases();
    // The grid's top-left corner is the screen's (0, 960); y grows downwards from it.
    auto expectCell = [&](int i, float x, float yFromTop) {
        const Rect r = cells[static_cast<size_t>(i)]->worldRect();
        EXPECT_NEAR(r.x, x, 0.01f) << "cell " << i;
        EXPECT_NEAR(r.yMax(), 960.0f - yFromTop, 0.01f) << "cell " << i;
        EXPECT_NEAR(r.width, 100.0f, 0.01f);
        EXPECT_NEAR(r.height, 50.0f, 0.01f);
    };
    // A column step is 100 + 10 and a row step 50 + 20: cell 2 is at 5 + 2 × 110 = 225, and cell 3
    // opens the second row at 7 + 70 = 77.
    expectCell(0, 5.0f, 7.0f);
    expectCell(2, 225.0f, 7.0f);
    expectCell(3, 5.0f, 77.0f);
    expectCell(4, 115.0f, 77.0f);
    EXPECT_NEAR(g->PreferredSize(Axis::Vertical), 7.0f + 50.0f * 2 + 20.0f, 1e-4f);

    // Centred alignment moves the block into the middle of the free room; an inactive
    // child leaves the layout; the lower-right start corner mirrors both axes.
    g->childAlignment = TextAnchor::MiddleCenter;
    g->padding = {};
    // Four cells in three columns still need two rows, so the block stays 120 high and cell 3 sits
    // at 90 + 70 = 160.
    cells[4]->gameObject()->SetActive(false);
    Canvas::ForceUpdateCanvases();
    // 3 × 100 + 2 × 10 = 320 wide in 400: 40 each side; 2 rows = 120 in 300: 90 above.
    expectCell(0, 40.0f, 90.0f);
    expectCell(3, 40.0f, 160.0f);
    g->startCorner = GridLayoutGroup::Corner::LowerRight;
    Canvas::ForceUpdateCanvases();
    // Cell 0 takes the last column of the bottom row: 40 + 2 × 110 = 260 across and 90 + 70 = 160
    // down.
    expectCell(0, 260.0f, 160.0f);
}

TEST_F(UiTest, ContentSizeFitterGrowsAHorizontalRowToItsChildren) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    // Anchor and pivot are at the middle of the left edge, so the row grows to the right and
    // evenly up and down: its left edge stays at 0 and its centre line at 480.
    RectTransform* row = MakeRect("Row", canvas->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f},
                                  {10.0f, 10.0f});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 24.0f;
    h->padding = {12.0f, 12.0f, 0.0f, 0.0f};
    h->childAlignment = TextAnchor::MiddleLeft;
    auto* fit = row->gameObject()->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* a = Centered("A", row, {0.0f, 0.0f}, {96.0f, 96.0f});
    RectTransform* b = Centered("B", row, {0.0f, 0.0f}, {50.0f, 40.0f});
    RectTransform* c = Centered("C", row, {0.0f, 0.0f}, {96.0f, 96.0f});
    // Counted in, C would add another 24 + 96 = 120 to the width; ignored, it leaves 194 from A,
    // B, one gap and the padding.
    c->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(row->size().x, 12.0f + 96.0f + 24.0f + 50.0f + 12.0f, 1e-3f);
    EXPECT_NEAR(row->size().y, 96.0f, 1e-3f);
    EXPECT_NEAR(a->worldRect().x, 12.0f, 1e-3f);
    EXPECT_NEAR(b->worldRect().x, 12.0f + 96.0f + 24.0f, 1e-3f);
    // Middle alignment centres the shorter child on the row's centre line (y = 480).
    EXPECT_NEAR(b->worldRect().center().y, 480.0f, 1e-3f);
}

TEST_F(UiTest, FitInParentShrinksATallPanelToItsMarginsAndNeverGrowsOne) {
    Screen::SetSize(1000, 600);
    Canvas* canvas = MakeCanvas("Canvas", 0, false); // canvas units are pixels
    RectTransform* tall = Centered("Tall", canvas->transform(), {0.0f, -50.0f}, {400.0f, 800.0f});
    auto* fit = tall->gameObject()->AddComponent<FitInParent>();
    fit->margin = {.left = 20.0f, .right = 20.0f, .top = 20.0f, .bottom = 100.0f};
    Canvas::ForceUpdateCanvases();
    // The tightest side sets the scale. The bottom gives 150 / 400 = 0.375, the top (600 - 20 -
    // 250) / 400 = 0.825 and the sides 480 / 200 = 2.4, so the bottom margin decides.
    fit->Apply();
    // The pivot sits 250 px up; 150 px to the bottom margin for a 400 px half-height.
    EXPECT_NEAR(fit->FitScale(), 0.375f, 1e-4f);
    ExpectRect(tall->worldRect(), 425.0f, 100.0f, 150.0f, 300.0f, "tall, fitted");
    // A pop-in multiplies in; the size stays as authored, so its contents keep their layout.
    fit->animationScale = 0.5f;
    // 0.375 × 0.5 = 0.1875: the animation multiplies the fit in the local scale, and rect() is
    // measured before that scale, so it still reports 800.
    fit->Apply();
    EXPECT_NEAR(tall->transform()->localScale().x, 0.1875f, 1e-4f);
    EXPECT_EQ(tall->rect().height, 800.0f);

    RectTransform* small = Centered("Small", canvas->transform(), {0.0f, 0.0f}, {200.0f, 100.0f});
    auto* keep = small->gameObject()->AddComponent<FitInParent>();
    // The canvas has room for several times this size, but the fit is capped at 1. The scale must
    // come out as exactly 1, so the checks use no tolerance.
    keep->Apply();
    EXPECT_EQ(keep->FitScale(), 1.0f);
    EXPECT_EQ(small->transform()->localScale().x, 1.0f);
}

} // namespace uitest
