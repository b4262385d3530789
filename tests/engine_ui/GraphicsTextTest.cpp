/*
 * Checks what UI graphics produce as data: runs parsed from markup, laid-out text lines, image
 * meshes and the sorted draw list. Each test sets public fields on graphics or a base run, calls
 * the producing method directly and compares the result with hand-worked numbers. Where a mesh is
 * judged by its area or centre of mass, a different split into triangles still passes. Several
 * tests change one object step by step, so an early setting stays in force for later checks.
 */
#include <cmath>

#include "UiFixture.h"
#include "engine/render/Sprites.h"

using namespace UiTest;

namespace {
class GraphicsTextTest : public UiTestBase {};

// Sums half the absolute cross product of two edges of each triangle, so winding does not matter
// and overlapping triangles count twice. An empty index list gives 0, and the i + 2 bound keeps an
// incomplete last triple from being read.
float Area(const UIMesh& m) {
    float a = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                r = m.vertices[m.indices[i + 2]].position;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

// Averages the triangle centres weighted by area, so a finely split region pulls no harder than
// one large triangle. With no area the sum is still (0, 0), which is returned instead of being
// divided by zero.
Vector2 Centroid(const UIMesh& m) {
    Vector2 c(0, 0);
    float total = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                r = m.vertices[m.indices[i + 2]].position;
        float a = std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        c += (p + q + r) / 3.0f * a;
        total += a;
    }
    return total > 0 ? c / total : c;
}

// Writes each run as its text plus whatever differs from a white, size 20 base, so the base run
// used with it must match. Flags bring their own leading space, which is why bold text ending in a
// space shows two. Colours are rounded to bytes: alpha 0x80 prints as 128.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string s;
    for (auto& r : runs) {
        s += "[" + r.text;
        if (r.color != Color(1, 1, 1, 1))
            s += " c=" + std::to_string(int(std::lround(r.color.r * 255))) + "," +
                 std::to_string(int(std::lround(r.color.g * 255))) + "," +
                 std::to_string(int(std::lround(r.color.b * 255))) + "," +
                 std::to_string(int(std::lround(r.color.a * 255)));
        if (r.bold) s += " b";
        if (r.italic) s += " i";
        if (r.fontSize != 20) s += " s=" + std::to_string(int(r.fontSize));
        s += "]";
    }
    return s;
}
}  // namespace

TEST_F(GraphicsTextTest, RichTextMarkupBecomesRuns) {
    struct Case {
        const char* text;
        const char* runs;
    };
    // A closing tag restores the enclosing style, so yellow resumes after the nested blue. In the
    // crossed case the italic pair matches and both bold tags stay as text. The #fff case has no
    // suffix because Describe leaves white out.
    const Case cases[] = {
        {"plain", "[plain]"},
        {"<color=red>A</color>B", "[A c=255,0,0,255][B]"},
        {"<color=#00FF0080>x</color>", "[x c=0,255,0,128]"},
        {"<color=\"#0000ff\">q</color>", "[q c=0,0,255,255]"},
        {"<color=#fff>w</color>", "[w]"},
        {"<b>bold <i>both</i></b>", "[bold  b][both b i]"},
        {"<size=30>big</size> small", "[big s=30][ small]"},
        {"<color=yellow>a<color=blue>b</color>c</color>",
         "[a c=255,255,0,255][b c=0,0,255,255][c c=255,255,0,255]"},
        // What is not markup prints as written.
        {"<color=blue>unclosed", "[<color=blue>unclosed]"},
        {"a </color> b", "[a </color> b]"},
        {"<color=nonsense>x</color>", "[<color=nonsense>x</color>]"},
        {"<b><i>x</b></i>", "[<b>][x</b> i]"},
        {"1 < 2 > 0", "[1 < 2 > 0]"},
        {"<size=-3>x</size>", "[<size=-3>x</size>]"},
        {"", ""},
    };
    TextRun base;
    base.fontSize = 20;
    for (const auto& c : cases) EXPECT_EQ(Describe(ParseRichText(c.text, base)), c.runs) << c.text;

    // Markup colours keep the text's alpha.
    base.color = Color(1, 1, 1, 0.5f);
    auto runs = ParseRichText("<color=red>x</color>", base);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].color.a, 0.5f, 1e-6);
}

TEST_F(GraphicsTextTest, TextWrapsAlignsAndTruncatesInItsRect) {
    GameObject* canvas = MakeCanvas();
    // With both anchors on one point the size delta is the rect's size, so a line of 120 holds 12
    // characters. The middle pivot makes local x run from -60 to 60 and y from -50 to 50, and run
    // positions are measured there.
    auto* rt = MakeRect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 100});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = 20;  // fallback measurer: 10 per character, lines 24 apart, baseline 16 below the top
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color(0, 0, 0, 1);
    text->text = "<color=red>hello</color> world again";

    auto lines = text->Layout();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].width, 110, 1e-3) << "the space before the wrap is dropped";
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].run.text, "hello");
    EXPECT_EQ(lines[0].runs[0].run.color, Color(1, 0, 0, 1));
    EXPECT_EQ(lines[0].runs[1].run.text, " world");
    EXPECT_EQ(lines[0].runs[1].run.color, Color(0, 0, 0, 1));
    // Two lines of 24 centred in 100: the block's top is at 24.
    EXPECT_NEAR(lines[0].runs[0].position.x, -55, 1e-3);
    // The first baseline is 24 - 16 = 8, the next one 24 lower at -16. The second run starts where
    // the first ends, at -55 + 50 = -5.
    EXPECT_NEAR(lines[0].runs[0].position.y, 8, 1e-3);
    EXPECT_NEAR(lines[0].runs[1].position.x, -5, 1e-3);
    EXPECT_EQ(lines[1].runs[0].run.text, "again");
    EXPECT_NEAR(lines[1].runs[0].position.x, -25, 1e-3);
    EXPECT_NEAR(lines[1].runs[0].position.y, -16, 1e-3);
    // Preferred width is that of all 17 characters unwrapped, while preferred height counts the
    // two lines wrapped at the present width.
    EXPECT_NEAR(text->preferredWidth(), 170, 1e-3);
    EXPECT_NEAR(text->preferredHeight(), 48, 1e-3);
    EXPECT_EQ(text->PlainText(), "hello world again");

    text->text = "abcdefghijklmnop\nq";
    text->alignment = TextAnchor::UpperLeft;
    lines = text->Layout();
    ASSERT_EQ(lines.size(), 3u) << "a word longer than the line breaks, and newlines break";
    EXPECT_EQ(lines[0].runs[0].run.text, "abcdefghijkl");
    EXPECT_EQ(lines[1].runs[0].run.text, "mnop");
    EXPECT_EQ(lines[2].runs[0].run.text, "q");
    EXPECT_NEAR(lines[0].runs[0].position.x, -60, 1e-3);
    EXPECT_NEAR(lines[0].runs[0].position.y, 50 - 16, 1e-3);

    // A height of 50 holds two lines of 24; a third needs 72. The overflow switches add up:
    // vertical brings the third line back, then horizontal turns wrapping off and leaves the
    // newline as the one break.
    rt->sizeDelta = {120, 50};
    EXPECT_EQ(text->Layout().size(), 2u) << "lines below the rect are cut";
    text->verticalOverflow = Text::VerticalWrapMode::Overflow;
    EXPECT_EQ(text->Layout().size(), 3u);
    text->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_EQ(text->Layout().size(), 2u);

    // Cyrillic counts code points, not bytes.
    text->text = "Привет";
    EXPECT_NEAR(text->preferredWidth(), 60, 1e-3);
}

TEST_F(GraphicsTextTest, ImageMeshesForSimpleSlicedAndFilled) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("img", canvas, {0, 0}, {100, 100});
    // The same mesh goes through each build below, so BuildMesh has to replace its contents;
    // appending would add the areas up.
    UIMesh mesh;
    SpriteMetrics sprite;

    img->BuildMesh(sprite, mesh);
    EXPECT_NEAR(Area(mesh), 10000, 1e-2);

    img->type = Image::Type::Filled;
    struct FillCase {
        Image::FillMethod method;
        int origin;
        float amount;
        float area;
    };
    // Areas are out of 10000. Radial360 at 0.125 sweeps 45 degrees from the centre: a triangle
    // with legs of 50, so 1250. Radial180 at 0.25 is also 45 degrees, from the middle of an edge,
    // again with legs of 50. Radial90 at 0.5 cuts along a diagonal. A NaN amount must give no
    // area.
    const FillCase fills[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 2500},     {Image::FillMethod::Vertical, 1, 0.5f, 5000},
        {Image::FillMethod::Radial360, 0, 0.125f, 1250},     {Image::FillMethod::Radial360, 2, 0.25f, 2500},
        {Image::FillMethod::Radial360, 1, 0.5f, 5000},       {Image::FillMethod::Radial360, 3, 0.875f, 8750},
        {Image::FillMethod::Radial360, 0, 1, 10000},         {Image::FillMethod::Radial180, 0, 0.5f, 5000},
        {Image::FillMethod::Radial180, 0, 0.25f, 1250},      {Image::FillMethod::Radial90, 2, 0.5f, 5000},
        {Image::FillMethod::Radial90, 0, 1, 10000},          {Image::FillMethod::Horizontal, 0, 0, 0},
        {Image::FillMethod::Radial360, 0, std::nanf(""), 0},
    };
    for (const auto& f : fills) {
        img->fillMethod = f.method;
        img->fillOrigin = f.origin;
        img->fillAmount = f.amount;
        img->BuildMesh(sprite, mesh);
        EXPECT_NEAR(Area(mesh), f.area, 0.5f)
            << "method " << int(f.method) << " origin " << f.origin << " amount " << f.amount;
    }
    // Left fill reveals the left part with its UVs; a clockwise radial from the bottom sweeps to the left.
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->fillAmount = 0.25f;
    img->BuildMesh(sprite, mesh);
    for (auto& v : mesh.vertices) {
        EXPECT_LE(v.position.x, -25 + 1e-3);
        EXPECT_LE(v.uv.x, 0.25f + 1e-6);
    }
    // Amount 0.25 and origin 0 carry over, so the sweep covers the lower left quadrant, and
    // counterclockwise the lower right one.
    img->fillMethod = Image::FillMethod::Radial360;
    img->BuildMesh(sprite, mesh);
    EXPECT_LT(Centroid(mesh).x, 0);
    EXPECT_LT(Centroid(mesh).y, 0);
    img->fillClockwise = false;
    img->BuildMesh(sprite, mesh);
    EXPECT_GT(Centroid(mesh).x, 0);

    // Sliced: fixed corners with their part of the sprite, a stretched middle.
    img->type = Image::Type::Sliced;
    // The fill amount is still 0.25, yet the area must be the full 10000, so slicing ignores the
    // fill settings. Each of the nine patches has four vertices; vertex 2 is the first patch's
    // inner corner, 10 units in, with u = 10 / 40.
    sprite.size = {40, 40};
    sprite.border = {10, 10, 10, 10};
    img->BuildMesh(sprite, mesh);
    ASSERT_EQ(mesh.vertices.size(), 9u * 4);
    EXPECT_EQ(mesh.vertices[0].position, Vector2(-50, -50));
    EXPECT_EQ(mesh.vertices[2].position, Vector2(-40, -40));
    EXPECT_NEAR(mesh.vertices[2].uv.x, 0.25f, 1e-6);
    EXPECT_NEAR(Area(mesh), 10000, 1e-2);
    img->fillCenter = false;
    img->BuildMesh(sprite, mesh);
    EXPECT_NEAR(Area(mesh), 10000 - 80 * 80, 1e-2);
    // Borders wider than the rect shrink to fit.
    img->fillCenter = true;
    // Two borders of 10 need 20 but the width is 15, so each becomes 7.5. Unshrunk patches would
    // overlap and push the summed area over 1500.
    img->rectTransform()->sizeDelta = {15, 100};
    img->BuildMesh(sprite, mesh);
    EXPECT_NEAR(Area(mesh), 1500, 1e-2);
    for (auto& v : mesh.vertices) EXPECT_LE(std::abs(v.position.x), 7.5f + 1e-4);
}

TEST_F(GraphicsTextTest, DrawListFollowsCanvasOrderThenHierarchyWithAlphaAndClipping) {
    GameObject* front = MakeCanvas("Front", 2);
    GameObject* back = MakeCanvas("Back", 0);
    MakeImage("f1", front, {0, 0}, {100, 100});
    Image* b1 = MakeImage("b1", back, {0, 0}, {500, 500});
    Image* b2 = MakeImage("b2", b1->gameObject(), {0, 0}, {100, 100});
    auto* popup = MakeRect("popup", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The nested canvas sorts by its own 10, so n1 is drawn after Front at 2 although it sits
    // inside Back.
    auto* nested = popup->gameObject()->AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    MakeImage("n1", popup->gameObject(), {0, 0}, {50, 50});
    Image* b3 = MakeImage("b3", back, {0, 0}, {100, 100});
    b3->color.a = 0;  // invisible: not drawn
    // Same order as Back but later in the scene: drawn after it.
    GameObject* later = MakeCanvas("Later", 0);
    MakeImage("l1", later, {0, 0}, {10, 10});

    // A group fades b1's subtree; a hidden mask clips b2 without drawing itself.
    auto* group = b1->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    b1->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    b2->rectTransform()->sizeDelta = {900, 100};
    b2->tintColor = Color(1, 0, 0, 1);

    auto items = BuildDrawList();
    std::vector<std::string> names;
    for (auto& i : items) names.push_back(i.graphic->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"b2", "l1", "f1", "n1"}));
    ASSERT_EQ(items.size(), 4u);
    // Dropping l1 shifts the rest: from here 0 is b2, 1 is f1 and 2 is n1.
    items.erase(items.begin() + 1);
    EXPECT_NEAR(items[0].color.a, 0.5f, 1e-6);
    EXPECT_EQ(items[0].tint, Color(1, 0, 0, 0.5f));
    EXPECT_TRUE(items[0].clipped);
    // b1 is 500 wide around the screen's middle at 540, and b2's width of 900 does not widen the
    // clip.
    EXPECT_NEAR(items[0].clipRect.x, 540 - 250, 1e-3);
    EXPECT_NEAR(items[0].clipRect.width, 500, 1e-3);
    EXPECT_EQ(items[0].stencil, b1);
    EXPECT_FALSE(items[1].clipped);
    EXPECT_EQ(items[2].sortingOrder, 10);
    // localToWorld maps the local rect to screen pixels.
    const Vector4 corner = items[1].localToWorld * Vector4(items[1].rect.x, items[1].rect.y, 0, 1);
    EXPECT_NEAR(corner.x, 490, 1e-3);
    EXPECT_NEAR(corner.y, 910, 1e-3);
}

TEST_F(GraphicsTextTest, ImagesTakeSizeAndBordersFromTheSpriteRegistry) {
    Sprites::Register("test/panel", std::make_shared<Sprite>(nullptr, Rect(0, 0, 64, 32), Vector2(0.5f, 0.5f),
                                                             100.f, Vector4(8, 8, 8, 8)));
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("img", canvas, {0, 0}, {10, 10});
    // The image holds the sprite's registered name, so the one-argument BuildMesh gets size and
    // borders from the registry instead of from a SpriteMetrics passed in.
    img->sprite = "test/panel";
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(64, 32));
    EXPECT_EQ(img->preferredWidth(), 64);
    img->type = Image::Type::Sliced;
    UIMesh mesh;
    img->BuildMesh(mesh);
    ASSERT_EQ(mesh.vertices.size(), 9u * 4);
    EXPECT_EQ(mesh.vertices[2].position, Vector2(-32 + 8, -16 + 8));
    EXPECT_NEAR(mesh.vertices[2].uv.x, 8 / 64.f, 1e-6);

    // The rect keeps the 64 by 32 taken from the earlier sprite; the size that drops to 0 is the
    // sprite's own.
    img->sprite = "test/missing";
    img->BuildMesh(mesh);
    EXPECT_EQ(img->preferredWidth(), 0) << "an unknown sprite has no size of its own";
    EXPECT_NEAR(Area(mesh), 64 * 32, 1e-2) << "and draws as a plain rect";
    Sprites::Clear();
}
