// Fonts, text layout and the 2D batch: measuring and wrapping without a GPU, batching
// rules, clipping, and real pixels of a panel with text.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/gl_fixture.h"

namespace eng::test {

namespace {

// The macro has to expand to a string literal: the two parts are joined by the compiler, with no
// code run at start-up.
const char* kFontPath = GLACIMEL_ASSETS_DIR "/fonts/DejaVuSans-Bold.ttf";

// With no renderer the font serves measuring and layout alone. A failed load is only recorded by
// EXPECT and a null pointer comes back, so callers must ASSERT on the result before they use it.
std::unique_ptr<Font> LoadFont(Renderer* r = nullptr, FontDesc desc = {}) {
    std::string error;
    auto font = Font::Load(r, kFontPath, &error, desc);
    EXPECT_TRUE(font) << error;
    return font;
}

} // namespace

// ---- font -----------------------------------------------------------------------------------

TEST(Font, MetricsScaleWithSize) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    EXPECT_GT(font->Ascent(44.0f), 0.0f);
    // Heights are measured upwards from the baseline, so the descent is negative; later sums
    // subtract it to add its size.
    EXPECT_LT(font->Descent(44.0f), 0.0f);
    EXPECT_NEAR(font->LineHeight(88.0f), 2.0f * font->LineHeight(44.0f), 1e-3f);
    float w = font->MeasureLine("PLAY", 56.0f);
    EXPECT_GT(w, 56.0f);
    EXPECT_NEAR(font->MeasureLine("PLAY", 112.0f), 2.0f * w, 1e-2f);
    EXPECT_GT(font->MeasureLine("WW", 40.0f), font->MeasureLine("ii", 40.0f));
    EXPECT_EQ(font->MeasureLine("", 40.0f), 0.0f);
    // Measuring stops at the first newline, so the longer text after it does not count.
    EXPECT_EQ(font->MeasureLine("ab\ncdefgh", 40.0f), font->MeasureLine("ab", 40.0f));
}

TEST(Font, WrapsAtSpacesAndNewlinesAndCutsLongWords) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    const float size = 40.0f;
    // Widths are taken from the font itself, so the cases below hold without any glyph width
    // written into the test.
    float word = font->MeasureLine("SHAKE", size);
    std::vector<TextLine> lines;
    // A line stores offsets into the wrapped string, not text. The string passed here must
    // therefore be the one given to the latest WrapLines call.
    auto text = [&](std::string_view s, size_t i) { return std::string(s.substr(lines[i].begin, lines[i].end - lines[i].begin)); };

    std::string_view s = "SHAKE IT NOW";
    float maxWidth = word + 1.0f;
    // Guards the premise of the three-line result: if "IT NOW" fitted into maxWidth, the text
    // would wrap to two lines.
    ASSERT_GT(font->MeasureLine("IT NOW", size), maxWidth);
    font->WrapLines(s, size, maxWidth, lines);
    ASSERT_EQ(lines.size(), 3u);
    // The space at a break belongs to neither line, so the pieces compare equal without trimming.
    EXPECT_EQ(text(s, 0), "SHAKE");
    EXPECT_EQ(text(s, 1), "IT");
    EXPECT_EQ(text(s, 2), "NOW");
    for (const TextLine& l : lines) EXPECT_LE(l.width, maxWidth);

    font->WrapLines(s, size, 0.0f, lines); // no wrapping
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].width, font->MeasureLine(s, size), 1e-3f);

    std::string_view nl = "ADD\nSYRUP!";
    // A width of 0 turns off wrapping by width, yet the newline still splits the text in two.
    font->WrapLines(nl, size, 0.0f, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(text(nl, 1), "SYRUP!");

    std::string_view longWord = "CONGRATULATIONS";
    font->WrapLines(longWord, size, word, lines);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].width, word + 1e-3f);
        joined += text(longWord, i);
    }
    // A word wider than the limit is cut between letters. Joining the pieces must give the word
    // back, so no letter is lost, repeated or replaced by a hyphen.
    EXPECT_EQ(joined, longWord);

    Vector2 box = font->Measure("SHAKE IT NOW", size, maxWidth);
    // Three lines have two baseline steps between them, plus the ascent above the first and the
    // descent below the last. With a line height of 48, an ascent of 38 and a descent of -10 that
    // makes 96 + 38 + 10 = 144.
    EXPECT_NEAR(box.y, 2.0f * font->LineHeight(size) + font->Ascent(size) - font->Descent(size), 1e-3f);
}

TEST(Font, BakesGlyphsLazilyAndFallsBackForMissingOnes) {
    // Prebaking is off so that the count starts at 0 and the glyphs below have to be baked when
    // they are asked for.
    auto font = LoadFont(nullptr, FontDesc{.prebakeLatin1 = false});
    ASSERT_TRUE(font);
    EXPECT_EQ(font->bakedGlyphCount(), 0);
    const GlyphInfo& a = font->Glyph('A');
    EXPECT_FALSE(a.empty);
    // The baked cell holds a margin of one spread on either side of the ink, so a width above two
    // spreads proves there is ink in between.
    EXPECT_GT(a.aw, 2 * font->desc().spread);
    // A space has nothing to draw but must still move the pen, or words would run together.
    EXPECT_TRUE(font->Glyph(' ').empty);
    EXPECT_GT(font->Glyph(' ').advance, 0.0f);
    EXPECT_TRUE(font->HasGlyph(0x00D7)); // "×2"
    // A code point the font lacks draws as '?'.
    EXPECT_FALSE(font->HasGlyph(0x10FF00));
    EXPECT_EQ(font->Glyph(0x10FF00).aw, font->Glyph('?').aw);
}

TEST(Font, RejectsDataThatIsNotAFont) {
    std::string error;
    EXPECT_FALSE(Font::LoadFromMemory(nullptr, std::vector<uint8_t>{1, 2, 3}, &error));
    EXPECT_FALSE(error.empty());
    // Long enough not to be turned down for its size alone, unlike the three bytes above.
    std::vector<uint8_t> junk(4096, 0xAB);
    EXPECT_FALSE(Font::LoadFromMemory(nullptr, junk, &error));
    EXPECT_FALSE(Font::Load(nullptr, "/no/such/font.ttf", &error));
    // The string still held text from the earlier failures, so looking for the path shows that
    // this call wrote its own message.
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
}

TEST(Font, MayOutliveItsRenderer) {
    auto renderer = std::make_unique<Renderer>(CreateNullRenderDevice());
    auto font = LoadFont(renderer.get());
    ASSERT_TRUE(font);
    TextureHandle atlas = font->texture();
    EXPECT_TRUE(renderer->IsValid(atlas));
    // The renderer goes first on purpose, while the font still holds a handle to its atlas.
    renderer.reset();
    // A new renderer reuses the same slots; the old font must not touch them.
    Renderer next(CreateNullRenderDevice());
    TextureHandle white = next.BuiltinTexture("white");
    // The font must report no texture once its own renderer is gone, even though another one is
    // alive by now.
    EXPECT_FALSE(font->texture().IsSet());
    // The font's destructor runs while the new renderer is alive. If it released its old handle
    // there, it could free whatever took that slot, and the white texture would stop being valid.
    font.reset();
    EXPECT_TRUE(next.IsValid(white));
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    const uint32_t R = 0xFFFD;
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x97" and "2" written together would be read as one escape.
    std::vector<Case> cases = {
        {"A", {'A'}},
        {"\xC3\x97" "2", {0xD7, '2'}},              // ×2
        {"\xE2\x9C\x93", {0x2713}},                 // check mark
        {"\xF0\x9F\x8D\xAD", {0x1F36D}},            // four bytes
        {"\xC3", {R}},                              // truncated
        {"\xC0\xAF", {R}},                          // overlong
        {"\xED\xA0\x80", {R}},                      // surrogate
        {"\xFF" "a", {R, 'a'}},                     // invalid lead byte
        {"\xE2\x28\xA1", {R, '(', R}},              // bad continuation
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // DecodeUtf8 moves i forward itself, and the loop ends only if each call consumes at least
        // one byte. For E2 28 A1 the first call yields the replacement and takes one byte, the
        // next reads '(' and the last replaces the stray A1; C0 AF is consumed whole for a single
        // replacement.
        for (size_t i = 0; i < c.bytes.size();) got.push_back(DecodeUtf8(c.bytes, i));
        EXPECT_EQ(got, c.expected) << "bytes of length " << c.bytes.size();
    }
}

// ---- batch --------------------------------------------------------------------------------------

TEST(Batch2D, ShapesNeverBreakABatchButTextureChangesDo) {
    Batch2D b;
    b.Begin(Vector2(100.0f));
    // Handles made up by hand: no renderer exists in this test, and the batch only has to tell the
    // two apart.
    TextureHandle t1{1, 1}, t2{2, 1};
    b.PushRect(Rect{0, 0, 10, 10}, Color::White());
    b.PushImage(t1, Rect{10, 0, 10, 10});
    b.PushRect(Rect{20, 0, 10, 10}, Color::White(), RectStyle{.radius = 3.0f});
    b.PushImage(t1, Rect{30, 0, 10, 10});
    // The first rect comes before any texture is known, and the segment it opened still takes t1
    // when the image arrives.
    EXPECT_EQ(b.segments().size(), 1u);
    b.PushImage(t2, Rect{40, 0, 10, 10});
    b.PushRect(Rect{50, 0, 10, 10}, Color::White());
    b.PushImage(t1, Rect{60, 0, 10, 10});
    // The quads split into 4 with t1, 2 with t2 and 1 with t1 again. The last image may not join
    // the first segment, as it would then be drawn before the t2 quads pushed ahead of it.
    ASSERT_EQ(b.segments().size(), 3u);
    EXPECT_EQ(b.segments()[1].texture, t2);
    EXPECT_EQ(b.segments()[1].quadCount, 2u);
    EXPECT_EQ(b.quadCount(), 7u);
    // A shadow is one more quad; invisible rects add none.
    b.PushRect(Rect{0, 0, 10, 10}, Color::White(), RectStyle{.shadow = {.color = Color(0, 0, 0, 0.2f)}});
    b.PushRect(Rect{0, 0, 10, 10}, Color::Clear());
    b.PushRect(Rect{0, 0, 0, 10}, Color::White());
    // The 7 quads from before, plus a shadow and its rect; the clear rect and the one of zero
    // width add nothing.
    EXPECT_EQ(b.quadCount(), 9u);
    // Begin starts the batch afresh, so one object can be used again without quads left over from
    // its last use.
    b.Begin(Vector2(100.0f));
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b.segments().empty());
}

TEST(Batch2D, ShadowsSkipTheMiddleHiddenUnderAnOpaquePanel) {
    Batch2D b;
    b.Begin(Vector2(1080.0f, 1920.0f));
    // The shadow is shifted 24 units down and blurred, so it shows past the panel's edges, while
    // an alpha of 0.94 is still high enough to count as opaque.
    RectStyle style{.radius = 56.0f, .shadow = {.offset = {0, -24}, .blur = 24, .color = Color(0, 0, 0, 0.18f)}};
    Rect panel{100, 100, 880, 1600};
    b.PushRect(panel, Color(1, 1, 1, 0.94f), style);
    ASSERT_EQ(b.quadCount(), 9u) << "four strips around the panel, its four corners, then the panel";
    ASSERT_EQ(b.segments().size(), 1u);
    EXPECT_TRUE(b.segments()[0].masked) << "its shader must cut the shadow away under the panel";
    Vector2 mid = panel.center();
    // Quads 0 to 7 are the shadow, pushed ahead of the panel so that it is drawn over them; the
    // panel is quad 8 and is left out, since it does contain the middle.
    for (size_t q = 0; q < 8; ++q) {
        const UiVertex* v = &b.vertices()[q * 4];
        // A quad has four vertices, with 0 and 2 at opposite corners, so these two give its whole
        // rectangle. Quad 3, for example, starts at vertex 12 and is read from vertices 12 and 14.
        Rect r{v[0].position.x, v[0].position.y, v[2].position.x - v[0].position.x, v[2].position.y - v[0].position.y};
        EXPECT_FALSE(r.Contains(mid)) << "strip " << q;
        EXPECT_GT(r.width * r.height, 0.0f);
    }
    // A see-through panel shows its whole shadow.
    b.Begin(Vector2(1080.0f, 1920.0f));
    b.PushRect(panel, Color(1, 1, 1, 0.5f), style);
    // One undivided shadow quad and the panel: at an alpha of 0.5 the middle of the shadow is
    // visible and has to be drawn.
    EXPECT_EQ(b.quadCount(), 2u);
    EXPECT_FALSE(b.segments()[0].masked);
}

TEST(Batch2D, ClipsAxisAlignedQuadsExactlyAndDropsHiddenOnes) {
    Batch2D b;
    b.Begin(Vector2(100.0f));
    b.PushClip(Rect{0, 0, 50, 50});
    b.PushClip(Rect{25, 0, 100, 100}); // nested: 25..50 across
    // The image spans x 0 to 100, so its u is x / 100. Cut to the clip's 25..50 it must run from u
    // 0.25 to 0.5; if only the positions were cut, the whole picture would be squeezed into the
    // strip.
    b.PushImage(TextureHandle{1, 1}, Rect{0, 10, 100, 10});
    ASSERT_EQ(b.quadCount(), 1u);
    const auto& v = b.vertices();
    EXPECT_FLOAT_EQ(v[0].position.x, 25.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 50.0f);
    EXPECT_FLOAT_EQ(v[0].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(v[1].uv.x, 0.5f);
    b.PushImage(TextureHandle{1, 1}, Rect{60, 60, 10, 10});
    EXPECT_EQ(b.quadCount(), 1u) << "outside the clip";
    b.PopClip();
    b.PopClip();
    // The same rect that was dropped above; with both clips popped it has to be accepted.
    b.PushImage(TextureHandle{1, 1}, Rect{60, 60, 10, 10});
    EXPECT_EQ(b.quadCount(), 2u);
}

TEST(Batch2D, TextBoxAlignsLines) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    Batch2D b;
    b.Begin(Vector2(400.0f));
    Rect box{0, 0, 400, 400};
    b.PushTextBox(*font, "OK", box, 40.0f, Color::White(), TextAlign::Right, TextVAlign::Bottom);
    float maxX = 0.0f, minY = 1e9f;
    for (const UiVertex& v : b.vertices()) {
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
    }
    // Glyph quads include the field's spread beyond the ink.
    float pad = font->spread() * 40.0f / font->desc().bakeSize;
    // Right-aligned text ends at the box edge, 400. The slack covers the field's margin at this
    // size and a few units of blank space beside the last letter.
    EXPECT_NEAR(maxX, 400.0f, pad + 4.0f);
    // Bottom-aligned: the baseline sits one descent above the box; "OK" has no descender.
    EXPECT_NEAR(minY, -font->Descent(40.0f) - pad, 2.0f);
}

// ---- pixels --------------------------------------------------------------------------------------

class TextRender : public GlTest {};

TEST_F(TextRender, PanelWithTextDrawsGlyphPixelsWhereTheTextIs) {
    // The font needs the real renderer here, since the glyphs are sampled from its atlas on the
    // GPU.
    auto font = LoadFont(&r());
    ASSERT_TRUE(font);
    const int w = 240, h = 120;
    RenderTextureHandle rt = r().CreateRenderTexture({.width = w, .height = h});
    const Color back(0, 1, 0, 1); // far from both the panel and the ink, so edges never read as ink
    r().ClearRenderTexture(rt, back);
    const Color panel = Color::FromHex("#FFFFFF");
    const Color ink = Color::FromHex("#3A2C4A");
    Batch2D b;
    b.Begin(Vector2(static_cast<float>(w), static_cast<float>(h)));
    Rect panelRect{20, 20, 200, 80};
    // The panel covers x 20..220 and y 20..100. Its shadow sits 8 lower, so before the blur it
    // reaches down to y 12; the pixel checks at the end rest on these numbers.
    b.PushRect(panelRect, panel, RectStyle{.radius = 24.0f, .shadow = {.offset = {0, -8}, .blur = 6, .color = Color(0, 0, 0, 0.5f)}});
    Rect textBox{30, 30, 90, 60};
    b.PushTextBox(*font, "HI", textBox, 44.0f, ink, TextAlign::Left, TextVAlign::Middle);
    r().DrawBatch2D(b, rt);
    EXPECT_EQ(r().currentStats().drawCalls, 1) << "shapes and glyphs share one draw";
    Image img = r().ReadPixels(rt);
    MaybeDump(img, "panel_text");

    int inkInBox = 0, inkOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool isInk = ColorDistance(img.GetPixel(x, y), ink) < 40;
            // The half pixel moves the test to the pixel's centre, so pixels along the box's edge
            // fall on the right side of it.
            bool inBox = textBox.Contains(Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            (inBox ? inkInBox : inkOutside) += isInk ? 1 : 0;
        }
    EXPECT_GT(inkInBox, 150) << "the glyphs";
    EXPECT_EQ(inkOutside, 0);
    // The panel right of the text is plain, the rounded corner is cut, the shadow falls below.
    EXPECT_LE(ColorDistance(img.GetPixel(180, 60), panel), 1);
    // Inside the panel's rectangle but cut off by its corner: the arc is centred at (44, 76) with
    // radius 24, and this pixel's centre is about 31 away.
    EXPECT_LE(ColorDistance(img.GetPixel(21, 97), back), 1);
    EXPECT_LE(ColorDistance(img.GetPixel(2, 60), back), 1);
    // Below the panel's edge at y 20 but within the shadow. Green has to drop while red stays near
    // zero, which tells darkened background from a trace of white panel.
    Color shadow = img.GetPixel(120, 15);
    EXPECT_LT(shadow.g, 0.8f);
    EXPECT_LT(shadow.r, 0.05f);
    // Two pixels above the panel's lower edge, where the shadow also lies but an opaque panel has
    // to hide it.
    EXPECT_LE(ColorDistance(img.GetPixel(120, 22), panel), 1);
}

TEST_F(TextRender, APanelLooksTheSameAllOverItsShadow) {
    const int w = 200, h = 200;
    RenderTextureHandle rt = r().CreateRenderTexture({.width = w, .height = h});
    r().ClearRenderTexture(rt, Color(0, 1, 0, 1));
    Batch2D b;
    b.Begin(Vector2(static_cast<float>(w), static_cast<float>(h)));
    // A strong shadow under a 94 % panel: any shadow left under part of the panel shows.
    b.PushRect(Rect{40, 40, 120, 120}, Color(1, 1, 1, 0.94f),
               RectStyle{.radius = 20.0f, .shadow = {.offset = {0, -12}, .blur = 8, .color = Color(0, 0, 0, 1)}});
    r().DrawBatch2D(b, rt);
    Image img = r().ReadPixels(rt);
    MaybeDump(img, "panel_shadow");
    // The middle is the reference for the other points, which lie just inside the edges and
    // corners. A black shadow left under the panel would take away the 6 % of green that shows
    // through it, about 15 of 255 levels.
    Color centre = img.GetPixel(100, 100);
    for (Vector2 p : {Vector2(45, 100), Vector2(155, 100), Vector2(100, 44), Vector2(100, 156), Vector2(50, 50),
                      Vector2(150, 50), Vector2(54, 154)})
        EXPECT_LE(ColorDistance(img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), centre), 1) << p.x << "," << p.y;
    EXPECT_LT(img.GetPixel(100, 35).g, 0.2f) << "the shadow below the panel";
    // The shadow's corner arc is centred at (60, 48) with radius 20 and this pixel lies close to
    // the arc, where the blur has already thinned the shadow; hence the looser limit.
    EXPECT_LT(img.GetPixel(44, 34).g, 0.8f) << "and round its lower corner";
}

TEST_F(TextRender, OutlinedTextIsWiderThanPlainText) {
    auto font = LoadFont(&r());
    ASSERT_TRUE(font);
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 160, .height = 80});
    // Each call clears the shared target first, so the second count holds nothing from the first
    // drawing.
    auto inked = [&](const TextStyle& style) {
        r().ClearRenderTexture(rt, Color(0, 0, 0, 1));
        Batch2D b;
        b.Begin(Vector2(160.0f, 80.0f));
        b.PushText(*font, "GO!", Vector2(20.0f, 25.0f), 48.0f, Color::White(), style);
        r().DrawBatch2D(b, rt);
        Image img = r().ReadPixels(rt);
        int n = 0;
        // Pixels are four bytes each. White letters light both red and blue, the blue outline only
        // blue, so checking either channel counts letters and outline alike against black.
        for (size_t i = 0; i < img.pixels.size(); i += 4) n += (img.pixels[i] > 128 || img.pixels[i + 2] > 128) ? 1 : 0;
        return n;
    };
    int plain = inked({});
    int outlined = inked(TextStyle{.outlineWidth = 4.0f, .outlineColor = Color(0, 0, 1, 1)});
    EXPECT_GT(plain, 200);
    EXPECT_GT(outlined, plain + 150);
}

TEST_F(TextRender, AnOutlineAsWideAsTheFieldAllowsLeavesNoBoxAroundTheGlyph) {
    // Small scene captions ask for more outline than the field reaches; whatever is
    // asked, the glyph's quad beyond the outline stays the background.
    auto font = LoadFont(&r());
    ASSERT_TRUE(font);
    const float size = 22.0f;
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 64, .height = 64});
    r().ClearRenderTexture(rt, Color::White());
    Batch2D b;
    b.Begin(Vector2(64.0f));
    const Vector2 pen(24.0f, 20.0f);
    // The letter is white on white, so anything that shows up can only come from the outline,
    // whose width of 50 is more than twice the text size.
    b.PushText(*font, "I", pen, size, Color::White(), TextStyle{.outlineWidth = 50.0f, .outlineColor = Color::FromHex("#3A2C4A")});
    r().DrawBatch2D(b, rt);
    Image img = r().ReadPixels(rt);
    MaybeDump(img, "outline_no_box");
    const GlyphInfo& g = font->Glyph('I');
    // Glyph boxes are stored at the bake size and scaled down to the drawn size.
    const float scale = size / font->desc().bakeSize;
    // The quad's corners lie a whole spread from the ink in both directions.
    const int left = static_cast<int>(std::ceil(pen.x + g.x0 * scale)), right = static_cast<int>(pen.x + g.x1 * scale) - 1;
    // Rounding goes inwards to pixels wholly inside the quad: an edge at 20.3 gives pixel 21, and
    // a far edge at 30.7 gives 29, which ends at 30.
    const int bottom = static_cast<int>(std::ceil(pen.y + g.y0 * scale)), top = static_cast<int>(pen.y + g.y1 * scale) - 1;
    for (auto [x, y] : {std::pair{left, bottom}, std::pair{right, bottom}, std::pair{left, top}, std::pair{right, top}})
        EXPECT_LE(ColorDistance(img.GetPixel(x, y), Color::White()), 3) << x << "," << y;
    // The letter stands on the baseline, so one pixel below it there is outline but no letter.
    // Without this check a style that drew no outline at all would pass.
    EXPECT_LT(img.GetPixel(static_cast<int>(pen.x + (g.x0 + g.x1) * 0.5f * scale), static_cast<int>(pen.y - 1.0f)).r, 0.6f)
        << "the outline itself is drawn below the glyph";
}

TEST_F(TextRender, ATransparentPictureLeavesNoFrameAtItsEdges) {
    // A picture whose border texels are clear, placed off the pixel grid: its edge pixels
    // are antialiased, and must not show the image's tint where the picture has nothing.
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255; // white, alpha 0
    TextureHandle clear = r().CreateTexture({.width = 16, .height = 16}, px.data());
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 64, .height = 64});
    r().ClearRenderTexture(rt, Color(0, 0, 1, 1));
    Batch2D b;
    b.Begin(Vector2(64.0f));
    // The picture runs from 10.3 to 50.7, so pixels 10 and 50 are only partly covered in both
    // directions.
    b.PushImage(clear, Rect{10.3f, 10.3f, 40.4f, 40.4f});
    r().DrawBatch2D(b, rt);
    Image img = r().ReadPixels(rt);
    // Rows 10 and 50 follow the partly covered edges and row 30 crosses the middle; x starts and
    // ends outside the picture so that both side edges are included.
    for (int x = 8; x < 54; ++x)
        for (int y : {10, 30, 50}) EXPECT_LE(ColorDistance(img.GetPixel(x, y), Color(0, 0, 1, 1)), 1) << x << "," << y;
}

} // namespace eng::test
