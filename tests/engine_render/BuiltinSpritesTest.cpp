#include <gtest/gtest.h>

#include "engine/render/Sprites.h"

using namespace Engine;

// Bilinear filtering at a cell's border reads the texel just outside it. Those texels repeat the cell's
// edge, so a stretched "ui/white" (the popups' dim) keeps its colour right to the screen's edge instead of
// fading into the transparent gap between cells.
TEST(BuiltinSprites, TexelsAroundEachCellRepeatItsEdge) {
    Sprites::InstallBuiltins();
    for (const char* name : {"ui/white", "ui/rounded", "ui/pill", "ui/circle", "ui/shadow", "fx/blob"}) {
        SCOPED_TRACE(name);
        SpritePtr s = Sprites::Find(name);
        ASSERT_TRUE(s);
        const Texture& tex = *s->texture();
        const Rect r = s->rect();
        const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width) - 1, y1 = int(r.y + r.height) - 1;
        int differ = 0;
        auto same = [&](int ox, int oy, int ix, int iy) {
            if (ox >= 0 && oy >= 0 && tex.GetPixel(ox, oy) != tex.GetPixel(ix, iy)) ++differ;
        };
        for (int x = x0; x <= x1; ++x) {
            same(x, y0 - 1, x, y0);
            same(x, y1 + 1, x, y1);
        }
        for (int y = y0; y <= y1; ++y) {
            same(x0 - 1, y, x0, y);
            same(x1 + 1, y, x1, y);
        }
        EXPECT_EQ(differ, 0);
    }
    SpritePtr white = Sprites::Find("ui/white");
    const Rect r = white->rect();
    EXPECT_EQ(white->texture()->GetPixel(int(r.x) - 1, int(r.y) - 1), Color(1, 1, 1, 1));
    EXPECT_EQ(white->texture()->GetPixel(int(r.x + r.width), int(r.y + r.height)), Color(1, 1, 1, 1));
}
