#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/render/render.h"

namespace eng::ui {

const Font* DefaultFont() {
    static Font* font = nullptr;
    // The renderer's id, not its address: a new renderer is often made where the last
    // one was, and a font bound to the old one draws nothing through the new one.
    static uint64_t loadedFor = 0;
    static uint64_t fontRenderer = 0; // the renderer `font` was made with, 0 for none
    static bool tried = false;
    static bool reported = false;
    Renderer* r = Renderer::Current();
    const uint64_t id = r ? r->id() : 0;
    if (tried && loadedFor == id) return font;
    const std::string path = Application::assetsPath() + "/fonts/DejaVuSans-Bold.ttf";
    std::string error;
    // Glyphs bake as text first needs them: no start-up pass over the whole Latin-1 set.
    FontDesc desc;
    desc.prebakeLatin1 = false;
    desc.spread = 12; // room for the 6 px outline of scene text down to 36 px
    std::unique_ptr<Font> f = Font::Load(r, path, &error, desc);
    tried = true;
    loadedFor = id;
    // A font without a live renderer holds no GPU object: free it. One whose renderer
    // still lives stays (see the header).
    if (font && !Renderer::FromId(fontRenderer)) delete font;
    font = nullptr;
    fontRenderer = 0;
    if (!f) {
        if (!reported) Debug::LogError("Interface font " + path + " could not be loaded: " + error);
        reported = true;
        return nullptr;
    }
    font = f.release();
    fontRenderer = id;
    return font;
}

Text::Text() { color = Color::FromHex("#3A2C4A"); }

void Text::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    ++textVersion_;
}

const Font* Text::ResolveFont() const {
    if (font) return font.get();
    return DefaultFont();
}

int Text::WrapCount(const Font& f, float size, float maxWidth) const {
    f.WrapLines(text_, size, maxWidth, wrapped_);
    return static_cast<int>(wrapped_.size());
}

void Text::EnsureLayout() const {
    const Font* f = ResolveFont();
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    LayoutKey k{textVersion_, f, fontSize, r.width, r.height, r.x, r.y, alignment, horizontalOverflow,
                verticalOverflow, lineSpacing, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize};
    if (k == key_) return;
    key_ = k;
    lines_.clear();
    appliedSize_ = fontSize;
    if (!f || text_.empty()) return;

    const float wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(r.width, 1.0f) : 0.0f;
    auto lineHeight = [&](float size) { return f->LineHeight(size) * lineSpacing; };
    auto fits = [&](float size) {
        const int n = WrapCount(*f, size, wrapWidth);
        float widest = 0.0f;
        for (const TextLine& l : wrapped_) widest = std::max(widest, l.width);
        return n * lineHeight(size) <= r.height + 0.5f && widest <= r.width + 0.5f;
    };
    if (resizeTextForBestFit) {
        // Whole sizes, largest first by bisection: the fit is monotonic in the size.
        int lo = static_cast<int>(std::floor(std::max(1.0f, resizeTextMinSize)));
        int hi = static_cast<int>(std::floor(std::max(static_cast<float>(lo), resizeTextMaxSize)));
        int best = lo;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(static_cast<float>(mid))) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        appliedSize_ = static_cast<float>(best);
    }
    const float size = appliedSize_;
    const float lh = lineHeight(size);
    int n = WrapCount(*f, size, wrapWidth);
    if (verticalOverflow == VerticalWrapMode::Truncate && lh > 0.0f)
        n = std::min(n, static_cast<int>(std::floor((r.height + 0.5f) / lh)));
    if (n <= 0) return;

    const int col = static_cast<int>(alignment) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3; // 0 upper, 1 middle, 2 lower
    const float blockHeight = n * lh;
    float top = r.yMax();
    if (row == 1) top = r.y + r.height * 0.5f + blockHeight * 0.5f;
    if (row == 2) top = r.y + blockHeight;
    // The line box is lh tall; the glyphs' ascent-to-descent span sits in its middle.
    const float inset = (lh - (f->Ascent(size) - f->Descent(size))) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const TextLine& l = wrapped_[static_cast<size_t>(i)];
        Line line;
        line.begin = l.begin;
        line.end = l.end;
        line.width = l.width;
        float x = r.x;
        if (col == 1) x = r.x + (r.width - l.width) * 0.5f;
        if (col == 2) x = r.xMax() - l.width;
        line.pen = {x, top - i * lh - inset - f->Ascent(size)};
        lines_.push_back(line);
    }
}

float Text::appliedFontSize() const {
    EnsureLayout();
    return appliedSize_;
}

int Text::lineCount() const {
    EnsureLayout();
    return static_cast<int>(lines_.size());
}

float Text::preferredWidth() const {
    const Font* f = ResolveFont();
    if (!f || text_.empty()) return 0.0f;
    return f->Measure(text_, fontSize, 0.0f, lineSpacing).x;
}

float Text::preferredHeight() const {
    const Font* f = ResolveFont();
    if (!f || text_.empty()) return 0.0f;
    const RectTransform* rt = rectTransform();
    const float w = horizontalOverflow == HorizontalWrapMode::Wrap && rt ? std::max(rt->rect().width, 1.0f) : 0.0f;
    return WrapCount(*f, fontSize, w) * f->LineHeight(fontSize) * lineSpacing;
}

void Text::Populate(DrawList& out, const DrawContext& ctx) const {
    EnsureLayout();
    if (lines_.empty()) return;
    const Font* f = key_.font;
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    const float s = ctx.transform >= 0 ? 1.0f : std::fabs(ctx.scale.y);
    const float size = appliedSize_ * s;
    const float ascent = f->Ascent(appliedSize_), descent = f->Descent(appliedSize_);
    for (const Line& l : lines_) {
        DrawCommand& cmd = Emit(out, DrawKind::Text, ctx);
        const Rect box{l.pen.x, l.pen.y + descent, l.width, ascent - descent};
        cmd.rect = ToDrawSpace(box, ctx);
        cmd.baseline = ctx.transform >= 0 ? l.pen : Vector2(ctx.world * Vector4(l.pen, 0.0f, 1.0f)) + ctx.offset;
        cmd.font = f;
        cmd.text = std::string_view(text_).substr(l.begin, l.end - l.begin);
        cmd.fontSize = size;
        cmd.color = c;
        cmd.textStyle.outlineWidth = outlineWidth * s;
        cmd.textStyle.outlineColor = outlineColor;
        cmd.textStyle.outlineColor.a *= ctx.alpha;
        cmd.textStyle.lineSpacing = lineSpacing;
    }
}

} // namespace eng::ui
