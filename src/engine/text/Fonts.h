#pragma once
#include <string>
#include <string_view>

#include "engine/render/Rect.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

namespace Engine {

// UTF-8 to code points; broken sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// One rasterised glyph of the atlas, in pixels of the atlas size (Fonts::BasePixels); scale by
// fontSize / BasePixels. `left` and `top` place the bitmap from the pen on the baseline (y up).
struct Glyph {
    bool valid = false;
    Rect uv;  // in the atlas, 0..1, bottom-up
    float left = 0, top = 0;
    float width = 0, height = 0;
    float advance = 0;
};

// The UI and world font: Noto Sans (Latin, Cyrillic, Greek) from the system, rasterised on demand into one
// alpha atlas that the GL backend uploads again when it grows.
class Fonts {
public:
    static constexpr float BasePixels = 48.f;
    enum Style { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

    // Finds and opens the font files (idempotent). False, with one logged error, when none is found:
    // then texts measure by the fallback and draw nothing.
    static bool Initialize();
    static bool available();
    // Where the fonts are looked for: $CARTS_FONT_DIR, then the system's Noto folders.
    static std::string FindFontFile(const std::string& fileName);

    static const Glyph& GetGlyph(char32_t codepoint, Style style = Regular);
    static TexturePtr atlas();

    static float Advance(char32_t codepoint, float fontSize, Style style = Regular);
    static float MeasureWidth(std::string_view utf8, float fontSize, Style style = Regular);
    static float Ascender(float fontSize);
    static float Descender(float fontSize);  // negative: below the baseline
    static float LineHeight(float fontSize);
    static Style StyleOf(bool bold, bool italic) { return Style((bold ? 1 : 0) | (italic ? 2 : 0)); }

    // Makes the UI toolkit measure text with these fonts.
    static void InstallMeasurer();
    static void Shutdown();
};

class FreeTypeTextMeasurer : public UI::TextMeasurer {
public:
    float MeasureWidth(std::string_view utf8, float fontSize, const std::string& font, bool bold,
                       bool italic) override;
    float LineHeight(float fontSize, const std::string& font) override;
    float Ascent(float fontSize, const std::string& font) override;
};

}  // namespace Engine
