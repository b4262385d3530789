/*
 * Checks how rects are placed: by anchors and pivots, by layout groups and by a content size
 * fitter, and how components hear of a size change. A test builds a tree under a canvas, calls
 * Canvas::ForceUpdateCanvases so that scaling and layout take effect, then compares world rects
 * with hand-worked numbers. World rects are in screen pixels with the origin at the lower left, so
 * positions given from the top are subtracted from the screen height of 1920. After a layout field
 * changes, the update has to run again before the rects are read.
 */
#include "UiFixture.h"

using namespace UiTest;

namespace {

class RectLayoutTest : public UiTestBase {};

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.05f) << what;
    EXPECT_NEAR(r.y, y, 0.05f) << what;
    EXPECT_NEAR(r.width, w, 0.05f) << what;
    EXPECT_NEAR(r.height, h, 0.05f) << what;
}

}  // namespace

TEST_F(RectLayoutTest, AnchorsAndPivotsGiveTheSameLayoutAtEveryScreenSize) {
    using Mode = CanvasScaler::ScreenMatchMode;
    struct Screen_ {
        int w, h;
        float match, scale;
        Mode mode = Mode::MatchWidthOrHeight;
    };
    // The width ratio is w / 1080 and the height ratio h / 1920. Match 0 takes the first, 1 the
    // second, and 0.5 their geometric mean: for 720x1600 the root of 0.667 * 0.833, about 0.745.
    // At 1280x720 the ratios are 1.185 and 0.375; Expand takes the smaller, Shrink the larger.
    const Screen_ screens[] = {
        {1080, 1920, 0, 1},
        {540, 960, 0, 0.5f},
        {1080, 2340, 0, 1},              // taller phone, width matched: the canvas grows taller
        {1080, 2340, 1, 2340 / 1920.f},  // height matched: the canvas grows narrower
        {720, 1600, 0.5f, std::sqrt((720 / 1080.f) * (1600 / 1920.f))},
        {1280, 720, 0, 720 / 1920.f, Mode::Expand},  // a desktop window: all of the reference fits
        {1280, 720, 0, 1280 / 1080.f, Mode::Shrink},
    };
    for (const auto& s : screens) {
        // The reset comes before the new size and canvas, so each pass builds its own tree and
        // uses no pointer from the pass before.
        Loop::ResetAll();
        Screen::SetSize(s.w, s.h);
        GameObject* canvas = MakeCanvas("Canvas", 0, s.match);
        canvas->GetComponent<CanvasScaler>()->screenMatchMode = s.mode;
        // Anchor and pivot are both the upper right corner, so the offset is the gap to the edges:
        // left is W - 20 - 200 and bottom is H - 30 - 100.
        auto* corner = MakeRect("corner", canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
        auto* stretch = MakeRect("stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // With anchors spread over the canvas the offsets are edge insets: left 10, bottom 20,
        // right 30, top 40, which leaves W - 40 by H - 60.
        stretch->SetOffsetMin({10, 20});
        stretch->SetOffsetMax({-30, -40});
        auto* bottom = MakeRect("bottom", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {300, 80});
        auto* nested =
            MakeRect("nested", stretch->gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {5, 0}, {50, 50});
        Canvas::ForceUpdateCanvases();

        const float k = s.scale;
        // Expected rects are worked out in reference units and multiplied by k at the end. For
        // 1280x720 under Expand, H is 1920 and W about 3413.
        const float W = float(s.w) / k, H = float(s.h) / k;  // the canvas in reference units
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h) + " match " +
                               std::to_string(s.match) + " mode " + std::to_string(int(s.mode));
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), k, 1e-4) << at;
        ExpectRect(canvas->GetComponent<RectTransform>()->worldRect(), 0, 0, float(s.w), float(s.h),
                   at + " canvas");
        ExpectRect(corner->worldRect(), (W - 220) * k, (H - 130) * k, 200 * k, 100 * k, at + " corner");
        ExpectRect(stretch->worldRect(), 10 * k, 20 * k, (W - 40) * k, (H - 60) * k, at + " stretch");
        ExpectRect(bottom->worldRect(), (W / 2 - 150) * k, 50 * k, 300 * k, 80 * k, at + " bottom");
        // The nested rect hangs on the middle of the stretched one's left edge, so x is 10 + 5,
        // and y is centred between 20 and H - 40: 950 when H is 1920.
        const float midY = (20 + (H - 40)) / 2;
        ExpectRect(nested->worldRect(), 15 * k, (midY - 25) * k, 50 * k, 50 * k, at + " nested");
        EXPECT_NEAR(stretch->offsetMin().x, 10, 1e-4);
        EXPECT_NEAR(stretch->offsetMax().y, -40, 1e-4);
    }
}

TEST_F(RectLayoutTest, TheTransformStaysThePlacement) {
    GameObject* canvas = MakeCanvas();
    auto* rt = MakeRect("panel", canvas, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {50, 50});
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rt->transform().position().x, 100, 1e-3);

    // A tween moving the Transform moves the element; its anchored position follows.
    rt->transform().SetLocalPosition(rt->transform().localPosition() + Vector3(30, -10, 0));
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rt->anchoredPosition.x, 130, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.y, 190, 1e-3);
    ExpectRect(rt->worldRect(), 130, 190, 50, 50, "moved by the Transform");

    // Scale on the Transform scales the drawn rect about the pivot.
    rt->transform().SetLocalScale({2, 2, 1});
    ExpectRect(rt->worldRect(), 130, 190, 100, 100, "scaled");

    // A rotated element still hit-tests in its own plane.
    rt->transform().SetLocalScale({1, 1, 1});
    // A quarter turn about the pivot at (130, 190) swings the square from x 130..180 to x 80..130,
    // with y still 190..240. So (120, 200) is now inside and (160, 200) outside.
    rt->transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(rt->ContainsScreenPoint({120, 200}));   // rotated left of the pivot
    EXPECT_FALSE(rt->ContainsScreenPoint({160, 200}));  // where it was before turning
}

TEST_F(RectLayoutTest, VerticalGroupStacksChildrenWithPaddingSpacingAndExpansion) {
    GameObject* canvas = MakeCanvas();
    auto* list = MakeRect("list", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 1000});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: rows start at x 10, are 400 - 10 - 20 wide and begin
    // 30 below the top.
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    group->childForceExpandHeight = false;
    const float heights[] = {100, 50, 80};
    std::vector<RectTransform*> rows;
    for (float h : heights) {
        auto* row =
            MakeRect("row", list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = h;
        rows.push_back(row);
    }
    // The hidden and ignored children come after the rows, so they could not shift them. What
    // would show them up is the surplus split three ways and the fitted height, where a fourth
    // child would add another spacing.
    auto* hidden =
        MakeRect("hidden", list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    hidden->gameObject()->SetActive(false);
    auto* ignored =
        MakeRect("ignored", list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {9, 9});
    ignored->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    Canvas::ForceUpdateCanvases();

    // Top of the list is at the top of the screen (1920); rows go down from the top padding.
    float top = 1920 - 30;
    // The bottoms come out at 1790, 1735 and 1650, each row starting 5 below the one before.
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectRect(rows[i]->worldRect(), 10, top - heights[i], 400 - 30, heights[i],
                   "row " + std::to_string(i));
        top -= heights[i] + 5;
    }
    ExpectRect(ignored->worldRect(), 200 - 4.5f, 1920 - 500 - 4.5f, 9, 9,
               "an ignored child keeps its own placement");

    // Flexible children share what is left; a content size fitter wraps the group's preferred height.
    group->childForceExpandHeight = true;
    Canvas::ForceUpdateCanvases();
    // Padding takes 70, and the rows with their two gaps 240, so 690 is left and each row gains
    // 230.
    const float surplus = 1000 - 70 - (100 + 50 + 80 + 10);
    EXPECT_NEAR(rows[0]->worldRect().height, 100 + surplus / 3, 0.05f);
    // Expansion stays on, but at the fitted height of 310 there is no surplus, so the rows return
    // to their preferred heights. The last bottom is again 1920 - 310 + 40 = 1650.
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(list->rect().height, 30 + 40 + 100 + 50 + 80 + 2 * 5, 0.05f);
    EXPECT_NEAR(rows[2]->worldRect().y, 1920 - list->rect().height + 40, 0.05f);
}

TEST_F(RectLayoutTest, HorizontalGroupAlignsUncontrolledChildren) {
    GameObject* canvas = MakeCanvas();
    auto* bar = MakeRect("bar", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 200});
    auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // Without size control the children keep their own sizes. Their anchors are stretched across
    // the bar, yet they are expected exactly 100 and 200 wide, so the group has to place them by
    // size and not by those anchors.
    group->childControlWidth = group->childControlHeight = false;
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    group->childAlignment = TextAnchor::MiddleCenter;
    group->spacing = 20;
    auto* a = MakeRect("a", bar->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    auto* b = MakeRect("b", bar->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    Canvas::ForceUpdateCanvases();
    // 320 wide together, centred in 1000: starts at 340; each centred vertically in 200.
    ExpectRect(a->worldRect(), 340, 75, 100, 50, "a");
    ExpectRect(b->worldRect(), 460, 50, 200, 100, "b");

    group->childAlignment = TextAnchor::LowerRight;
    Canvas::ForceUpdateCanvases();
    ExpectRect(b->worldRect(), 800, 0, 200, 100, "b at the lower right");
}

TEST_F(RectLayoutTest, GridPlacesCellsByColumnsCornerAndAxis) {
    GameObject* canvas = MakeCanvas();
    auto* grid = MakeRect("grid", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1000, 1000});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->padding = {20, 0, 30, 0};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(MakeRect("cell", grid->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}));

    struct Case {
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::StartAxis axis;
        int index, column, row;
    };
    // Column and row are counted from the upper left whatever the start corner, and seven cells in
    // three columns make three rows. Starting upper right, cell 0 is in column 2; starting lower
    // left, it is in row 2. Along the vertical axis cell 6 follows two full columns of three, so
    // it heads column 2.
    const Case cases[] = {
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::StartAxis::Horizontal, 0, 0, 0},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::StartAxis::Horizontal, 4, 1, 1},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::StartAxis::Horizontal, 6, 0, 2},
        {GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::StartAxis::Horizontal, 0, 2, 0},
        {GridLayoutGroup::Corner::LowerLeft, GridLayoutGroup::StartAxis::Horizontal, 0, 0, 2},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::StartAxis::Vertical, 4, 1, 1},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::StartAxis::Vertical, 6, 2, 0},
    };
    for (const auto& c : cases) {
        g->startCorner = c.corner;
        g->startAxis = c.axis;
        Canvas::ForceUpdateCanvases();
        const float x = 20 + 110.f * float(c.column);
        const float top = 1920 - 30 - 55.f * float(c.row);
        ExpectRect(cells[size_t(c.index)]->worldRect(), x, top - 50, 100, 50,
                   "cell " + std::to_string(c.index) + " corner " + std::to_string(int(c.corner)) + " axis " +
                       std::to_string(int(c.axis)));
    }
    // Flexible: as many columns as fit the width (9 of 110 in 980), so all seven share the first row.
    g->constraint = GridLayoutGroup::Constraint::Flexible;
    g->startCorner = GridLayoutGroup::Corner::UpperLeft;
    g->startAxis = GridLayoutGroup::StartAxis::Horizontal;
    Canvas::ForceUpdateCanvases();
    ExpectRect(cells[6]->worldRect(), 20 + 6 * 110, 1920 - 30 - 50, 100, 50, "flexible");
    // 350 less the left padding is 330: three cells need 320 and four would need 430. Cell 6 then
    // opens the third row.
    grid->sizeDelta.x = 350;  // three columns
    Canvas::ForceUpdateCanvases();
    ExpectRect(cells[6]->worldRect(), 20, 1920 - 30 - 2 * 55 - 50, 100, 50, "flexible, narrow");
    grid->sizeDelta.x = 1000;
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;

    // The grid's preferred height: three rows.
    grid->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(grid->rect().height, 30 + 3 * 50 + 2 * 5, 0.05f);
}

TEST_F(RectLayoutTest, TextSizesItsRowInAGroup) {
    GameObject* canvas = MakeCanvas();
    auto* list = MakeRect("list", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {200, 1000});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    auto* label = MakeRect("label", list->gameObject(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->fontSize = 20;                      // fallback measurer: 10 per character, 24 per line
    text->text = "aaaa bbbb cccc dddd eeee";  // 24 characters, 240 wide: wraps in 200
    // The row's height depends on its width, so the update must settle the width at 200 first.
    // That holds 20 characters: four words take 19 and the fifth wraps. Measured at the starting
    // width of 1, the height would be wrong.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(text->preferredWidth(), 240, 1e-3);
    EXPECT_NEAR(label->rect().width, 200, 1e-3);
    EXPECT_NEAR(label->rect().height, 48, 1e-3) << "two wrapped lines";
}

namespace {
// Counts the calls instead of setting a flag, so that a repeated notification fails the exact
// comparisons below.
class ResizeWatcher : public Component, public IRectTransformDimensionsChangeHandler {
    ENGINE_COMPONENT(ResizeWatcher)
public:
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};
}  // namespace

TEST_F(RectLayoutTest, ElementsHearWhenTheirRectChangesSize) {
    GameObject* canvas = MakeCanvas();
    auto* full = MakeRect("input", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* fixed = MakeRect("fixed", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* onFull = full->gameObject()->AddComponent<ResizeWatcher>();
    auto* onFixed = fixed->gameObject()->AddComponent<ResizeWatcher>();
    auto* onCanvas = canvas->AddComponent<ResizeWatcher>();
    // The first layout must not count as a change, and the second update shows that no late
    // notification follows it.
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(onFull->changes, 0) << "nothing changed yet";

    Screen::SetSize(1080, 2340);  // a taller phone, width matched: the canvas grows taller
    // Two updates follow one resize, so a count of exactly 1 also shows that the second reports
    // nothing again.
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(onCanvas->changes, 1);
    EXPECT_EQ(onFull->changes, 1);
    EXPECT_EQ(onFixed->changes, 0) << "its size does not follow the screen";
    fixed->sizeDelta = {200, 100};
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(onFixed->changes, 1);
}
