#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Measures text for layout. The renderer's FreeType module installs the real one; the fallback gives
// every code point half the font size (a full em for wide scripts) so headless layout is deterministic.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of a UTF-8 run, in the same units as fontSize.
    virtual float MeasureWidth(std::string_view utf8, float fontSize, const std::string& font, bool bold,
                               bool italic) = 0;
    // Distance between baselines of two lines at lineSpacing 1.
    virtual float LineHeight(float fontSize, const std::string& font) = 0;
    // Baseline distance below the line's top.
    virtual float Ascent(float fontSize, const std::string& font) { return fontSize * 0.8f; }

    // The measurer in use (never null). Set null to return to the fallback; the caller keeps ownership.
    static TextMeasurer& Current();
    static void SetCurrent(TextMeasurer* measurer);
};

class FallbackTextMeasurer : public TextMeasurer {
public:
    float MeasureWidth(std::string_view utf8, float fontSize, const std::string& font, bool bold,
                       bool italic) override;
    float LineHeight(float fontSize, const std::string& font) override { return fontSize * 1.2f; }
};

// A piece of text with one style.
struct TextRun {
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 14;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

// Parses <color=...>, <b>, <i> and <size=N> markup into runs (tags nest; unknown or broken tags stay
// as literal text, as they would print). `base` gives the style outside any tag.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base);

// A placed run: position is the left end of its baseline in the text's local rect space.
struct PlacedRun {
    TextRun run;
    Vector2 position{0, 0};
    float width = 0;
};

struct TextLine {
    std::vector<PlacedRun> runs;
    float width = 0;
    float top = 0;  // local y of the line's top
    float height = 0;
};

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

    std::string text;
    std::string font = "NotoSans";
    float fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool supportRichText = true;

    Text() { raycastTarget = false; }

    template <class F>
    void Serialize(F& f) {
        SerializeGraphic(f);
        f("text", text)("font", font)("fontSize", fontSize)("fontStyle", fontStyle)("alignment", alignment);
        f("horizontalOverflow", horizontalOverflow)("verticalOverflow", verticalOverflow);
        f("lineSpacing", lineSpacing)("supportRichText", supportRichText);
    }

    std::vector<TextRun> Runs() const;
    // Lines laid out in the current rect (wrapped to its width when wrapping; truncated lines that do
    // not fit its height are dropped).
    std::vector<TextLine> Layout();
    // Lines wrapped to `width` (no wrapping for width <= 0).
    std::vector<TextLine> LayoutLines(float width) const;

    // Width without wrapping (the widest line); height wrapped to the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The text with the markup removed.
    std::string PlainText() const;
    // Whether the laid-out text stays inside its rect: no line wider than it, no more lines than it holds.
    bool FitsRect() const;

private:
    // Layout asks for the same lines several times a frame: the last result per kind of width is kept.
    struct LinesCache {
        bool valid = false;
        float width = 0;
        std::string text, font;
        float fontSize = 0, lineSpacing = 0;
        FontStyle fontStyle = FontStyle::Normal;
        bool supportRichText = true;
        HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
        Color color{1, 1, 1, 1};
        const TextMeasurer* measurer = nullptr;
        std::vector<TextLine> lines;
    };
    std::vector<TextLine> ComputeLines(float width) const;
    mutable LinesCache cache_[2];
};

}  // namespace Engine::UI
