// Text: a string drawn with a font inside its rectangle — aligned nine ways, wrapped or
// overflowing, optionally outlined (text over the 3D scene) and best-fitted. The line
// layout is cached and redone only when the text, the font, the size or the rectangle
// changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// The interface's font (DejaVu Sans Bold from the assets), loaded on first use with the
// current renderer (measuring only without one) and reloaded when the current renderer
// is another one (by id: a new renderer may sit at a freed one's address). Null, with an
// error logged once, when the file cannot be read. A replaced font is freed once its
// renderer is gone; while that renderer lives it is left in place, since nothing orders
// the renderer's end against ours.
const Font* DefaultFont();

class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);

    std::shared_ptr<Font> font;  // null: DefaultFont()
    float fontSize = 44.0f;      // reference pixels (em size)
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;    // × the font's line height
    // Best fit: the largest size in [min, max] whose lines fit the rectangle.
    bool resizeTextForBestFit = false;
    float resizeTextMinSize = 10.0f;
    float resizeTextMaxSize = 96.0f;
    // Outline around the glyphs, reference pixels (ART: 6 px #3A2C4A over the 3D scene).
    float outlineWidth = 0.0f;
    Color outlineColor = Color::FromHex("#3A2C4A");

    // The size used after best fit.
    float appliedFontSize() const;
    // Lines shown after wrapping and truncation.
    int lineCount() const;
    // Widest unwrapped line and the height of the lines at the current width.
    float preferredWidth() const;
    float preferredHeight() const;
    Vector2 preferredSize() const override { return {preferredWidth(), preferredHeight()}; }

    void Populate(DrawList& out, const DrawContext& ctx) const override;

private:
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        Vector2 pen{0.0f};  // local start of the baseline
        float width = 0.0f;
    };
    struct LayoutKey {
        uint64_t textVersion = 0;
        const Font* font = nullptr;
        float fontSize = 0.0f;
        float width = -1.0f, height = -1.0f, x = 0.0f, y = 0.0f;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode h = HorizontalWrapMode::Wrap;
        VerticalWrapMode v = VerticalWrapMode::Truncate;
        float lineSpacing = 1.0f;
        bool bestFit = false;
        float minSize = 0.0f, maxSize = 0.0f;
        bool operator==(const LayoutKey&) const = default;
    };
    const Font* ResolveFont() const;
    void EnsureLayout() const;
    // Lines of text_ at size within maxWidth (0: no wrapping) into wrapped_.
    int WrapCount(const Font& f, float size, float maxWidth) const;

    std::string text_;
    uint64_t textVersion_ = 1;
    mutable LayoutKey key_;
    mutable std::vector<TextLine> wrapped_;
    mutable std::vector<Line> lines_;
    mutable float appliedSize_ = 0.0f;
};

} // namespace eng::ui
