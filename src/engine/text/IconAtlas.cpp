/*
 * Draws the game's emoji icons into one grid texture and publishes each cell as a sprite. Load
 * first tries the cached picture and its JSON manifest; when either is unusable, Render draws the
 * icons from the emoji font and writes a new cache. A signature made of the icon list and the cell
 * sizes ties the cache to this code. Both ways end in Register, which fills the static state that
 * Get and texture read. With a picture on disk, the texture may drop its pixels after upload and
 * fetch them again through a callback.
 */
#include "engine/text/IconAtlas.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <nlohmann/json.hpp>

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/text/Fonts.h"

namespace Engine {

namespace {
// Part of the signature: raising it makes existing caches be drawn again, for changes to the
// drawing that the icon list and the sizes do not show.
constexpr int ManifestVersion = 2;

// A null texture means nothing is loaded yet; Load checks just that.
struct AtlasState {
    TexturePtr texture;
    std::map<std::string, SpritePtr> sprites;
    bool fromCache = false;
};
AtlasState& A() {
    static AtlasState a;
    return a;
}

// Spells out whatever decides the layout, in list order, because cells are handed out in that
// order. The coin adds "|coin=129689" and the cook "|cook=129489+8205+127859". Swapping two icons
// therefore invalidates the cache as surely as adding one.
std::string ListSignature() {
    std::string sig = std::to_string(ManifestVersion) + ":" + std::to_string(IconAtlas::Cell) + ":" +
                      std::to_string(IconAtlas::IconSize);
    for (auto& i : IconAtlas::DefaultIcons()) {
        sig += "|" + i.name + "=" + std::to_string(std::uint32_t(i.codepoint));
        for (char32_t c : i.joined) sig += "+" + std::to_string(std::uint32_t(c));
    }
    return sig;
}

// Rows of cells and no more: rounding up to a power of two left a quarter of the picture empty, twice
// over (the CPU copy and the driver's).
int AtlasHeight() {
    // Division rounded up: with 8 columns, 17 icons give (17 + 7) / 8 = 3 rows. The maximum below
    // keeps the texture from having no height when the list is empty.
    int rows = int((IconAtlas::DefaultIcons().size() + IconAtlas::Columns - 1) / IconAtlas::Columns);
    return std::max(1, rows) * IconAtlas::Cell;
}

// Declared ahead because the restore callback below draws the icons again when the cached picture
// is gone.
TexturePtr Draw(std::map<std::string, IconAtlas::CellRect>& cells);

// Once the driver holds the atlas its pixels can come again from the cache's picture (or the font).
void ReleaseAfterUpload(Texture& tex, const std::string& dir) {
    // No mip chain: icons are drawn at about half a cell or larger, where bilinear looks the same, and the
    // chain was a third more of the largest texture in the driver.
    tex.filter = Texture::Filter::Bilinear;
    // A window under 640 pixels on its shorter side shows nearly every icon at under 96 pixels (the
    // popups' large ones at up to 160, a little softer): the driver's copy there is three quarters of
    // the size, 4.7 MB instead of 8.4.
    tex.smallCopyBelow = 640;
    tex.smallCopyScale = 0.75f;
    const std::string png = IconAtlas::PngPath(dir);
    const int w = tex.width(), h = tex.height();
    tex.releaseAfterUpload = true;
    // Path and size are captured by value, since the callback runs long after this call. The
    // texture itself is not captured, so the callback does not keep its own owner alive.
    tex.restore = [png, w, h](std::vector<std::uint8_t>& pixels) {
        auto again = std::filesystem::exists(png) ? Texture::Load(png) : nullptr;
        // The sprites hold pixel rectangles for this exact size, so a picture of another size
        // cannot stand in, even if it loads well.
        if (!again || again->width() != w || again->height() != h) {
            std::map<std::string, IconAtlas::CellRect>
                cells;  // the cache went away: drawn again, in the same cells
            again = Draw(cells);
        }
        // On failure the caller's pixels are left untouched.
        if (!again || again->width() != w || again->height() != h) return false;
        pixels = again->pixels();
        return true;
    };
}

using CellRect = IconAtlas::CellRect;

// Needs A().texture to be set already: the sprites refer to it and the flip uses its height.
// Sprites of an earlier atlas are dropped from the local map first.
void Register(const std::map<std::string, CellRect>& cells) {
    auto& a = A();
    a.sprites.clear();
    // Cells count rows from the top, sprite rectangles from the bottom: in a texture 512 high, a
    // cell at y 0 with height 128 starts at 512 - 0 - 128 = 384.
    int H = a.texture->height();
    for (auto& [name, c] : cells) {
        // Bottom-up for GL.
        Rect r(float(c.x), float(H - c.y - c.h), float(c.w), float(c.h));
        auto sprite = std::make_shared<Sprite>(a.texture, r, glm::vec2(0.5f), float(IconAtlas::IconSize));
        // The shared registry knows the sprite as "icons/coin", while Get looks it up as plain
        // "coin".
        sprite->name = "icons/" + name;
        a.sprites[name] = sprite;
        Sprites::Register(sprite->name, sprite);
    }
}

// The state is changed only after both files have proved usable, so a false return leaves it as it
// was and Load can go on to draw.
bool LoadCache(const std::string& dir) {
    std::ifstream in(IconAtlas::ManifestPath(dir), std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Loaded before the manifest is judged, because the cells are checked against the picture's
    // real size.
    auto tex = Texture::Load(IconAtlas::PngPath(dir));
    if (!tex) return false;
    auto cells = IconAtlas::ReadManifest(text, tex->width(), tex->height());
    if (!cells) return false;
    tex->name = "icons";
    ReleaseAfterUpload(*tex, dir);
    A().texture = tex;
    Register(*cells);
    return true;
}

// Resamples a premultiplied BGRA bitmap into the cell (box filter), centred, aspect kept.
void Blit(const FT_Bitmap& bm, Texture& tex, int cellX, int cellY) {
    // Each target pixel averages the source pixels beneath it, weighted by the area they share.
    // With an IconSize of 68, a bitmap 136 wide gets scale 0.5, and target column 3 covers source
    // columns 6 to 8.
    int sw = int(bm.width), sh = int(bm.rows);
    if (sw <= 0 || sh <= 0) return;
    float scale = float(IconAtlas::IconSize) / float(std::max(sw, sh));
    // The longer side becomes IconSize. A very thin bitmap could round to nothing on the other
    // side, hence at least one pixel.
    int dw = std::max(1, int(std::lround(float(sw) * scale))),
        dh = std::max(1, int(std::lround(float(sh) * scale)));
    int ox = cellX + (IconAtlas::Cell - dw) / 2, oy = cellY + (IconAtlas::Cell - dh) / 2;  // oy: top-down
    auto& px = tex.pixels();
    int H = tex.height();
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            float sx0 = float(x) / scale, sx1 = float(x + 1) / scale, sy0 = float(y) / scale,
                  sy1 = float(y + 1) / scale;
            double acc[4] = {0, 0, 0, 0}, wsum = 0;
            // Rounded outwards, so source pixels covered in part count too, and limited to the
            // bitmap, since rounding the target size up can reach past its edge.
            for (int yy = int(sy0); yy < std::min(sh, int(std::ceil(sy1))); ++yy)
                for (int xx = int(sx0); xx < std::min(sw, int(std::ceil(sx1))); ++xx) {
                    float wx = std::min(sx1, float(xx + 1)) - std::max(sx0, float(xx));
                    float wy = std::min(sy1, float(yy + 1)) - std::max(sy0, float(yy));
                    double w = double(wx) * double(wy);
                    if (w <= 0) continue;
                    const unsigned char* p =
                        bm.buffer + long(yy) * bm.pitch + xx * 4;  // B G R A, premultiplied
                    // Swaps blue and red: FreeType delivers BGRA, the texture holds RGBA.
                    acc[0] += p[2] * w;
                    acc[1] += p[1] * w;
                    acc[2] += p[0] * w;
                    acc[3] += p[3] * w;
                    wsum += w;
                }
            // No source pixel lies under this one; it keeps what the texture had.
            if (wsum <= 0) continue;
            // Averaging is done on premultiplied colour, so transparent pixels do not pull the
            // result towards their own colour. The division by alpha then restores the plain
            // colour: 64 at alpha 128 becomes 64 * 255 / 128, stored as 127.
            double a = acc[3] / wsum;
            // The texture is bottom-up while oy and y count from the top, so the first row of the
            // top cell lands near H - 1.
            size_t i = (size_t(H - 1 - (oy + y)) * size_t(tex.width()) + size_t(ox + x)) * 4;
            for (int k = 0; k < 3; ++k)
                px[i + size_t(k)] =
                    std::uint8_t(a > 0 ? std::clamp(acc[k] / wsum * 255.0 / a, 0.0, 255.0) : 0);
            px[i + 3] = std::uint8_t(std::clamp(a, 0.0, 255.0));
        }
}

// Transparent pixels next to coloured ones take their colour, so filtering does not draw dark rims.
void BleedEdges(Texture& tex) {
    int w = tex.width(), h = tex.height();
    auto& px = tex.pixels();
    // Each pass carries colour one pixel further out, so three passes make a rim of three pixels.
    for (int pass = 0; pass < 3; ++pass) {
        // Reads from a copy, so a pass sees only the result of the one before. Working in place
        // would smear colour along the scan direction within a single pass.
        auto src = px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
                // Fully transparent and black marks a pixel without colour. Pixels filled by an
                // earlier pass have colour and so become sources for the next one. Alpha is not
                // written, so the visible shape stays the same.
                if (src[i + 3] != 0 || (src[i] | src[i + 1] | src[i + 2]) != 0) continue;
                int n = 0, sum[3] = {0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        size_t j = (size_t(yy) * size_t(w) + size_t(xx)) * 4;
                        if (src[j + 3] == 0 && (src[j] | src[j + 1] | src[j + 2]) == 0) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += src[j + size_t(k)];
                        ++n;
                    }
                // The plain mean of the coloured neighbours: reds of 200 and 100 give 150. Without
                // such a neighbour the pixel waits for a later pass.
                if (n)
                    for (int k = 0; k < 3; ++k) px[i + size_t(k)] = std::uint8_t(sum[k] / n);
            }
    }
}

// The glyph the font's ligature table (GSUB, type 4, or inside type 7) makes of these glyphs; 0 when none.
// FreeType maps single code points only, and a joined emoji is such a ligature.
FT_UInt LigatureGlyph(FT_Face face, const std::vector<FT_UInt>& glyphs) {
    // Goes through the lookups in table order and returns the first ligature whose parts match the
    // whole sequence. Script and feature records are not consulted, so a ligature counts wherever
    // the font lists it.
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType reports the table's size. Ten bytes are the
    // header up to and including the lookup list's offset, read below at byte 8.
    if (glyphs.size() < 2 || FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length < 10)
        return 0;
    std::vector<std::uint8_t> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, table.data(), &length) != 0) return 0;
    // Every read is checked against the table's end: a damaged font gives no ligature, never a crash.
    auto u16 = [&](std::size_t at) -> std::optional<unsigned> {
        if (at + 2 > table.size()) return std::nullopt;
        return unsigned(table[at]) << 8 | table[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::optional<std::size_t> {
        auto hi = u16(at), lo = u16(at + 2);
        if (!hi || !lo) return std::nullopt;
        return std::size_t(*hi) << 16 | *lo;
    };
    // Finds the glyph's position in a coverage table, which then selects its ligature set. Format
    // 1 lists single glyphs. Format 2 lists ranges with a start index: for the range 40 to 50
    // starting at 7, glyph 43 gives 7 + 43 - 40 = 10.
    auto coverage = [&](std::size_t at, FT_UInt glyph) -> std::optional<unsigned> {
        auto format = u16(at), count = u16(at + 2);
        if (!format || !count) return std::nullopt;
        for (unsigned i = 0; i < *count; ++i) {
            if (*format == 1) {
                if (auto g = u16(at + 4 + 2 * i); g && *g == glyph) return i;
            } else if (*format == 2) {
                auto first = u16(at + 4 + 6 * i), last = u16(at + 6 + 6 * i), index = u16(at + 8 + 6 * i);
                if (first && last && index && glyph >= *first && glyph <= *last)
                    return *index + glyph - *first;
            }
        }
        return std::nullopt;
    };
    const auto listOffset = u16(8);
    if (!listOffset) return 0;
    const std::size_t list = *listOffset;
    // An unreadable count becomes 0 and ends its loop at once. An unreadable offset becomes 0 as
    // well and points back at the enclosing table, where reads are still checked.
    const unsigned lookups = u16(list).value_or(0);
    for (unsigned i = 0; i < lookups; ++i) {
        const std::size_t lookup = list + u16(list + 2 + 2 * i).value_or(0);
        const unsigned type = u16(lookup).value_or(0), subtables = u16(lookup + 4).value_or(0);
        for (unsigned k = 0; k < subtables; ++k) {
            std::size_t sub = lookup + u16(lookup + 6 + 2 * k).value_or(0);
            unsigned kind = type;
            // Type 7 is a wrapper: it names the real type and gives a 32-bit offset, counted from
            // the wrapper itself, for subtables too far away for 16 bits.
            if (kind == 7) {
                kind = u16(sub + 2).value_or(0);
                sub += u32(sub + 4).value_or(0);
            }
            if (kind != 4) continue;
            const auto index = coverage(sub + u16(sub + 2).value_or(0), glyphs[0]);
            if (!index) continue;
            // Offsets are relative to the table that holds them: the set to the subtable, and each
            // ligature to its set.
            const std::size_t set = sub + u16(sub + 6 + 2 * *index).value_or(0);
            const unsigned ligatures = u16(set).value_or(0);
            for (unsigned n = 0; n < ligatures; ++n) {
                const std::size_t lig = set + u16(set + 2 + 2 * n).value_or(0);
                // The component count includes the first glyph, although the table does not store
                // it, because coverage has matched it already. For three glyphs the two others
                // stand at lig + 4 and lig + 6.
                const auto result = u16(lig), components = u16(lig + 2);
                if (!result || !components || *components != glyphs.size()) continue;
                bool same = true;
                for (std::size_t c = 1; c < glyphs.size() && same; ++c)
                    same = u16(lig + 2 + 2 * c) == glyphs[c];
                if (same) return *result;
            }
        }
    }
    return 0;
}

// The icons drawn from the emoji font into a new atlas; null (logged) when the font cannot be used.
TexturePtr Draw(std::map<std::string, CellRect>& cells) {
    // Opens a FreeType library of its own, so it works without Fonts::Initialize and can run again
    // later from the restore callback.
    std::string path = Fonts::FindFontFile("NotoColorEmoji.ttf");
    if (path.empty()) {
        Debug::LogError(
            "Font NotoColorEmoji.ttf not found (package fonts-noto-color-emoji); icons are not drawn.");
        return nullptr;
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        Debug::LogError("Emoji font cannot be opened: " + path);
        // The library may have started even though the font did not open.
        if (lib) FT_Done_FreeType(lib);
        return nullptr;
    }
    // The font is used through its ready-made bitmap sizes. The first one is taken, and Blit
    // scales it to the icon size.
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        Debug::LogError("Emoji font has no bitmap strike: " + path);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(IconAtlas::Columns * IconAtlas::Cell, AtlasHeight());
    tex->name = "icons";
    int slot = 0;
    // The slot advances only for icons that were drawn, so a missing one leaves no gap; the spare
    // cells are at the end. The same list and font give the same cells, which the restore callback
    // depends on.
    for (auto& icon : IconAtlas::DefaultIcons()) {
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(icon.codepoint));
        // A joined icon without a ligature ends with index 0 and is skipped, so the cook is not
        // shown as a mere worker.
        if (index != 0 && !icon.joined.empty()) {
            std::vector<FT_UInt> glyphs{index};
            for (char32_t c : icon.joined) glyphs.push_back(FT_Get_Char_Index(face, FT_ULong(c)));
            index = LigatureGlyph(face, glyphs);
        }
        // Blit reads four bytes per pixel, so a glyph in another pixel mode must not reach it.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) {
            Debug::LogWarning("Icon not in the emoji font: " + icon.name);
            continue;
        }
        int cx = (slot % IconAtlas::Columns) * IconAtlas::Cell,
            cy = (slot / IconAtlas::Columns) * IconAtlas::Cell;
        // Copied at once: the bitmap belongs to the face and is replaced by the next
        // FT_Load_Glyph.
        Blit(face->glyph->bitmap, *tex, cx, cy);
        cells[icon.name] = CellRect{cx, cy, IconAtlas::Cell, IconAtlas::Cell};
        ++slot;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    BleedEdges(*tex);
    tex->MarkChanged();
    return tex;
}

// False only when the icons could not be drawn. A cache that cannot be written costs a warning,
// and the icons of this run work all the same.
bool Render(const std::string& dir) {
    std::map<std::string, CellRect> cells;
    TexturePtr tex = Draw(cells);
    if (!tex) return false;
    // Before Register, which takes the texture from the state.
    A().texture = tex;
    Register(cells);

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    nlohmann::json j;
    j["signature"] = ListSignature();
    j["image"] = std::filesystem::path(IconAtlas::PngPath(dir)).filename().string();
    j["width"] = tex->width();
    j["height"] = tex->height();
    j["icons"] = nlohmann::json::object();
    // Stored as [x, y, w, h] with y counted from the top, the form ReadManifest expects back.
    for (auto& [name, c] : cells) j["icons"][name] = {c.x, c.y, c.w, c.h};
    // The picture first, then the manifest that vouches for it.
    std::string tmpPng = IconAtlas::PngPath(dir) + ".tmp";
    // Both files are written under a ".tmp" name and renamed once complete, so a half-written one
    // does not appear under the final name.
    if (tex->SavePng(tmpPng)) {
        std::filesystem::rename(tmpPng, IconAtlas::PngPath(dir), ec);
        std::ofstream out(IconAtlas::ManifestPath(dir) + ".tmp");
        out << j.dump(1);
        out.close();
        if (out)
            std::filesystem::rename(IconAtlas::ManifestPath(dir) + ".tmp", IconAtlas::ManifestPath(dir), ec);
        if (ec)
            Debug::LogWarning("Icon atlas cache cannot be written in " + dir);
        else
            ReleaseAfterUpload(*tex, dir);
    } else {
        // ReleaseAfterUpload is left out here, since there is no new picture to fetch the pixels
        // from.
        Debug::LogWarning("Icon atlas cache cannot be written in " + dir);
    }
    return true;
}
}  // namespace

std::string IconAtlas::ManifestSignature() {
    return ListSignature();
}

// All or nothing: one malformed cell refuses the whole manifest, and Load then draws afresh.
// Bounds come from the size passed in, not from the "width" and "height" stored in the file.
std::optional<std::map<std::string, CellRect>> IconAtlas::ReadManifest(std::string_view text, int width,
                                                                       int height) {
    // With exceptions turned off, broken JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto signature = j.find("signature");
    if (signature == j.end() || !signature->is_string() || signature->get<std::string>() != ListSignature())
        return std::nullopt;
    const auto icons = j.find("icons");
    if (icons == j.end() || !icons->is_object()) return std::nullopt;
    // Icons of the list that are absent here do not refuse the manifest, since Draw leaves out
    // those the font lacks.
    std::map<std::string, CellRect> cells;
    for (auto it = icons->begin(); it != icons->end(); ++it) {
        const auto& v = it.value();
        if (!v.is_array() || v.size() != 4) return std::nullopt;
        const auto x = Json::ToNumber<int>(v[0]), y = Json::ToNumber<int>(v[1]),
                   w = Json::ToNumber<int>(v[2]), h = Json::ToNumber<int>(v[3]);
        if (!x || !y || !w || !h) return std::nullopt;
        // In a picture 1024 wide, a cell at x 896 may be at most 1024 - 896 = 128 wide; 129 is
        // refused.
        const CellRect c{*x, *y, *w, *h};
        // Compared as differences: a sum of two stored ints may not fit.
        if (c.x < 0 || c.y < 0 || c.w <= 0 || c.h <= 0 || c.w > width - c.x || c.h > height - c.y)
            return std::nullopt;
        cells[it.key()] = c;
    }
    return cells;
}

// The order decides the cells, and any edit changes the signature, so the cache is drawn again.
// Names must differ, because cells and sprites are kept in maps by name. The third field holds
// further code points to be joined to the first, as for the cook.
const std::vector<IconAtlas::Icon>& IconAtlas::DefaultIcons() {
    static const std::vector<Icon> icons = {
        // currencies
        {"coin", 0x1FA99},
        {"gem", 0x1F48E},
        {"heart", 0x2764},
        {"energy", 0x26A1},
        {"cash", 0x1F4B5},
        {"moneybag", 0x1F4B0},
        // products
        {"apple", 0x1F34E},
        {"bread", 0x1F35E},
        {"milk", 0x1F95B},
        {"cheese", 0x1F9C0},
        {"meat", 0x1F969},
        {"fish", 0x1F41F},
        {"broccoli", 0x1F966},
        {"banana", 0x1F34C},
        {"grapes", 0x1F347},
        {"carrot", 0x1F955},
        {"cake", 0x1F370},
        {"candy", 0x1F36C},
        {"juice", 0x1F9C3},
        {"pizza", 0x1F355},
        {"coffee", 0x2615},
        {"egg", 0x1F95A},
        {"icecream", 0x1F366},
        {"shirt", 0x1F455},
        {"shoe", 0x1F45F},
        {"lipstick", 0x1F484},
        {"teddy", 0x1F9F8},
        {"phone", 0x1F4F1},
        {"pill", 0x1F48A},
        {"flower", 0x1F337},
        {"watermelon", 0x1F349},
        {"pineapple", 0x1F34D},
        {"croissant", 0x1F950},
        {"baguette", 0x1F956},
        {"pretzel", 0x1F968},
        {"birthday_cake", 0x1F382},
        {"butter", 0x1F9C8},
        {"tea", 0x1F375},
        {"water", 0x1F4A7},
        {"soda", 0x1F964},
        {"headphones", 0x1F3A7},
        {"laptop", 0x1F4BB},
        {"battery", 0x1F50B},
        {"crab", 0x1F980},
        {"shrimp", 0x1F990},
        {"lobster", 0x1F99E},
        {"oyster", 0x1F9AA},
        {"hotdog", 0x1F32D},
        {"meat_bone", 0x1F356},
        {"drumstick", 0x1F357},
        {"bacon", 0x1F953},
        {"doughnut", 0x1F369},
        {"cookie", 0x1F36A},
        {"chocolate", 0x1F36B},
        {"lollipop", 0x1F36D},
        // emotions
        {"happy", 0x1F60A},
        {"sad", 0x1F622},
        {"angry", 0x1F620},
        {"love", 0x1F60D},
        {"neutral", 0x1F610},
        {"wow", 0x1F62E},
        // buttons and world
        {"cart", 0x1F6D2},
        {"star", 0x2B50},
        {"gift", 0x1F381},
        {"lock", 0x1F512},
        {"check", 0x2705},
        {"cross", 0x274C},
        {"gear", 0x2699},
        {"sound", 0x1F50A},
        {"mute", 0x1F507},
        {"music", 0x1F3B5},
        {"up", 0x2B06},
        {"ad", 0x1F4FA},
        {"clock", 0x23F1},
        {"store", 0x1F3EA},
        {"car", 0x1F697},
        {"bus", 0x1F68C},
        {"truck", 0x1F69A},
        {"box", 0x1F4E6},
        {"trophy", 0x1F3C6},
        {"rocket", 0x1F680},
        {"globe", 0x1F30D},
        {"sparkles", 0x2728},
        {"mall", 0x1F3EC},
        {"city", 0x1F3D9},
        {"worker", 0x1F9D1},
        {"cook", 0x1F9D1, U"\u200D\U0001F373"},
        {"receipt", 0x1F9FE},
        {"parking", 0x1F17F},
        {"placard", 0x1FAA7},
        // talents
        {"pig", 0x1F437},
        {"runner", 0x1F3C3},
        // special visitors and the tutorial
        {"crown", 0x1F451},
        {"guitar", 0x1F3B8},
        {"man", 0x1F468},
        {"grandma", 0x1F475},
        {"detective", 0x1F575},
        {"point_up", 0x1F446},
        {"point_down", 0x1F447},
        {"wave", 0x1F44B},
    };
    return icons;
}

// Drawing, loading and restoring take their paths from here and from ManifestPath, so they agree
// on the files.
std::string IconAtlas::PngPath(const std::string& dir) {
    return (std::filesystem::path(dir) / "icons.png").string();
}
std::string IconAtlas::ManifestPath(const std::string& dir) {
    return (std::filesystem::path(dir) / "icons.json").string();
}

bool IconAtlas::Load(const std::string& cacheDir) {
    // Once an atlas is present the folder is not looked at; loading from another one needs Reset
    // first. After a failed Load the texture is still null, so the next call tries again.
    if (A().texture) return true;
    if (LoadCache(cacheDir)) {
        A().fromCache = true;
        return true;
    }
    A().fromCache = false;
    return Render(cacheDir);
}

bool IconAtlas::loadedFromCache() {
    return A().fromCache;
}
TexturePtr IconAtlas::texture() {
    return A().texture;
}
// Takes the name without the "icons/" prefix. Null before Load, for unknown names and for icons
// the font did not have.
SpritePtr IconAtlas::Get(const std::string& name) {
    auto it = A().sprites.find(name);
    return it == A().sprites.end() ? nullptr : it->second;
}
void IconAtlas::Reset() {
    // Clears the local state only; the entries made in the Sprites registry are not removed here.
    A() = AtlasState{};
}

}  // namespace Engine
