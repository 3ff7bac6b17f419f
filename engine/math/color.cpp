/*
 * Reads colours from hex text and blends between two colours, working on the stored components
 * directly with no colour space conversion.
 */
#include "engine/math/math.h"

namespace eng {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// Eight digits override the alpha argument; six keep it. "#FF800040" gives 1, 128/255, 0 and
// 64/255.
Color Color::FromHex(std::string_view hex, float alpha) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return {1.0f, 0.0f, 1.0f, 1.0f};
    float parts[4] = {0.0f, 0.0f, 0.0f, alpha};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int hi = HexDigit(hex[i * 2]);
        int lo = HexDigit(hex[i * 2 + 1]);
        if (hi < 0 || lo < 0) return {1.0f, 0.0f, 1.0f, 1.0f};
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    // Clamping keeps the result between a and b, so t = 1.5 gives b.
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace eng
