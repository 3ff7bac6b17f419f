// The draw list: what panels, texts, fills, pressed and disabled controls, groups and
// masks emit, and the batch it becomes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/render/render.h"
#include "ui_fixture.h"

// Inside the fixture's namespace, Image names the interface image, not eng::Image.
namespace uitest {

namespace {

// Keeps the list's order, which is the drawing order. The pointers lead into the list's own
// storage, so they are stale once the list is built again; copy what must outlive a rebuild.
std::vector<const DrawCommand*> From(const DrawList& list, const Graphic* g) {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list.commands)
        if (c.source == g) out.push_back(&c);
    return out;
}

// Allows 0.01 pixel of rounding on each side, and touching edges count as inside.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f && inner.xMax() <= outer.xMax() + 0.01f &&
           inner.yMax() <= outer.yMax() + 0.01f;
}

// Half the cross product of two edges, with the sign dropped so that winding does not matter. Only
// the first three corners are read, so it suits quads that stand for a single triangle. Corners
// (270,480), (270,580) and (370,580) give 10000 / 2 = 5000.
float TriangleArea(const DrawCommand& q) {
    const Vector2 a = q.corners[0], b = q.corners[1], c = q.corners[2];
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

} // namespace

TEST_F(UiTest, PanelWithTextEmitsGlyphQuadsInsideThePanel) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Centered("Panel", canvas->transform(), {0.0f, 0.0f}, {800.0f, 400.0f});
    auto* image = panel->gameObject()->AddComponent<Image>();
    image->color = Color::FromHex("#FFFFFF", 0.94f);
    image->cornerRadius = 56.0f;
    image->shadow.color = Color::FromHex("#3A2C4A", 0.18f);
    // Anchors from 0 to 1 tie the label to the panel's size, and the size of -80 takes 40
    // reference pixels off each side, leaving 720×320.
    RectTransform* label = MakeRect("Label", panel, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                    {-80.0f, -80.0f});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText("HELLO WORLD");
    text->fontSize = 72.0f;
    text->alignment = TextAnchor::MiddleCenter;

    DrawList list;
    UiRenderer::BuildDrawList(list);
    const Rect screenPanel = panel->worldRect(); // 400×200 pixels in the middle
    auto panelCmds = From(list, image);
    ASSERT_EQ(panelCmds.size(), 1u);
    EXPECT_EQ(panelCmds[0]->kind, DrawKind::Rect);
    EXPECT_FLOAT_EQ(panelCmds[0]->style.radius, 28.0f) << "56 reference px at factor 0.5";
    // Only the shadow's colour was set above, so this is the default offset after scaling: -24
    // reference pixels at factor 0.5.
    EXPECT_FLOAT_EQ(panelCmds[0]->style.shadow.offset.y, -12.0f);
    auto textCmds = From(list, text);
    ASSERT_EQ(textCmds.size(), 1u);
    EXPECT_EQ(textCmds[0]->text, "HELLO WORLD");
    EXPECT_FLOAT_EQ(textCmds[0]->fontSize, 36.0f);
    EXPECT_TRUE(Inside(textCmds[0]->rect, screenPanel));
    EXPECT_NEAR(textCmds[0]->rect.center().x, screenPanel.center().x, 1.0f) << "centred";
    // Both pointers lead into the same command vector, so comparing addresses compares drawing
    // order.
    EXPECT_LT(panelCmds[0], textCmds[0]) << "the panel is drawn under its text";

    Batch2D batch;
    batch.Begin(Screen::size());
    UiRenderer::FillBatch(list, batch);
    int glyphs = 0;
    const auto& v = batch.vertices();
    // The batch stores four vertices per quad, for the panel as well as the letters. The first
    // vertex's extra.x tells the mode, and quads that are not glyphs are skipped.
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        if (static_cast<int>(v[i].extra.x) != static_cast<int>(Batch2D::Mode::Glyph)) continue;
        ++glyphs;
        for (size_t k = i; k < i + 4; ++k) {
            // Tested on the vertices that will be drawn, not on the command's rectangle, so a
            // fault in placing single glyphs shows up too.
            EXPECT_GT(v[k].position.x, screenPanel.x);
            EXPECT_LT(v[k].position.x, screenPanel.xMax());
            EXPECT_GT(v[k].position.y, screenPanel.y);
            EXPECT_LT(v[k].position.y, screenPanel.yMax());
        }
    }
    EXPECT_EQ(glyphs, 10) << "one quad per letter, none for the space";
}

TEST_F(UiTest, NestedGroupAlphaMultipliesUnlessAGroupIgnoresItsParents) {
    Canvas* canvas = MakeCanvas();
    RectTransform* outer = Centered("Outer", canvas->transform(), {0.0f, 0.0f}, {400.0f, 400.0f});
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = Centered("Inner", outer, {0.0f, 0.0f}, {200.0f, 200.0f});
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    auto* image = inner->gameObject()->AddComponent<Image>();
    image->color = Color(1.0f, 0.0f, 0.0f, 0.8f);
    RectTransform* leaf = Centered("Leaf", inner, {0.0f, 0.0f}, {50.0f, 50.0f});
    auto* leafImage = leaf->gameObject()->AddComponent<Image>();

    DrawList list;
    UiRenderer::BuildDrawList(list);
    // The image's own 0.8 times both groups: 0.8 × 0.5 × 0.5 = 0.2. The leaf below keeps the
    // default opaque colour, so it shows the group product alone, 0.25.
    EXPECT_NEAR(From(list, image)[0]->color.a, 0.2f, 1e-6f);
    EXPECT_NEAR(From(list, leafImage)[0]->color.a, 0.25f, 1e-6f);
    EXPECT_NEAR(innerGroup->effectiveAlpha(), 0.25f, 1e-6f);

    // The inner group now starts afresh from its own alpha and the outer 0.5 drops out: 0.8 × 0.5
    // = 0.4.
    innerGroup->ignoreParentGroups = true;
    UiRenderer::BuildDrawList(list);
    EXPECT_NEAR(From(list, image)[0]->color.a, 0.4f, 1e-6f);
    // An invisible group still lays out but draws nothing.
    innerGroup->alpha = 0.0f;
    UiRenderer::BuildDrawList(list);
    EXPECT_TRUE(From(list, image).empty());
}

TEST_F(UiTest, PressedButtonFaceSinksAndDarkensWhileItsLipStays) {
    // The press below reaches the button through the event system, so one must exist before any
    // frame runs.
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton("Play", canvas->transform(), {0.0f, 0.0f}, {640.0f, 180.0f}, nullptr);
    auto* face = button->GetComponent<Image>();
    face->color = Color::FromHex("#FF5C93");
    face->cornerRadius = 44.0f;
    face->lipHeight = 10.0f;
    RectTransform* label = MakeRect("Label", button->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f},
                                    {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText("PLAY");
    text->alignment = TextAnchor::MiddleCenter;

    DrawList list;
    UiRenderer::BuildDrawList(list);
    auto rest = From(list, face);
    ASSERT_EQ(rest.size(), 2u); // lip, then face
    // Copies, not references: the next build replaces the commands that rest points to.
    const Rect restLip = rest[0]->rect, restFace = rest[1]->rect;
    const Color restColor = rest[1]->color;
    const float restBaseline = From(list, text)[0]->baseline.y;
    EXPECT_NEAR(restLip.y, restFace.y - 5.0f, 1e-3f) << "10 px lip at factor 0.5";

    // The middle of the 540×960 screen, where the button is centred.
    input.Down({270.0f, 480.0f});
    Engine::RunFrames(6); // 100 ms: past the 80 ms fade
    UiRenderer::BuildDrawList(list);
    auto pressed = From(list, face);
    EXPECT_NEAR(pressed[1]->rect.y, restFace.y - 4.0f, 1e-3f) << "8 reference px down";
    EXPECT_NEAR(pressed[0]->rect.y, restLip.y, 1e-3f) << "the lip stays";
    // The face must lose more than a tenth of its red, so a tint too faint to notice fails.
    EXPECT_LT(pressed[1]->color.r, restColor.r * 0.9f);
    EXPECT_NEAR(From(list, text)[0]->baseline.y, restBaseline - 4.0f, 1e-3f) << "the label rides on the face";
    EXPECT_EQ(button->currentState(), SelectionState::Pressed);

    // Halfway through the fade back the face is between the two.
    input.Up({270.0f, 480.0f});
    Engine::RunFrames(3); // release lands in the first of these; 2 frames = 33 ms of 80
    UiRenderer::BuildDrawList(list);
    const float y = From(list, face)[1]->rect.y;
    EXPECT_GT(y, restFace.y - 4.0f);
    EXPECT_LT(y, restFace.y);
    // With the frames already run, this takes the fade back well past its 80 ms.
    Engine::RunFrames(5);
    UiRenderer::BuildDrawList(list);
    EXPECT_NEAR(From(list, face)[1]->rect.y, restFace.y, 1e-3f);
    // Compared exactly, not nearly: a finished fade must land on the resting colour itself,
    // without leaving a rounding remainder.
    EXPECT_EQ(From(list, face)[1]->color, restColor);
}

TEST_F(UiTest, DisabledControlShowsTheDisabledColour) {
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton("Claim", canvas->transform(), {0.0f, 0.0f}, {640.0f, 180.0f}, nullptr);
    auto* face = button->GetComponent<Image>();
    face->color = Color::FromHex("#28C4D8");
    button->SetInteractable(false);
    // Disabling fades like pressing does, so the test waits 100 ms before it reads the colour.
    Engine::RunFrames(6);
    DrawList list;
    UiRenderer::BuildDrawList(list);
    const Color c = From(list, face)[0]->color;
    // The expected colour holds nothing of the face's own #28C4D8: the disabled colour replaces
    // it, alpha included, instead of tinting it.
    const Color want = Color::FromHex("#B8B3C4", 0.6f);
    EXPECT_NEAR(c.r, want.r, 1e-4f);
    EXPECT_NEAR(c.g, want.g, 1e-4f);
    EXPECT_NEAR(c.b, want.b, 1e-4f);
    EXPECT_NEAR(c.a, want.a, 1e-4f);
    EXPECT_EQ(button->currentState(), SelectionState::Disabled);
}

TEST_F(UiTest, FilledImagesShowTheirFillAmount) {
    // With the last argument false the canvas does not scale, so one unit is one pixel and the
    // sizes below can be read directly as screen coordinates.
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    RectTransform* rt = Centered("Fill", canvas->transform(), {0.0f, 0.0f}, {200.0f, 200.0f}); // x 170..370, y 380..580
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Radial360;
    image->fillOrigin = static_cast<int>(Origin360::Top);
    DrawList list;
    // The fill sweeps an angle: each eighth of a turn covers an eighth of a square, and
    // in between the edge follows the tangent (0.1 of a turn from the top: 36°).
    const std::pair<float, float> fills[] = {{0.125f, 5000.0f}, {0.25f, 10000.0f}, {0.375f, 15000.0f},
                                             {0.875f, 35000.0f}, {0.1f, 5000.0f * std::tan(36.0f * kDeg2Rad)}};
    // The whole square is 40000 pixels, so 0.375 covers 15000. At 0.1 the edge meets the top side
    // 100 × tan 36° ≈ 72.7 from its middle, giving about 3633; filling in proportion to area would
    // give 4000.
    for (auto [amount, expected] : fills) {
        image->SetFillAmount(amount);
        UiRenderer::BuildDrawList(list);
        float area = 0.0f;
        for (const DrawCommand* c : From(list, image)) {
            // A radial fill is emitted as free quads. TriangleArea relies on their corners, not on
            // the command's rectangle.
            ASSERT_EQ(c->kind, DrawKind::Quad);
            area += TriangleArea(*c);
        }
        EXPECT_NEAR(area, expected, 1.0f) << amount;
    }
    // Clockwise from the top: a quarter is the top-right quadrant.
    image->SetFillAmount(0.25f);
    UiRenderer::BuildDrawList(list);
    for (const DrawCommand* c : From(list, image))
        for (const Vector2& p : c->corners) {
            // The square's centre is (270, 480) and y grows upwards, so the top-right quadrant has
            // no corner below either value.
            EXPECT_GE(p.x, 270.0f - 1e-3f);
            EXPECT_GE(p.y, 480.0f - 1e-3f);
        }

    image->fillMethod = FillMethod::Horizontal;
    image->fillOrigin = static_cast<int>(OriginHorizontal::Right);
    // Filling from the right keeps the right edge at 370: 0.3 × 200 = 60 wide, starting at 310.
    image->SetFillAmount(0.3f);
    UiRenderer::BuildDrawList(list);
    auto cmds = From(list, image);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_NEAR(cmds[0]->rect.x, 310.0f, 1e-3f);
    EXPECT_NEAR(cmds[0]->rect.width, 60.0f, 1e-3f);
    // A rounded bar keeps its full shape and is cut by a clip instead.
    image->cornerRadius = 20.0f;
    UiRenderer::BuildDrawList(list);
    cmds = From(list, image);
    EXPECT_NEAR(cmds[0]->rect.width, 200.0f, 1e-3f);
    // A clip is an index into the list's clips, and -1 means none, so it must be checked before it
    // is used.
    ASSERT_GE(cmds[0]->clip, 0);
    EXPECT_NEAR(list.clips[static_cast<size_t>(cmds[0]->clip)].x, 310.0f, 1e-3f);
    // An empty fill emits no command at all, not even one with zero width.
    image->SetFillAmount(0.0f);
    UiRenderer::BuildDrawList(list);
    EXPECT_TRUE(From(list, image).empty());
}

TEST_F(UiTest, DrawOrderFollowsCanvasSortingAndSiblingsAndMasksClip) {
    // The canvas made first has the higher sorting order and must still be drawn last, so creation
    // order cannot pass for sorting.
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    auto* topImage = Centered("T", top->transform(), {0.0f, 0.0f}, {100.0f, 100.0f})->gameObject()->AddComponent<Image>();
    RectTransform* view = Centered("View", bottom->transform(), {0.0f, 0.0f}, {300.0f, 100.0f});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* first = Centered("A", view, {0.0f, 0.0f}, {100.0f, 100.0f})->gameObject()->AddComponent<Image>();
    // The view reaches 150 units to each side of its centre and B spans 350 to 450, so B lies
    // wholly outside. It is still emitted: the mask attaches a clip and does not drop commands.
    auto* second = Centered("B", view, {400.0f, 0.0f}, {100.0f, 100.0f})->gameObject()->AddComponent<Image>();
    DrawList list;
    UiRenderer::BuildDrawList(list);
    // Two images in the view and one on the top canvas. The view has only a mask, which draws
    // nothing itself.
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[0].source, first);
    EXPECT_EQ(list.commands[1].source, second);
    EXPECT_EQ(list.commands[2].source, topImage);
    ASSERT_GE(list.commands[1].clip, 0);
    const Rect clip = list.clips[static_cast<size_t>(list.commands[1].clip)];
    EXPECT_EQ(clip, view->worldRect());
    // The mask belongs to the other canvas and does not carry over to what is drawn after it.
    EXPECT_EQ(list.commands[2].clip, -1);
    // Moving B ahead of A reverses their drawing order without any change of position.
    second->transform()->SetAsFirstSibling();
    UiRenderer::BuildDrawList(list);
    EXPECT_EQ(list.commands[0].source, second);
}

TEST_F(UiTest, TextAlignsWrapsTruncatesAndBestFits) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    RectTransform* rt = Centered("Text", canvas->transform(), {0.0f, 0.0f}, {300.0f, 200.0f}); // x 120..420, y 380..580
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("ADD SOME CANDIES");
    text->fontSize = 40.0f;
    // Without wrapping the text stays on one line, hence the single command in each case below.
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    DrawList list;

    struct Case {
        TextAnchor anchor;
        int col, row; // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    // Three anchors along the diagonal are enough to visit each column and each row once.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2}};
    const Rect box = rt->worldRect();
    for (const Case& c : cases) {
        text->alignment = c.anchor;
        UiRenderer::BuildDrawList(list);
        auto cmds = From(list, text);
        ASSERT_EQ(cmds.size(), 1u);
        const Rect r = cmds[0]->rect;
        if (c.col == 0) {
            EXPECT_NEAR(r.x, box.x, 0.01f);
        }
        if (c.col == 1) {
            EXPECT_NEAR(r.center().x, box.center().x, 0.01f);
        }
        if (c.col == 2) {
            EXPECT_NEAR(r.xMax(), box.xMax(), 0.01f);
        }
        if (c.row == 0) {
            // With y growing upwards, upper alignment is seen at yMax and lower alignment at y.
            EXPECT_GT(r.yMax(), box.yMax() - 12.0f);
        }
        if (c.row == 1) {
            EXPECT_NEAR(r.center().y, box.center().y, 6.0f);
        }
        if (c.row == 2) {
            EXPECT_LT(r.y, box.y + 12.0f);
        }
    }

    // Wrapping at the width gives more lines, each inside the box, top to bottom.
    text->alignment = TextAnchor::UpperLeft;
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    // The box is now narrower than the line at size 40, which forces a break. The exact number of
    // lines depends on the font, so only a minimum is checked.
    rt->SetSizeDelta({200.0f, 200.0f});
    UiRenderer::BuildDrawList(list);
    auto lines = From(list, text);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i]->rect.width, 200.0f + 0.01f);
        if (i > 0) {
            EXPECT_LT(lines[i]->baseline.y, lines[i - 1]->baseline.y);
        }
    }
    // Truncation keeps the lines that fit the height.
    rt->SetSizeDelta({200.0f, 60.0f});
    UiRenderer::BuildDrawList(list);
    EXPECT_EQ(From(list, text).size(), 1u);
    text->verticalOverflow = VerticalWrapMode::Overflow;
    UiRenderer::BuildDrawList(list);
    // Overflow brings back the lines that were cut. Only the count from the earlier build is used,
    // as the commands it pointed to have been replaced.
    EXPECT_EQ(From(list, text).size(), lines.size());

    // Best fit picks the largest size whose lines fit: one line of a narrow box.
    text->verticalOverflow = VerticalWrapMode::Truncate;
    // Without wrapping the whole text must fit on one line, so the width of 200 limits the size.
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 10.0f;
    text->resizeTextMaxSize = 96.0f;
    rt->SetSizeDelta({200.0f, 200.0f});
    // Asks for the fitted size directly, with no new draw list after the changes. It must be under
    // 40, because at 40 the same text had to wrap at this width.
    const float size = text->appliedFontSize();
    EXPECT_LT(size, 40.0f);
    EXPECT_GE(size, 10.0f);
    const Font& font = *DefaultFont();
    // Brackets the result from both sides: the chosen size fits, give or take half a pixel, and
    // one point more would not. The lower limit alone would also pass a size that is far too
    // small.
    EXPECT_LE(font.MeasureLine(text->text(), size), 200.5f);
    EXPECT_GT(font.MeasureLine(text->text(), size + 1.0f), 200.0f);
}

TEST_F(UiTest, TextLayoutIsCachedUntilSomethingChanges) {
    Canvas* canvas = MakeCanvas("Canvas", 0, false);
    RectTransform* rt = Centered("Text", canvas->transform(), {0.0f, 0.0f}, {500.0f, 200.0f});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("COINS");
    DrawList list;
    UiRenderer::BuildDrawList(list);
    // Keeps the address of the characters, not the text. Equal contents would also be true of a
    // copy, while an equal address after the rebuild shows that none was made.
    const char* data = From(list, text)[0]->text.data();
    UiRenderer::BuildDrawList(list);
    EXPECT_EQ(From(list, text)[0]->text.data(), data) << "the draw refers to the one stored string";
    text->SetText("COINS 1,250");
    UiRenderer::BuildDrawList(list);
    // A change of text must reach the next build, or the cache would go on showing the old layout.
    EXPECT_EQ(From(list, text)[0]->text, "COINS 1,250");
    rt->SetPivot({0.0f, 0.5f}); // the rectangle moves: the layout follows
    UiRenderer::BuildDrawList(list);
    // The box was 500 wide around 270, from 20 to 520. With the pivot on its left edge and its
    // position kept, it starts at 270, and so does the text.
    EXPECT_NEAR(From(list, text)[0]->rect.x, 270.0f, 0.01f);
    EXPECT_EQ(From(list, text).size(), 1u);
}

TEST(DefaultFontLifetime, EachNewRendererGetsAFontThatDrawsWithIt) {
    // Renderers made and freed one after another often share an address (here always:
    // each is built in the last one's place). The font must follow the renderer itself,
    // or text draws without its atlas, as solid blocks.
    std::optional<Renderer> renderer;
    for (int i = 0; i < 10; ++i) {
        renderer.emplace(CreateNullRenderDevice());
        // Must come before DefaultFont, which is expected to return a font made for the current
        // renderer.
        Renderer::SetCurrent(&*renderer);
        const Font* font = DefaultFont();
        ASSERT_NE(font, nullptr);
        const TextureHandle atlas = font->texture();
        // The renderer itself is asked whether it knows the handle. A font left over from the
        // previous round could still hold a handle that is set, so IsSet alone would not be
        // enough.
        EXPECT_TRUE(atlas.IsSet() && renderer->IsValid(atlas)) << "renderer " << i;
        renderer.reset();
    }
}

} // namespace uitest
