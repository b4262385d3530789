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

// The driver's smaller copy: only below the window size the texture names, only for colour pictures, and
// at least a pixel.
TEST(TextureMemory, UploadSizeShrinksOnlyBelowTheWindowSizeNamed) {
    Texture icons(1024, 2048);
    EXPECT_EQ(icons.UploadSize(540), glm::ivec2(1024, 2048)) << "no rule: always whole";
    icons.smallCopyBelow = 640;
    icons.smallCopyScale = 0.75f;
    EXPECT_EQ(icons.UploadSize(540), glm::ivec2(768, 1536));
    EXPECT_EQ(icons.UploadSize(639), glm::ivec2(768, 1536));
    EXPECT_EQ(icons.UploadSize(640), glm::ivec2(1024, 2048));
    EXPECT_EQ(icons.UploadSize(1080), glm::ivec2(1024, 2048));
    Texture glyphs(64, 64, Texture::Format::Alpha8);
    glyphs.smallCopyBelow = 640;
    EXPECT_EQ(glyphs.UploadSize(540), glm::ivec2(64, 64)) << "alpha masks stay whole";
    Texture tiny(2, 1);
    tiny.smallCopyBelow = 640;
    tiny.smallCopyScale = 0.f;
    EXPECT_EQ(tiny.UploadSize(100), glm::ivec2(1, 1));
}

// Area averaging: whole blocks average exactly, and a transparent neighbour (black, alpha 0) thins the
// alpha of an edge without darkening its colour.
TEST(TextureMemory, ResamplingAveragesAreasAndKeepsEdgeColours) {
    auto px = [](std::initializer_list<std::uint8_t> v) { return std::vector<std::uint8_t>(v); };
    // 2x2 -> 1x1: red, green, blue, white, all opaque.
    EXPECT_EQ(ResampleRGBA8(px({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}), 2, 2, 1, 1),
              px({128, 128, 128, 255}));
    // 2x1 -> 1x1: opaque orange beside a transparent black pixel.
    EXPECT_EQ(ResampleRGBA8(px({240, 120, 0, 255, 0, 0, 0, 0}), 2, 1, 1, 1), px({240, 120, 0, 128}));
    // 4x1 -> 3x1: each target pixel covers a source and a third (the middle one two thirds of two).
    EXPECT_EQ(ResampleRGBA8(px({0, 0, 0, 255, 60, 60, 60, 255, 30, 30, 30, 255, 90, 90, 90, 255}), 4, 1, 3, 1),
              px({15, 15, 15, 255, 45, 45, 45, 255, 75, 75, 75, 255}));
    // Wholly transparent: the plain average of the colours, alpha 0.
    EXPECT_EQ(ResampleRGBA8(px({10, 20, 30, 0, 30, 40, 50, 0}), 2, 1, 1, 1), px({20, 30, 40, 0}));
    // Too few source bytes or an empty target: transparent pixels of the target size, no crash.
    EXPECT_EQ(ResampleRGBA8(px({1, 2, 3}), 2, 2, 1, 1), px({0, 0, 0, 0}));
    EXPECT_TRUE(ResampleRGBA8(px({1, 2, 3, 4}), 1, 1, 0, 3).empty());
}
