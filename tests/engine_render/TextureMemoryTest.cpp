#include <gtest/gtest.h>

#include "engine/render/Texture.h"

using namespace Engine;

// A texture gives its CPU copy back only when it can make it again, and any reader gets the pixels back.
TEST(TextureMemory, GivesItsPixelsBackOnlyWhenItCanMakeThemAgain) {
    Texture plain(4, 2);
    plain.SetPixel(1, 1, {1, 0, 0, 1});
    plain.ReleasePixels();  // no way back: kept
    EXPECT_TRUE(plain.holdsPixels());
    EXPECT_FLOAT_EQ(plain.GetPixel(1, 1).r, 1.f);

    Texture atlas(4, 2);
    int restored = 0;
    atlas.restore = [&](std::vector<std::uint8_t>& px) {
        ++restored;
        px.assign(4 * 2 * 4, 0);
        px[(1 * 4 + 3) * 4 + 1] = 255;  // green at (3, 1)
        return true;
    };
    atlas.ReleasePixels();
    EXPECT_FALSE(atlas.holdsPixels());
    EXPECT_FLOAT_EQ(atlas.GetPixel(3, 1).g, 1.f) << "a reader gets the pixels made again";
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(atlas.holdsPixels());
    EXPECT_EQ(atlas.pixels().size(), 4u * 2u * 4u);
    EXPECT_EQ(restored, 1) << "made again once, not per read";
}

// A picture that cannot be made again (its file went away) reads as transparent, it never crashes.
TEST(TextureMemory, AFailedRestoreGivesTransparentPixelsOfTheRightSize) {
    for (bool wrongSize : {false, true}) {
        Texture t(8, 8, Texture::Format::Alpha8);
        t.name = "gone";
        t.restore = [&](std::vector<std::uint8_t>& px) {
            if (!wrongSize) return false;
            px.assign(3, 255);
            return true;
        };
        t.ReleasePixels();
        EXPECT_EQ(t.pixels().size(), 64u) << wrongSize;
        EXPECT_FLOAT_EQ(t.GetPixel(2, 2).a, 0.f) << wrongSize;
    }
}

// Growing keeps every row where it was (rows count from the bottom) and changes the version for an upload.
TEST(TextureMemory, GrowingAddsClearRowsAtTheTop) {
    Texture t(2, 2, Texture::Format::Alpha8);
    t.SetPixel(1, 1, {1, 1, 1, 1});
    const auto v = t.version();
    t.GrowHeight(8);
    EXPECT_EQ(t.height(), 8);
    EXPECT_GT(t.version(), v);
    EXPECT_FLOAT_EQ(t.GetPixel(1, 1).a, 1.f);
    EXPECT_FLOAT_EQ(t.GetPixel(1, 7).a, 0.f);
    t.GrowHeight(4);  // never shrinks
    EXPECT_EQ(t.height(), 8);
}
