// glacimel_contact_sheet OUT.png COLUMNS THUMB_WIDTH TITLE NAME=FILE...
//
// Lays pictures out in a grid of thumbnails, each captioned with its name, under a title
// line; a picture that is missing or unreadable leaves a grey cell with its name, so a gap
// in the sheet is plain to see. Thumbnails keep their picture's aspect; all cells are as
// tall as the tallest. The captions use a small built-in pixel font (letters, digits and
// a few marks), so the tool needs nothing but the image writer.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/image_io.h"

namespace {

// 5×7 glyphs, one byte per row, the top row first, bit 4 the leftmost column.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};

constexpr int kScale = 2;                  // font pixels per glyph pixel
constexpr int kCaption = 7 * kScale + 10;  // caption strip under each thumbnail
constexpr int kGap = 8;
const eng::Color kBackground{0.16f, 0.13f, 0.2f, 1.0f};
const eng::Color kMissing{0.45f, 0.43f, 0.5f, 1.0f};

// Images have row 0 at the bottom; the sheet is composed with y down and flipped on write.
void Put(eng::Image& img, int x, int yDown, eng::Color c) {
    if (x < 0 || yDown < 0 || x >= img.width || yDown >= img.height) return;
    img.SetPixel(x, img.height - 1 - yDown, c);
}

void Fill(eng::Image& img, int x, int y, int w, int h, eng::Color c) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) Put(img, x + i, y + j, c);
}

void DrawText(eng::Image& img, int x, int y, const std::string& text, eng::Color c) {
    for (char raw : text) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        const auto* g = std::find_if(std::begin(kFont), std::end(kFont), [ch](const Glyph& f) { return f.c == ch; });
        if (g != std::end(kFont))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col)) Fill(img, x + col * kScale, y + row * kScale, kScale, kScale, c);
        x += 6 * kScale;
    }
}

// Box-filtered downscale of `src` into the sheet at (x, y), w×h pixels.
void Blit(eng::Image& sheet, const eng::Image& src, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j) {
        const int sy0 = j * src.height / h, sy1 = std::max(sy0 + 1, (j + 1) * src.height / h);
        for (int i = 0; i < w; ++i) {
            const int sx0 = i * src.width / w, sx1 = std::max(sx0 + 1, (i + 1) * src.width / w);
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    // Rows counted from the top, like the sheet.
                    const eng::Color c = src.GetPixel(sx, src.height - 1 - sy);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            const float n = static_cast<float>((sy1 - sy0) * (sx1 - sx0));
            Put(sheet, x + i, y + j, {r / n, g / n, b / n, 1.0f});
        }
    }
}

struct Cell {
    std::string name;
    eng::Image image; // empty: missing
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: glacimel_contact_sheet OUT.png COLUMNS THUMB_WIDTH TITLE NAME=FILE...\n");
        return 2;
    }
    const std::string out = argv[1];
    const int columns = std::max(1, std::atoi(argv[2]));
    const int thumbW = std::max(16, std::atoi(argv[3]));
    const std::string title = argv[4];
    std::vector<Cell> cells;
    int thumbH = 0;
    for (int a = 5; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto eq = arg.find('=');
        Cell cell{eq == std::string::npos ? arg : arg.substr(0, eq), {}};
        if (eq != std::string::npos) {
            eng::ImageResult loaded = eng::LoadImageFile(arg.substr(eq + 1));
            if (loaded.ok()) cell.image = std::move(loaded.image);
        }
        if (!cell.image.empty()) thumbH = std::max(thumbH, cell.image.height * thumbW / cell.image.width);
        cells.push_back(std::move(cell));
    }
    if (thumbH == 0) thumbH = thumbW * 16 / 9;
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int header = 7 * kScale + 2 * kGap;
    eng::Image sheet;
    sheet.width = kGap + columns * (thumbW + kGap);
    sheet.height = header + rows * (thumbH + kCaption + kGap);
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    Fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    DrawText(sheet, kGap, kGap, title, eng::Color::White());
    for (size_t k = 0; k < cells.size(); ++k) {
        const int x = kGap + static_cast<int>(k % columns) * (thumbW + kGap);
        const int y = header + static_cast<int>(k / columns) * (thumbH + kCaption + kGap);
        const Cell& cell = cells[k];
        if (cell.image.empty()) {
            Fill(sheet, x, y, thumbW, thumbH, kMissing);
            DrawText(sheet, x + 6, y + thumbH / 2, "(none)", eng::Color::White());
        } else {
            const int h = cell.image.height * thumbW / cell.image.width;
            Blit(sheet, cell.image, x, y + (thumbH - h) / 2, thumbW, h);
        }
        DrawText(sheet, x, y + thumbH + 5, cell.name, eng::Color::White());
    }
    std::string error;
    if (!eng::WritePng(out, sheet, &error)) {
        std::fprintf(stderr, "glacimel_contact_sheet: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
