/*
 * Decodes UTF-8, draws glyphs with FreeType and answers the measuring questions of the UI. One
 * static state holds the open faces, the atlas, the glyph cache and the packing position.
 * Initialize must succeed first; until then GetGlyph returns an invalid glyph and the line metrics
 * come from fixed fractions. A cache miss in GetGlyph goes to Rasterise, which packs the bitmap
 * and may grow the atlas and rescale the stored uvs. Measuring uses the same cache, so it can add
 * glyphs to the atlas too.
 */
#include "engine/text/Fonts.h"

#include <ft2build.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include FT_FREETYPE_H

#include "engine/core/Log.h"

namespace Engine {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives its low bits and each following byte adds six: D0 90 starts as
            // 0x10 and becomes (0x10 << 6) | 0x10 = 0x410.
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or 0xF8 and above, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size()) {
                ok = false;
                break;
            }
            auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Skips the lead byte alone, so the byte that broke the sequence is read again as a
            // start: D0 41 gives U+FFFD and then 'A'.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Four-byte forms can carry values up to 0x1FFFFF, beyond the last code point.
        out.push_back(cp > 0x10FFFF ? char32_t(0xFFFD) : cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

// The atlas starts low and doubles its height as glyphs come: the Latin and Cyrillic letters of the game
// fill a few hundred rows, and the driver keeps a copy (with mipmaps) beside ours.
constexpr int AtlasSize = 2048;
constexpr int AtlasStartHeight = 256;
// Free pixels between neighbours, so filtering does not mix one glyph into the next.
constexpr int Padding = 3;

struct State {
    FT_Library library = nullptr;
    FT_Face faces[4] = {nullptr, nullptr, nullptr, nullptr};
    bool tried = false;
    bool ok = false;
    TexturePtr atlas;
    // A map, because GetGlyph hands out references to its entries and later insertions must not
    // move them.
    std::map<std::pair<int, char32_t>, Glyph> glyphs;
    // Shelf packing: the next free column, the lower edge of the current row and the tallest glyph
    // in it.
    int shelfX = Padding, shelfY = Padding, shelfH = 0;
    bool fullWarned = false;
    float ascender = 0, descender = 0, lineHeight = 0;  // at BasePixels
};

State& S() {
    static State s;
    return s;
}

// Bold italic falls back to bold, then regular; the other styles go straight to regular.
FT_Face FaceFor(Fonts::Style style) {
    auto& s = S();
    if (s.faces[style]) return s.faces[style];
    if (style == Fonts::BoldItalic && s.faces[Fonts::Bold]) return s.faces[Fonts::Bold];
    return s.faces[Fonts::Regular];
}

Glyph Rasterise(char32_t cp, Fonts::Style style) {
    auto& s = S();
    Glyph g;
    FT_Face face = FaceFor(style);
    if (!face) return g;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    // Index 0 means the face lacks the character. If the regular face lacks it too, index 0 is
    // loaded and shows that font's missing-glyph shape.
    if (index == 0 && face != s.faces[Fonts::Regular] && s.faces[Fonts::Regular]) {
        face = s.faces[Fonts::Regular];
        index = FT_Get_Char_Index(face, FT_ULong(cp));
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    // 16.16 fixed point, not rounded to whole pixels: 1638400 is 25 pixels.
    g.advance = float(face->glyph->linearHoriAdvance) / 65536.f;
    g.left = float(face->glyph->bitmap_left);
    g.top = float(face->glyph->bitmap_top);
    g.width = float(bm.width);
    g.height = float(bm.rows);
    g.valid = true;
    int w = int(bm.width), h = int(bm.rows);
    if (w == 0 || h == 0) return g;  // a space: advance only
    // The row is full: the next one starts above its tallest glyph. At shelfX 2030 a width of 20
    // needs 2053 columns, so it wraps.
    if (s.shelfX + w + Padding > AtlasSize) {
        s.shelfX = Padding;
        s.shelfY += s.shelfH + Padding;
        s.shelfH = 0;
    }
    while (s.shelfY + h + Padding > s.atlas->height() && s.atlas->height() < AtlasSize) {
        s.atlas->GrowHeight(s.atlas->height() * 2);
        for (auto& [key, glyph] : s.glyphs) {  // the same pixels, now half as far up
            // A glyph at row 64 of 256 has y 0.25, and 0.125 once the height is 512. A uv copied
            // out earlier no longer fits after this. The new glyph is not in the map yet and gets
            // its uv below from the final height.
            glyph.uv.y *= 0.5f;
            glyph.uv.height *= 0.5f;
        }
    }
    if (s.shelfY + h + Padding > AtlasSize) {
        if (!s.fullWarned) Debug::LogWarning("Glyph atlas is full; further glyphs are not drawn.");
        s.fullWarned = true;
        // The glyph stays valid with its advance, so the text keeps its spacing.
        g.width = g.height = 0;
        return g;
    }
    int ax = s.shelfX, ay = s.shelfY;
    auto& px = s.atlas->pixels();
    for (int row = 0; row < h; ++row) {
        // Steps by pitch, since FreeType's rows may be longer than the visible width.
        const unsigned char* src = bm.buffer + long(row) * bm.pitch;
        int ty = ay + (h - 1 - row);  // the atlas is bottom-up
        std::copy(src, src + w, px.begin() + long(ty) * AtlasSize + ax);
    }
    s.atlas->MarkChanged();
    s.shelfX += w + Padding;
    s.shelfH = std::max(s.shelfH, h);
    const float H = float(s.atlas->height());
    g.uv = Rect(float(ax) / AtlasSize, float(ay) / H, float(w) / AtlasSize, float(h) / H);
    return g;
}

}  // namespace

std::string Fonts::FindFontFile(const std::string& fileName) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("CARTS_FONT_DIR")) dirs.emplace_back(env);
    dirs.insert(dirs.end(),
                {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/noto", "/usr/share/fonts/opentype/noto",
                 "/usr/local/share/fonts", "/usr/share/fonts/TTF"});
    std::error_code ec;
    for (auto& d : dirs) {
        auto p = std::filesystem::path(d) / fileName;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool Fonts::Initialize() {
    auto& s = S();
    if (s.tried) return s.ok;
    // Set before the work, so a failure is remembered and not logged again until Shutdown clears
    // the state.
    s.tried = true;
    if (FT_Init_FreeType(&s.library) != 0) {
        Debug::LogError("FreeType cannot be initialised; texts are not drawn.");
        return false;
    }
    // In the order of Style, since the loop index becomes the index into faces.
    const char* files[4] = {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
                            "NotoSans-BoldItalic.ttf"};
    for (int i = 0; i < 4; ++i) {
        std::string path = FindFontFile(files[i]);
        if (path.empty()) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(s.library, path.c_str(), 0, &face) != 0) {
            Debug::LogWarning("Font cannot be opened: " + path);
            continue;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(BasePixels));
        s.faces[i] = face;
    }
    if (!s.faces[Regular]) {
        Debug::LogError(
            "Font NotoSans-Regular.ttf not found (package fonts-noto-core); texts are not drawn.");
        return false;
    }
    FT_Face f = s.faces[Regular];
    // Font units to pixels: at 1000 units per em, 500 units become 24 pixels.
    float scale = BasePixels / float(f->units_per_EM);
    s.ascender = float(f->ascender) * scale;
    s.descender = float(f->descender) * scale;
    s.lineHeight = float(f->height) * scale;
    s.atlas = std::make_shared<Texture>(AtlasSize, AtlasStartHeight, Texture::Format::Alpha8);
    s.atlas->name = "glyphs";
    s.atlas->filter = Texture::Filter::Trilinear;
    // Must come before the loops below: GetGlyph does nothing useful while ok is false.
    s.ok = true;
    // The common glyphs up front, so the first frames do not upload the atlas again and again.
    for (char32_t c = 32; c < 127; ++c) GetGlyph(c);
    for (char32_t c = 0x410; c < 0x450; ++c) GetGlyph(c);
    return true;
}

bool Fonts::available() {
    return S().ok;
}

const Glyph& Fonts::GetGlyph(char32_t cp, Style style) {
    static const Glyph none;
    auto& s = S();
    if (!s.ok) return none;
    auto key = std::make_pair(int(style), cp);
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end()) return it->second;
    // Failed glyphs are stored as well, so they are not tried again. The key holds the requested
    // style, even when another face drew the glyph.
    return s.glyphs.emplace(key, Rasterise(cp, style)).first->second;
}

TexturePtr Fonts::atlas() {
    return S().atlas;
}

float Fonts::Advance(char32_t cp, float fontSize, Style style) {
    return GetGlyph(cp, style).advance * fontSize / BasePixels;
}

float Fonts::MeasureWidth(std::string_view utf8, float fontSize, Style style) {
    float w = 0;
    for (char32_t c : DecodeUtf8(utf8)) w += GetGlyph(c, style).advance;
    // Summed at base size and scaled once: a sum of 96 at size 16 gives 96 * 16 / 48 = 32. Pairs
    // are not kerned.
    return w * fontSize / BasePixels;
}

float Fonts::Ascender(float fontSize) {
    // Without fonts, size 20 gives 16 above the baseline, 4 below it and a line of 24.
    return (S().ok ? S().ascender : BasePixels * 0.8f) * fontSize / BasePixels;
}
float Fonts::Descender(float fontSize) {
    return (S().ok ? S().descender : -BasePixels * 0.2f) * fontSize / BasePixels;
}
float Fonts::LineHeight(float fontSize) {
    return (S().ok ? S().lineHeight : BasePixels * 1.2f) * fontSize / BasePixels;
}

void Fonts::InstallMeasurer() {
    // Static, because the toolkit is given its address. If Initialize fails, the current measurer
    // stays in place.
    static FreeTypeTextMeasurer measurer;
    if (Initialize()) UI::TextMeasurer::SetCurrent(&measurer);
}

void Fonts::Shutdown() {
    auto& s = S();
    for (auto*& f : s.faces)
        if (f) {
            // Faces go before the library, which would free them itself and leave these handles
            // dangling. References from GetGlyph end with the state reset below.
            FT_Done_Face(f);
            f = nullptr;
        }
    if (s.library) FT_Done_FreeType(s.library);
    s = State{};
}

float FreeTypeTextMeasurer::MeasureWidth(std::string_view utf8, float fontSize, const std::string&, bool bold,
                                         bool italic) {
    // The font name is ignored: there is one family, and bold and italic pick the face.
    return Fonts::MeasureWidth(utf8, fontSize, Fonts::StyleOf(bold, italic));
}
float FreeTypeTextMeasurer::LineHeight(float fontSize, const std::string&) {
    return Fonts::LineHeight(fontSize);
}
float FreeTypeTextMeasurer::Ascent(float fontSize, const std::string&) {
    return Fonts::Ascender(fontSize);
}

}  // namespace Engine
