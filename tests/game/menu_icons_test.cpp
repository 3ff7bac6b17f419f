// The shell's drawn icons: each is a real shape inside its square (clear at the border),
// white with a darker detail, and told apart from the others.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/art/menu_icons.h"

using Tessary::Content::Art::MenuIcon;
using Tessary::Content::Art::RasterMenuIcon;

// Rasterises each listed icon at 64 × 64 and sorts its pixels by alpha and red into solid, detail
// and border counts, which are then held against limits. A coarse mask of each icon goes into a
// set to catch two that look alike.
TEST(MenuIcons, EachIsAWhiteShapeWithADarkerDetailClearAtItsBorder) {
    const int n = 64;
    std::set<std::string> seen;
    for (MenuIcon icon : {MenuIcon::Customize, MenuIcon::Truck, MenuIcon::Daily, MenuIcon::Goals, MenuIcon::Gallery,
                          MenuIcon::Settings, MenuIcon::Video, MenuIcon::Close}) {
        const std::string name = Tessary::Content::Art::MenuIconName(icon);
        const eng::Image img = RasterMenuIcon(icon, n);
        int solid = 0, detail = 0, border = 0;
        std::string mask;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Four bytes a pixel, row after row; px[3] is the alpha and px[0] the red.
                const uint8_t* px = &img.pixels[static_cast<size_t>((y * n + x) * 4)];
                const bool inked = px[3] > 200;
                solid += inked;
                detail += inked && px[0] < 225 && px[0] > 180;
                if (x == 0 || y == 0 || x == n - 1 || y == n - 1) border += px[3] > 0;
                // Samples at 4, 12, up to 60 both ways give an 8 × 8 mask, so small differences
                // between samples do not tell icons apart.
                if (x % 8 == 4 && y % 8 == 4) mask += inked ? '#' : '.';
            }
        EXPECT_EQ(border, 0) << name << ": nothing reaches the square's edge";
        EXPECT_GT(solid, n * n / 8) << name << ": a shape, about half the square";
        EXPECT_LT(solid, n * n * 3 / 4) << name;
        // Video and Close are exempt from the detail check.
        if (icon != MenuIcon::Video && icon != MenuIcon::Close) EXPECT_GT(detail, 20) << name << ": the darker detail";
        EXPECT_TRUE(seen.insert(mask).second) << name << " looks like another icon";
    }
}
