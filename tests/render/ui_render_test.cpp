// The interface through the real GL path: a panel with a letter draws legible glyph
// pixels where the text is, and the frame's overlay reaches the screen.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "tests/render/gl_fixture.h"

namespace eng::test {

namespace {

const Color kClear{0.0f, 0.0f, 0.0f, 1.0f};
const Color kInk = Color::FromHex("#3A2C4A");

class UiRender : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        Engine::Init({});
    }
    void TearDown() override {
        if (Engine::initialized()) Engine::Shutdown();
        GlTest::TearDown();
    }

    // A scaled canvas (1080×1920 reference) on a screen of w × h pixels.
    ui::Canvas* MakeCanvas(int w, int h) {
        Screen::SetSize(w, h);
        GameObject* go = GameObject::Create<ui::RectTransform>("Canvas");
        auto* canvas = go->AddComponent<ui::Canvas>();
        go->AddComponent<ui::CanvasScaler>();
        ui::Canvas::ForceUpdateCanvases();
        return canvas;
    }
};

bool IsInk(Color c) { return ColorDistance(c, kInk) <= 40; }
bool IsPaper(Color c) { return ColorDistance(c, Color::White()) <= 8; }

} // namespace

TEST_F(UiRender, PanelWithTextDrawsTheLetterWhereTheTextIs) {
    ui::Canvas* canvas = MakeCanvas(270, 480); // factor 0.25
    auto* panel = GameObject::Create<ui::RectTransform>("Panel", canvas->transform());
    auto* prt = ui::RectTransform::Of(panel->transform());
    prt->SetSizeDelta({800.0f, 800.0f}); // 200×200 pixels, x 35..235, y 140..340
    auto* image = panel->AddComponent<ui::Image>();
    image->cornerRadius = 56.0f;
    auto* label = GameObject::Create<ui::RectTransform>("Label", prt);
    ui::RectTransform::Of(label->transform())->SetStretch();
    auto* text = label->AddComponent<ui::Text>();
    text->SetText("H");
    text->fontSize = 480.0f; // 120 pixels
    text->alignment = ui::TextAnchor::MiddleCenter;

    ui::DrawList list;
    ui::UiRenderer::BuildDrawList(list);
    Batch2D batch;
    batch.Begin(Screen::size());
    ui::UiRenderer::FillBatch(list, batch);
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 270, .height = 480});
    r().ClearRenderTexture(rt, kClear);
    r().DrawBatch2D(batch, rt);
    Image img = r().ReadPixels(rt);
    MaybeDump(img, "ui_panel_text");

    // Outside the panel: the clear colour; its corner is rounded off.
    EXPECT_LE(ColorDistance(img.GetPixel(20, 240), kClear), 2);
    EXPECT_LE(ColorDistance(img.GetPixel(36, 141), kClear), 2) << "rounded corner";
    // Inside, away from the letter: paper.
    EXPECT_TRUE(IsPaper(img.GetPixel(45, 240)));
    EXPECT_TRUE(IsPaper(img.GetPixel(135, 330)));

    // The letter's line from the draw list, in pixels. DejaVu's capitals stand 0.73 em
    // tall; an H's bar is at about half of that.
    const ui::DrawCommand& line = list.commands.back();
    ASSERT_EQ(line.kind, ui::DrawKind::Text);
    const Rect box = line.rect;
    const int midY = static_cast<int>(line.baseline.y + line.fontSize * 0.36f);
    const int highY = static_cast<int>(line.baseline.y + line.fontSize * 0.6f);
    const int cx = static_cast<int>(box.center().x);
    auto inkRun = [&](int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += IsInk(img.GetPixel(x, y)) ? 1 : 0;
        return n;
    };
    // Scan rows across the letter: high rows cross two stems (two ink runs with paper
    // between), the middle row is inked straight through.
    int highRuns = 0;
    {
        const int y = highY;
        bool in = false;
        for (int x = static_cast<int>(box.x) - 4; x <= static_cast<int>(box.xMax()) + 4; ++x) {
            const bool ink = IsInk(img.GetPixel(x, y));
            if (ink && !in) ++highRuns;
            in = ink;
        }
    }
    EXPECT_EQ(highRuns, 2) << "two stems";
    EXPECT_TRUE(IsPaper(img.GetPixel(cx, highY))) << "open between the stems";
    EXPECT_TRUE(IsPaper(img.GetPixel(cx, static_cast<int>(line.baseline.y + line.fontSize * 0.15f)))) << "open below the bar";
    EXPECT_TRUE(IsPaper(img.GetPixel(cx, static_cast<int>(line.baseline.y + line.fontSize * 0.85f)))) << "nothing above the cap";
    EXPECT_GT(inkRun(midY, cx - 10, cx + 10), 18) << "the cross bar";
    // Edges are crisp: some pixels are full ink, not just a grey smear.
    int solid = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y)
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x)
            solid += ColorDistance(img.GetPixel(x, y), kInk) <= 6 ? 1 : 0;
    EXPECT_GT(solid, 500);
}

TEST_F(UiRender, FrameOverlayReachesTheScreen) {
    ui::Canvas* canvas = MakeCanvas(64, 64);
    auto* bar = GameObject::Create<ui::RectTransform>("Bar", canvas->transform());
    auto* brt = ui::RectTransform::Of(bar->transform());
    brt->SetLayout({0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 960.0f}); // bottom half
    bar->AddComponent<ui::Image>()->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    Camera cam;
    cam.clearColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    r().BeginFrame(64, 64, 0.0f);
    r().AddCamera(cam);
    ui::UiRenderer::SubmitFrame();
    ui::UiRenderer::SubmitFrame(); // a second call in the same frame adds nothing
    r().EndFrame();
    Image img = r().ReadScreen();
    EXPECT_LE(ColorDistance(img.GetPixel(32, 10), Color(1.0f, 0.0f, 0.0f)), 2);
    EXPECT_LE(ColorDistance(img.GetPixel(32, 54), Color(0.0f, 0.0f, 1.0f)), 2);
    EXPECT_EQ(ui::UiRenderer::lastBatch().quadCount(), 1u);
}

} // namespace eng::test
