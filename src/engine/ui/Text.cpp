/*
 * Turns a string with optional colour, bold, italic and size markup into positioned lines of
 * styled runs. Text::Runs() builds the base style and passes the string to ParseRichText();
 * ComputeLines() cuts the runs into words, spaces and breaks, measures them with the current
 * TextMeasurer and fills lines downwards from a top of 0. LayoutLines() keeps those results in
 * cache_, and Layout() works on its own copy to drop lines that do not fit and align the rest in
 * the rect. The size queries read LayoutLines() directly, so they see the lines before truncation.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/FloatChars.h"
#include "engine/core/GameObject.h"
#include "engine/core/Strings.h"

namespace Engine::UI {

namespace {
// Shared by every Text. Only the pointer is kept, so an installed measurer has to be replaced or
// cleared before it is destroyed.
TextMeasurer* g_measurer = nullptr;

// Decodes one UTF-8 code point at i (advancing i); broken bytes count as one point each.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string falls back to its first byte, so s[i + k] below
    // stays in range.
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            len = 1;
            cp = c;
            break;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// Inclusive ranges for Hangul, CJK, fullwidth forms, symbols and emoji, which the fallback
// measurer counts as a full em.
bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0x1F000 && cp <= 0x1FAFF) ||
           (cp >= 0x2600 && cp <= 0x27BF);
}

struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};
// Names must be lower case here, because ParseMarkupColor() lowers the markup's value before
// comparing.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a colour name in any letter case or # with 3, 4, 6 or 8 hex digits, optionally in
// matching quotes. On failure out is left untouched, and ReadTag() relies on the result to decide
// whether the tag is markup at all.
bool ParseMarkupColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return false;
        for (char c : v)
            if (HexDigit(c) < 0) return false;
        // Alpha starts at 1 and stays there for the 3 and 6 digit forms, which fill only the first
        // three channels.
        float ch[4] = {1, 1, 1, 1};
        const bool shortForm = v.size() <= 4;
        const size_t n = shortForm ? v.size() : v.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // Multiplying by 17 doubles a short digit: f becomes 15 * 17 = 255 and 8 becomes 136,
            // so #f80 equals #ff8800.
            int value = shortForm ? HexDigit(v[k]) * 17 : HexDigit(v[2 * k]) * 16 + HexDigit(v[2 * k + 1]);
            ch[k] = float(value) / 255.0f;
        }
        out = Color{ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    const std::string lower = Strings::ToLower(v);
    for (const auto& n : kNamed) {
        if (lower == n.name) {
            out = Color{float((n.rgb >> 16) & 0xFF) / 255.0f, float((n.rgb >> 8) & 0xFF) / 255.0f,
                        float(n.rgb & 0xFF) / 255.0f, 1.0f};
            return true;
        }
    }
    return false;
}

struct Token {
    enum Kind { Literal, Open, Close } kind = Literal;
    std::string name;   // tag name
    std::string value;  // tag value or literal text
    std::string raw;    // the tag as written
    // Stays -1 for a tag without a partner, which ParseRichText() then prints from raw.
    int match = -1;     // the paired tag's index
};

// A tag at s[i] ('<'); false when it is not one we know.
bool ReadTag(std::string_view s, size_t i, Token& t, size_t& end) {
    const size_t close = s.find('>', i + 1);
    if (close == std::string_view::npos) return false;
    std::string_view body = s.substr(i + 1, close - i - 1);
    t.raw = std::string(s.substr(i, close - i + 1));
    end = close + 1;
    if (!body.empty() && body[0] == '/') {
        std::string_view name = body.substr(1);
        if (name != "color" && name != "b" && name != "i" && name != "size") return false;
        t.kind = Token::Close;
        t.name = std::string(name);
        return true;
    }
    const size_t eq = body.find('=');
    std::string_view name = body.substr(0, eq);
    if (name == "b" || name == "i") {
        if (eq != std::string_view::npos) return false;
    } else if (name == "color" || name == "size") {
        if (eq == std::string_view::npos || eq + 1 >= body.size()) return false;
        t.value = std::string(body.substr(eq + 1));
        if (name == "color") {
            Color c;
            if (!ParseMarkupColor(t.value, c)) return false;
        } else {
            float v = 0;
            auto [p, ec] = Engine::FloatFromChars(t.value.data(), t.value.data() + t.value.size(), v);
            // The whole value has to be a number, so 12px is refused. Writing !(v > 0) instead of
            // v <= 0 also refuses NaN.
            if (ec != std::errc() || p != t.value.data() + t.value.size() || !(v > 0) || v > 10000)
                return false;
        }
    } else {
        return false;
    }
    t.kind = Token::Open;
    t.name = std::string(name);
    return true;
}
}  // namespace

TextMeasurer& TextMeasurer::Current() {
    // Lives until the program ends, so the returned reference stays valid when no measurer is
    // installed.
    static FallbackTextMeasurer fallback;
    return g_measurer ? *g_measurer : fallback;
}
void TextMeasurer::SetCurrent(TextMeasurer* measurer) {
    g_measurer = measurer;
}

// Ignores font, bold and italic. At size 14 each Latin letter adds 7 and each wide character 14,
// so "ab" measures 14.
float FallbackTextMeasurer::MeasureWidth(std::string_view utf8, float fontSize, const std::string&, bool,
                                         bool) {
    float w = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F)) continue;  // joiners and variation selectors
        w += IsWide(cp) ? fontSize : fontSize * 0.5f;
    }
    return w;
}

// Works in three passes: split into tokens, pair the tags, then walk the tokens with a stack of
// styles. Pairing comes before styling because an opening tag may only change the style once its
// closing tag is known to exist.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base) {
    // Tokens first, then pair the tags; an unpaired tag prints as written.
    std::vector<Token> tokens;
    std::string literal;
    for (size_t i = 0; i < text.size();) {
        Token t;
        size_t end = 0;
        if (text[i] == '<' && ReadTag(text, i, t, end)) {
            if (!literal.empty()) tokens.push_back({Token::Literal, "", std::move(literal), "", -1});
            // A moved-from string has unspecified content, so it is cleared before it collects the
            // next literal.
            literal.clear();
            tokens.push_back(std::move(t));
            i = end;
        } else {
            literal += text[i++];
        }
    }
    if (!literal.empty()) tokens.push_back({Token::Literal, "", std::move(literal), "", -1});

    std::vector<int> stack;
    for (int k = 0; k < int(tokens.size()); ++k) {
        if (tokens[k].kind == Token::Open) {
            stack.push_back(k);
        } else if (tokens[k].kind == Token::Close) {
            // A closing tag pairs only with the innermost open tag, which keeps the pairs properly
            // nested. In <b><i>x</b> the </b> meets <i> on top of the stack, so no tag pairs and
            // the whole string prints as written.
            if (!stack.empty() && tokens[stack.back()].name == tokens[k].name) {
                tokens[k].match = stack.back();
                tokens[stack.back()].match = k;
                stack.pop_back();
            }
        }
    }

    std::vector<TextRun> runs;
    std::vector<TextRun> styles{base};
    auto emit = [&](const std::string& s) {
        if (s.empty()) return;
        const TextRun& st = styles.back();
        // Neighbouring pieces of equal style become one run, so an unpaired tag joins the text
        // around it. The fields are compared one by one because TextRun's == would compare the
        // text too.
        if (!runs.empty() && runs.back().color == st.color && runs.back().fontSize == st.fontSize &&
            runs.back().bold == st.bold && runs.back().italic == st.italic) {
            runs.back().text += s;
            return;
        }
        TextRun r = st;
        r.text = s;
        runs.push_back(std::move(r));
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Literal) {
            emit(t.value);
        } else if (t.match < 0) {
            emit(t.raw);
        } else if (t.kind == Token::Open) {
            // Starts from the enclosing style, so nested tags add up: <b><i>x</i></b> is bold and
            // italic.
            TextRun st = styles.back();
            if (t.name == "b") st.bold = true;
            if (t.name == "i") st.italic = true;
            if (t.name == "size") st.fontSize = std::strtof(t.value.c_str(), nullptr);
            if (t.name == "color") {
                Color c;
                // The result needs no check, since ReadTag() only lets a colour through after
                // parsing it successfully.
                ParseMarkupColor(t.value, c);
                // Markup alpha scales with the base alpha, so fading the Text fades coloured parts
                // too: alpha 0.5 in the markup over a base of 0.5 gives 0.25.
                c.a *= base.color.a;
                st.color = c;
            }
            styles.push_back(st);
        } else {
            // Paired tags are nested, so this removes exactly the style its opening tag pushed and
            // the base style stays at the bottom.
            styles.pop_back();
        }
    }
    return runs;
}

// Without rich text the string becomes a single run with its tags left in. Empty text gives no
// runs either way.
std::vector<TextRun> Text::Runs() const {
    TextRun base;
    base.color = color;  // markup colours replace it (keeping its alpha)
    base.fontSize = fontSize;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (!supportRichText) {
        base.text = text;
        if (text.empty()) return {};
        return {base};
    }
    return ParseRichText(text, base);
}

// Goes through Runs(), so unpaired or unknown tags remain in the result, just as they are drawn.
std::string Text::PlainText() const {
    std::string out;
    for (auto& r : Runs()) out += r.text;
    return out;
}

namespace {
// A word, a stretch of spaces or a line break. style points into the runs vector of
// ComputeLines(), which must neither change nor go away while pieces are in use.
struct Piece {
    std::string text;
    const TextRun* style;
    bool space;
    bool newline;
    float width;
};

// Extends the last run when the style matches, adding the measured widths instead of measuring the
// joined text again.
void AppendToLine(TextLine& line, const Piece& p) {
    if (!line.runs.empty() && line.runs.back().run.color == p.style->color &&
        line.runs.back().run.fontSize == p.style->fontSize && line.runs.back().run.bold == p.style->bold &&
        line.runs.back().run.italic == p.style->italic) {
        line.runs.back().run.text += p.text;
        line.runs.back().width += p.width;
    } else {
        PlacedRun r;
        r.run = *p.style;
        r.run.text = p.text;
        r.width = p.width;
        line.runs.push_back(std::move(r));
    }
    line.width += p.width;
}

// Keeps trailing spaces from shifting centred or right-aligned lines. A run of nothing but spaces
// is removed and the search goes on in the run before it; a run with text is cut and measured
// again. Looking for ' ' is enough because ComputeLines() has already turned tabs into spaces.
void TrimTrailingSpaces(TextLine& line, TextMeasurer& m, const std::string& font) {
    while (!line.runs.empty()) {
        auto& r = line.runs.back();
        size_t n = r.run.text.find_last_not_of(' ');
        if (n == std::string::npos) {
            line.width -= r.width;
            line.runs.pop_back();
            continue;
        }
        if (n + 1 < r.run.text.size()) {
            r.run.text.erase(n + 1);
            float w = m.MeasureWidth(r.run.text, r.run.fontSize, font, r.run.bold, r.run.italic);
            line.width -= r.width - w;
            r.width = w;
        }
        break;
    }
}
}  // namespace

std::vector<TextLine> Text::LayoutLines(float width) const {
    const TextMeasurer* measurer = &TextMeasurer::Current();
    // Wrapped and unwrapped requests have separate slots, so preferredWidth(), which asks for
    // width 0, does not evict the wrapped lines Layout() needs.
    LinesCache& c = cache_[width > 0 ? 1 : 0];
    // The key has to cover every input of ComputeLines(); a new field that affects lines must be
    // added here and stored below, or stale lines come back. Alignment and verticalOverflow are
    // absent because Layout() applies them to its own copy.
    if (c.valid && c.width == width && c.measurer == measurer && c.fontSize == fontSize &&
        c.lineSpacing == lineSpacing && c.fontStyle == fontStyle && c.supportRichText == supportRichText &&
        c.horizontalOverflow == horizontalOverflow && c.color == color && c.text == text && c.font == font)
        return c.lines;
    c.lines = ComputeLines(width);
    c.valid = true;
    c.width = width;
    c.measurer = measurer;
    c.fontSize = fontSize;
    c.lineSpacing = lineSpacing;
    c.fontStyle = fontStyle;
    c.supportRichText = supportRichText;
    c.horizontalOverflow = horizontalOverflow;
    c.color = color;
    c.text = text;
    c.font = font;
    return c.lines;
}

std::vector<TextLine> Text::ComputeLines(float width) const {
    TextMeasurer& m = TextMeasurer::Current();
    const std::vector<TextRun> runs = Runs();

    // Words, spaces and line breaks, each with its style.
    std::vector<Piece> pieces;
    for (const TextRun& r : runs) {
        const std::string& s = r.text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                // A break is a piece of its own, so a text ending in a newline gets an empty last
                // line.
                pieces.push_back({"", &r, false, true, 0});
                ++i;
                continue;
            }
            const bool space = s[i] == ' ' || s[i] == '\t';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && ((s[j] == ' ' || s[j] == '\t') == space)) ++j;
            std::string part = s.substr(i, j - i);
            // A tab is as wide as one space, and it is replaced before measuring so that the width
            // matches the stored text.
            if (space) std::replace(part.begin(), part.end(), '\t', ' ');
            const float w = m.MeasureWidth(part, r.fontSize, font, r.bold, r.italic);
            pieces.push_back({std::move(part), &r, space, false, w});
            i = j;
        }
    }

    const bool wrap = width > 0 && horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<TextLine> lines(1);
    auto newLine = [&] {
        TrimTrailingSpaces(lines.back(), m, font);
        lines.emplace_back();
    };
    // Words join the previous piece when there is no space between them (a word split across runs).
    bool lastWasWord = false;
    for (const Piece& p : pieces) {
        if (p.newline) {
            newLine();
            lastWasWord = false;
            continue;
        }
        TextLine& line = lines.back();
        if (p.space) {
            // Spaces at the start of a line are dropped, also after an explicit break.
            if (!line.runs.empty()) AppendToLine(line, p);
            lastWasWord = false;
            continue;
        }
        // Wrapping needs a space or a line start before the word: in ab<b>cd</b> the cd follows a
        // word piece and stays beside ab. The small tolerance keeps rounding from wrapping a word
        // that fits exactly.
        if (wrap && !line.runs.empty() && !lastWasWord && line.width + p.width > width + 1e-3f) {
            // Adding a line may move the vector's storage, so line must not be used after this;
            // the code below goes through lines.back().
            newLine();
        }
        if (wrap && p.width > width + 1e-3f) {
            // A word longer than the line breaks between code points.
            std::string chunk;
            for (size_t i = 0; i < p.text.size();) {
                size_t start = i;
                NextCodePoint(p.text, i);
                std::string next = chunk + p.text.substr(start, i - start);
                float w = m.MeasureWidth(next, p.style->fontSize, font, p.style->bold, p.style->italic);
                // A chunk takes at least one code point, however narrow the line. With the
                // fallback measurer, size 14 and width 20, "abcde" grows to ab (14), abc would be
                // 21, so the lines are ab, cd and e.
                if (!chunk.empty() && lines.back().width + w > width + 1e-3f) {
                    float cw = m.MeasureWidth(chunk, p.style->fontSize, font, p.style->bold, p.style->italic);
                    AppendToLine(lines.back(), {chunk, p.style, false, false, cw});
                    newLine();
                    chunk = p.text.substr(start, i - start);
                } else {
                    chunk = std::move(next);
                }
            }
            if (!chunk.empty()) {
                float cw = m.MeasureWidth(chunk, p.style->fontSize, font, p.style->bold, p.style->italic);
                AppendToLine(lines.back(), {chunk, p.style, false, false, cw});
            }
        } else {
            AppendToLine(lines.back(), p);
        }
        lastWasWord = true;
    }
    TrimTrailingSpaces(lines.back(), m, font);
    // Only a truly empty text has no lines. Text made of spaces or of empty tag pairs still yields
    // one line with a height.
    if (lines.size() == 1 && lines[0].runs.empty() && text.empty()) return {};

    // Line heights; positions relative to a top of 0 (the caller aligns).
    float y = 0;
    for (auto& line : lines) {
        // Starting from the Text's own size gives empty lines a height and keeps smaller markup
        // from shrinking a line; larger markup raises it.
        float size = fontSize;
        for (auto& r : line.runs) size = std::max(size, r.run.fontSize);
        line.height = m.LineHeight(size, font) * lineSpacing;
        line.top = y;
        const float ascent = m.Ascent(size, font);
        float x = 0;
        for (auto& r : line.runs) {
            // y points up, so lines go towards negative values. With the fallback measurer, size
            // 10 and lineSpacing 1, the baselines are at -8 and -20. Runs of different sizes share
            // the baseline of the largest.
            r.position = Vector2(x, y - ascent);
            x += r.width;
        }
        y -= line.height;
    }
    return lines;
}

std::vector<TextLine> Text::Layout() {
    RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect();
    std::vector<TextLine> lines = LayoutLines(r.width);
    // Whole lines are dropped from the first one that does not fit. This comes before total is
    // summed, so alignment places only the lines that remain.
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        float used = 0;
        size_t keep = 0;
        for (; keep < lines.size(); ++keep) {
            if (used + lines[keep].height > r.height + 1e-3f) break;
            used += lines[keep].height;
        }
        lines.resize(keep);
    }
    float total = 0;
    for (auto& l : lines) total += l.height;
    const int a = static_cast<int>(alignment);
    // Relies on TextAnchor listing rows of three from the top. MiddleRight is 5: 5 % 3 = 2 gives 1
    // (right) and 5 / 3 = 1 gives 0.5 (middle).
    const float hAlign = float(a % 3) * 0.5f;
    const float vAlign = float(a / 3) * 0.5f;
    // When the text is taller than the rect the difference is negative, so lower alignment spills
    // over the top and middle alignment over both edges.
    const float top = r.yMax() - (r.height - total) * vAlign;
    for (auto& line : lines) {
        const float dx = r.x + (r.width - line.width) * hAlign;
        line.top += top;
        for (auto& run : line.runs) run.position += Vector2(dx, top);
    }
    return lines;
}

// Measures all lines, including those Layout() would truncate, which is how cut-off text is
// noticed. Half a unit of overshoot is tolerated.
bool Text::FitsRect() const {
    RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect();
    float width = 0, height = 0;
    for (const auto& line : LayoutLines(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0)) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return width <= r.width + 0.5f && height <= r.height + 0.5f;
}

// Explicit line breaks still split the text here; only wrapping is off.
float Text::preferredWidth() const {
    float w = 0;
    for (auto& l : LayoutLines(0)) w = std::max(w, l.width);
    return w;
}

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    const float width = rt ? rt->rect().width : 0;
    float h = 0;
    // Width 0 means no wrapping to LayoutLines(), so a rect without width passes a tiny positive
    // one and wraps as tightly as possible.
    for (auto& l : LayoutLines(horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(width, 1e-3f) : 0))
        h += l.height;
    return h;
}

}  // namespace Engine::UI
