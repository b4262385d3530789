/*
 * Checks text decoding, glyph measuring and the icon atlas by reading the results back from the
 * CPU side, with no window involved. Fonts and IconAtlas are used through static calls and keep
 * their state between tests, so the icon tests reset the atlas and use a cache directory of their
 * own. They go round one cycle: load, compare pixels and rectangles, spoil or drop something, load
 * again and see where the image came from. Tests that need an installed font skip themselves when
 * it is absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/text/Fonts.h"
#include "engine/text/IconAtlas.h"
#include "engine/ui/Text.h"

using namespace Engine;

TEST(Utf8, DecodesLatinCyrillicEmojiAndReplacesBrokenBytes) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // The emoji's four bytes carry 3+6+6+6 bits: 0, 0x1F, 0x2A and 0x19 join to 0x1FA99. A broken
    // sequence costs one U+FFFD and must not swallow the byte after it, hence the "(" that
    // survives. The literal with 0xFF is split in two because "b" is a hex digit and would
    // otherwise be read as part of the escape.
    const Case cases[] = {
        {"Hi", U"Hi"},
        {"Привет", U"Привет"},
        {"\xF0\x9F\xAA\x99", U"\U0001FA99"},
        {"a\xC3", U"a\uFFFD"},  // cut in the middle
        {"\xC3(", U"\uFFFD("},  // bad continuation
        {"\xFF"
         "b",
         U"\uFFFD"
         "b"},  // never valid
        {"", U""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST(Fonts, MeasuresWhatItDrawsInLatinAndCyrillic) {
    if (!Fonts::Initialize()) GTEST_SKIP() << "Noto Sans is not installed (fonts-noto-core)";
    // Every Latin and Cyrillic letter has a glyph with ink.
    for (char32_t c : std::u32string(U"AZaz09ЖЯжяЁё")) {
        const Glyph& g = Fonts::GetGlyph(c);
        EXPECT_TRUE(g.valid);
        EXPECT_GT(g.width, 0) << std::uint32_t(c);
        EXPECT_GT(g.advance, 0);
    }
    // Widths must scale in proportion to the size, without rounding to whole pixels: twice the
    // size gives twice the width to within a thousandth.
    float w20 = Fonts::MeasureWidth("Касса 42", 20), w40 = Fonts::MeasureWidth("Касса 42", 40);
    EXPECT_NEAR(w40, 2 * w20, 1e-3f);
    EXPECT_GT(Fonts::MeasureWidth("WWWW", 20), Fonts::MeasureWidth("iiii", 20));
    EXPECT_GT(Fonts::MeasureWidth("Bold", 20, Fonts::Bold), Fonts::MeasureWidth("Bold", 20, Fonts::Regular));
    EXPECT_GT(Fonts::LineHeight(20), Fonts::Ascender(20));

    // The UI toolkit measures with the same numbers once the measurer is installed.
    Fonts::InstallMeasurer();
    auto& m = UI::TextMeasurer::Current();
    EXPECT_FLOAT_EQ(m.MeasureWidth("Касса 42", 20, "NotoSans", false, false), w20);
    EXPECT_FLOAT_EQ(m.LineHeight(20, "NotoSans"), Fonts::LineHeight(20));
    // The current measurer is global, so it is taken out again before the next test; m is not used
    // past this point.
    UI::TextMeasurer::SetCurrent(nullptr);
}

// Gives the icon tests an empty start: no loaded atlas and no cache directory on disk.
class IconAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's cache. Tests
        // in one process share the path, which is why it is removed both before and after.
        dir_ = std::filesystem::temp_directory_path() / ("carts-icons-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        IconAtlas::Reset();
    }
    void TearDown() override {
        IconAtlas::Reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(IconAtlasTest, RendersOnceThenLoadsTheCachedImage) {
    if (Fonts::FindFontFile("NotoColorEmoji.ttf").empty())
        GTEST_SKIP() << "Noto Color Emoji is not installed";
    // The directory does not exist yet, so Load has to create it and leave both the image and the
    // manifest there.
    ASSERT_TRUE(IconAtlas::Load(dir_.string()));
    EXPECT_FALSE(IconAtlas::loadedFromCache());
    ASSERT_TRUE(std::filesystem::exists(IconAtlas::PngPath(dir_.string())));
    ASSERT_TRUE(std::filesystem::exists(IconAtlas::ManifestPath(dir_.string())));
    SpritePtr coin = IconAtlas::Get("coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(Sprites::Find("icons/coin"), coin);
    // Copied by value, because it is compared with the rectangle found after the atlas is reset
    // and loaded from the cache.
    Rect rendered = coin->rect();
    // This centre pixel is the reference for the three later reads: after a release, after a
    // cached load and after the image file is gone.
    Color centre = coin->texture()->GetPixel(int(coin->rect().center().x), int(coin->rect().center().y));
    EXPECT_GT(centre.a, 0.9f);
    EXPECT_GT(centre.r, 0.6f) << "a golden coin";
    EXPECT_LT(centre.b, 0.5f);
    // Once the driver holds it the atlas gives its CPU copy back; the cache's picture brings it again.
    EXPECT_TRUE(coin->texture()->releaseAfterUpload);
    coin->texture()->ReleasePixels();
    // Must be checked before the next GetPixel, since that read brings the pixels back.
    EXPECT_FALSE(coin->texture()->holdsPixels());
    EXPECT_NEAR(coin->texture()->GetPixel(int(rendered.center().x), int(rendered.center().y)).r, centre.r,
                1.f / 255.f);

    IconAtlas::Reset();
    ASSERT_TRUE(IconAtlas::Load(dir_.string()));
    EXPECT_TRUE(IconAtlas::loadedFromCache());
    ASSERT_TRUE(IconAtlas::Get("coin"));
    EXPECT_EQ(IconAtlas::Get("coin")->rect(), rendered);
    Color cached =
        IconAtlas::Get("coin")->texture()->GetPixel(int(rendered.center().x), int(rendered.center().y));
    // One step of an 8-bit channel is allowed for the trip through the image file.
    EXPECT_NEAR(cached.r, centre.r, 1.f / 255.f);
    for (const char* name : {"gem", "heart", "happy", "sad", "apple", "cart", "pig", "runner"})
        EXPECT_TRUE(IconAtlas::Get(name)) << name;

    // A joined emoji is the font's ligature: the cook is drawn, and is not the plain person it starts with.
    SpritePtr cook = IconAtlas::Get("cook"), worker = IconAtlas::Get("worker");
    ASSERT_TRUE(cook && worker);
    int differing = 0;
    // Samples every fourth pixel both ways, as offsets from each icon's own corner. The bounds
    // come from the cook's cell, so the comparison relies on the worker's cell being as large.
    for (int y = 0; y < int(cook->rect().height); y += 4)
        for (int x = 0; x < int(cook->rect().width); x += 4) {
            const Color a = cook->texture()->GetPixel(int(cook->rect().x) + x, int(cook->rect().y) + y);
            const Color b = worker->texture()->GetPixel(int(worker->rect().x) + x, int(worker->rect().y) + y);
            differing +=
                std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) > 0.2f;
        }
    EXPECT_GT(differing, 40) << "the cook's hat and pan";

    // With the cache gone as well, the pixels are drawn again from the font, in the same cells.
    std::filesystem::remove(IconAtlas::PngPath(dir_.string()));
    // The manifest stays on disk and the atlas stays loaded; just the image file is missing when
    // the pixels are next wanted.
    auto atlas = IconAtlas::Get("coin")->texture();
    atlas->ReleasePixels();
    EXPECT_FALSE(atlas->holdsPixels());
    EXPECT_NEAR(atlas->GetPixel(int(rendered.center().x), int(rendered.center().y)).r, centre.r, 1.f / 255.f);
}

TEST_F(IconAtlasTest, DamagedCacheIsRenderedAgain) {
    if (Fonts::FindFontFile("NotoColorEmoji.ttf").empty())
        GTEST_SKIP() << "Noto Color Emoji is not installed";
    std::filesystem::create_directories(dir_);
    // The first manifest does not parse; the second does, but carries a signature that does not
    // match. Both must lead to a fresh render instead of a failed load.
    for (const char* manifest : {"{not json", R"({"signature":"old","icons":{}})"}) {
        IconAtlas::Reset();
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Load reads it.
        std::ofstream(IconAtlas::ManifestPath(dir_.string())) << manifest;
        std::ofstream(IconAtlas::PngPath(dir_.string())) << "not a png";
        ASSERT_TRUE(IconAtlas::Load(dir_.string())) << manifest;
        EXPECT_FALSE(IconAtlas::loadedFromCache());
        EXPECT_TRUE(IconAtlas::Get("coin"));
    }
    // A manifest whose rectangles leave the image is not trusted either.
    IconAtlas::Reset();
    // The last round of the loop rendered again and wrote a good manifest, which is now read back
    // and spoilt in one place.
    std::string text;
    {
        std::ifstream in(IconAtlas::ManifestPath(dir_.string()));
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto pos = text.find("\"coin\"");
    ASSERT_NE(pos, std::string::npos);
    // Puts digits in front of the first number of the coin's rectangle: a list starting [64 would
    // start [9999964, far outside any atlas, while the rest of the manifest stays as it was.
    text.insert(text.find('[', pos) + 1, "99999");
    std::ofstream(IconAtlas::ManifestPath(dir_.string())) << text;
    ASSERT_TRUE(IconAtlas::Load(dir_.string()));
    EXPECT_FALSE(IconAtlas::loadedFromCache());
}

// The glyph atlas starts low and grows as glyphs come; the glyphs rasterised before a growth still point at
// their own ink.
TEST(Fonts, GlyphsKeepTheirInkWhenTheAtlasGrows) {
    if (!Fonts::Initialize()) GTEST_SKIP() << "Noto Sans is not installed (fonts-noto-core)";
    // Adds up the alpha inside a glyph's cell and returns it with the cell's height in pixels. The
    // uv rectangle is a fraction of the atlas, so it is scaled by the size the atlas has at the
    // time of the call: if the height doubles, the same rows need half the uv.
    auto inkAt = [](const Glyph& g) {
        auto atlas = Fonts::atlas();
        int x0 = int(g.uv.x * float(atlas->width())), y0 = int(g.uv.y * float(atlas->height()));
        int w = int(std::lround(g.uv.width * float(atlas->width()))),
            h = int(std::lround(g.uv.height * float(atlas->height())));
        float sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) sum += atlas->GetPixel(x, y).a;
        return std::make_pair(sum, h);
    };
    // A copy that fits the atlas at its present size. After the growth the letter is looked up
    // again, since its uv must have changed with the height.
    const Glyph first = Fonts::GetGlyph(U'Ж', Fonts::Bold);
    const auto [inkBefore, rowsBefore] = inkAt(first);
    const int heightBefore = Fonts::atlas()->height();
    // Without ink here, the comparison at the end would pass on two empty cells.
    ASSERT_GT(inkBefore, 0.f);
    // The three loops ask for 57 + 64 + 94 = 215 glyphs, none of them in the plain bold style of
    // the letter under test.
    for (char32_t c = 0x391; c < 0x3CA; ++c) Fonts::GetGlyph(c, Fonts::Italic);  // Greek, another style
    for (char32_t c = 0x410; c < 0x450; ++c) Fonts::GetGlyph(c, Fonts::BoldItalic);
    for (char32_t c = 33; c < 127; ++c) Fonts::GetGlyph(c, Fonts::Italic);
    ASSERT_GT(Fonts::atlas()->height(), heightBefore) << "enough glyphs to grow the atlas";
    const auto [inkAfter, rowsAfter] = inkAt(Fonts::GetGlyph(U'Ж', Fonts::Bold));
    EXPECT_NEAR(inkAfter, inkBefore, 1e-3f);
    EXPECT_EQ(rowsAfter, rowsBefore);
}
