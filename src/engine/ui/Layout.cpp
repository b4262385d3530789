/*
 * Sizes and places UI rectangles under layout groups. RebuildLayout handles the horizontal axis
 * completely before the vertical one, running CalcPass and then SetPass for each. CalcPass lets
 * each group add up its children's needs and store them in the layoutMin, layoutPreferred and
 * layoutFlexible fields of its own RectTransform. SetPass reads these back to fit and place
 * rectangles, and LayoutUtility reads them when a parent group asks about a nested one. The stored
 * values are therefore valid only after the calculating pass of the same axis. Axis 0 is
 * horizontal and axis 1 vertical throughout.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

namespace {
// Accepts a lower bound above the upper one, for which std::clamp is undefined. That happens when
// a child's minimum exceeds its group's size: 50 between 80 and 60 gives 80.
float ClampUnity(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

namespace LayoutUtility {
// A LayoutElement value of 0 or more replaces the group's computed minimum even when it is
// smaller: a group needing 50 with an element minimum of 20 reports 20. Without either, the
// minimum is 0.
float GetMinSize(RectTransform* rt, int axis) {
    if (!rt) return 0;
    GameObject* go = rt->gameObject();
    float v = 0;
    if (FirstLive(PartsOf(go).layoutGroups)) v = rt->layoutMin[axis];
    if (auto* le = FirstLive(PartsOf(go).layoutElements)) {
        const float m = axis == 0 ? le->minWidth : le->minHeight;
        if (m >= 0) v = m;
    }
    return v;
}

// Takes the largest wish among the group and the enabled graphics, then lets a LayoutElement
// replace it.
float GetPreferredSize(RectTransform* rt, int axis) {
    if (!rt) return 0;
    GameObject* go = rt->gameObject();
    float v = 0;
    if (FirstLive(PartsOf(go).layoutGroups)) v = rt->layoutPreferred[axis];
    for (auto* g : PartsOf(go).graphics)
        if (g->enabled()) v = std::max(v, axis == 0 ? g->preferredWidth() : g->preferredHeight());
    if (auto* le = FirstLive(PartsOf(go).layoutElements)) {
        const float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        if (p >= 0) v = p;
    }
    // Keeps preferred from falling below minimum, as the interpolation between the two expects: an
    // element preferring 40 with a minimum of 60 reports 60.
    return std::max(v, GetMinSize(rt, axis));
}

float GetFlexibleSize(RectTransform* rt, int axis) {
    if (!rt) return 0;
    GameObject* go = rt->gameObject();
    float v = 0;
    if (FirstLive(PartsOf(go).layoutGroups)) v = rt->layoutFlexible[axis];
    if (auto* le = FirstLive(PartsOf(go).layoutElements)) {
        const float f = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (f >= 0) v = f;
    }
    return std::max(v, 0.0f);
}
}  // namespace LayoutUtility

// Both passes use this same filter, so the sizes added up and the children placed agree. Only the
// child's own active flag is looked at, and the order of the result is the order of placement.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    if (!gameObject()) return out;
    for (GameObject* child : gameObject()->children()) {
        if (!child->activeSelf()) continue;
        auto* rt = PartsOf(child).rect;
        if (!rt) continue;
        if (auto* le = FirstLive(PartsOf(child).layoutElements); le && le->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// The values go on the group's own RectTransform, where its parent's group, a fitter and the
// group's own placing step find them. Without a RectTransform they are dropped.
void LayoutGroup::SetLayoutInput(float min, float preferred, float flexible, int axis) {
    if (auto* rt = PartsOf(gameObject()).rect) {
        rt->layoutMin[axis] = min;
        rt->layoutPreferred[axis] = preferred;
        rt->layoutFlexible[axis] = flexible;
    }
}

// Reads the alignment as row times 3 plus column and gives 0, 0.5 or 1 for start, middle or end. A
// value of 5 is column 2, row 1, so 1 horizontally and 0.5 vertically.
float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// Gives the distance from the left or top edge at which content starts. With 300 available,
// content of 200 and padding of 10 on each side, the surplus is 80, so centred content starts at
// 10 + 40 = 50. A negative surplus is shared out the same way, so centred content that is too
// large sticks out on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    auto* rt = PartsOf(gameObject()).rect;
    const float required =
        requiredSpaceWithoutPadding + float(axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = rt ? rt->rect().size()[axis] : 0;
    const float surplus = available - required;
    return float(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// Sets position and size together, for children whose size the group controls. The position counts
// from the parent's left or top edge.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
    if (!child) return;
    child->layoutDriven = true;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top,
                                         pos, size);
}

// Moves a child without changing its size, for groups that do not control that axis.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) const {
    if (!child) return;
    child->layoutDriven = true;
    // Anchors both ends to a single edge, left or top, so that the position below is measured from
    // there.
    child->anchorMin[axis] = child->anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    const float size = child->sizeDelta[axis];
    // Converts an edge distance to a pivot position. At pos 10 and pivot 0.5, a width of 100 gives
    // 60 and a height of 40 gives -30; the vertical value is negative because anchored positions
    // grow upwards.
    child->anchoredPosition[axis] =
        axis == 0 ? pos + size * child->pivot[axis] : -pos - size * (1 - child->pivot[axis]);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // An uncontrolled child counts with its present size as both minimum and preferred, so the
    // group reserves that room and never shrinks it.
    if (!controlSize) {
        min = child->sizeDelta[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Raises the share to at least 1 but keeps a larger one: 0 becomes 1 and 3 stays 3. For an
    // uncontrolled child this widens its cell, not the child.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = float(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the stacking direction: the height of a horizontal group or
    // the width of a vertical one. Children then lie side by side in that axis, so the largest
    // counts instead of the sum.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto children = LayoutChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // Each child added one spacing, but n children have only n - 1 gaps. Three children of 50 with
    // spacing 10 and total padding 20 need 20 + 180 - 10 = 190. An empty group added none, so
    // nothing is taken back.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInput(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the group's own rect to be final on this axis and CalcAlongAxis to have run for it. It
// must be called with the same isVertical as that step, since the stored totals are read as sums
// along the stacking direction.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    auto* rt = PartsOf(gameObject()).rect;
    if (!rt) return;
    const float size = rt->rect().size()[axis];
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignmentOnAxis = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto children = LayoutChildren();

    if (alongOtherAxis) {
        const float innerSize = size - float(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // A flexible child fills the inner size and any other stops at its preferred size, but
            // neither goes below its minimum. With an inner size of 180, a preferred width of 120
            // becomes 180 if flexible and stays 120 if not.
            const float required = ClampUnity(innerSize, min, flexible > 0 ? size : preferred);
            const float startOffset = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, startOffset, required);
            } else {
                // The child keeps its size and is aligned inside its cell: a width of 60 in an
                // expanded cell of 200, centred, is moved by 70.
                const float offsetInCell = (required - child->sizeDelta[axis]) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, startOffset + offsetInCell);
            }
        }
        return;
    }

    float pos = float(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    const float totalMin = rt->layoutMin[axis], totalPreferred = rt->layoutPreferred[axis],
                totalFlexible = rt->layoutFlexible[axis];
    // Room beyond the preferred sizes goes to flexible children if there are any; otherwise the
    // children stay together and the alignment moves them as a block.
    const float surplus = size - totalPreferred;
    if (surplus > 0) {
        if (totalFlexible == 0)
            pos = GetStartOffset(
                axis, totalPreferred - float(axis == 0 ? padding.horizontal() : padding.vertical()));
        else if (totalFlexible > 0)
            itemFlexibleMultiplier = surplus / totalFlexible;
    }
    float minMaxLerp = 0;
    // Tells how far the children get from minimum towards preferred. A size of 200 between totals
    // of 150 and 250 gives 0.5, so a child with 50 and 90 gets 70. Below the total minimum it
    // stays 0 and the children run past the edge. Equal totals would divide by zero, hence the
    // test.
    if (totalMin != totalPreferred)
        minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);

    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta[axis]) * alignmentOnAxis;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the cell's size, not the child's own, so an uncontrolled child in an
        // expanded cell still keeps the next one clear of that cell.
        pos += childSize + spacing;
    }
}

// Reports the size needed for whole columns or rows of fixed cells; what the children ask for
// themselves plays no part. The flexible share is 0 on both axes.
void GridLayoutGroup::CalculateLayout(int axis) {
    const int n = static_cast<int>(LayoutChildren().size());
    const int count = std::max(1, constraintCount);
    if (axis == 0) {
        int minColumns = 0, preferredColumns = 0;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = count;
        } else if (constraint == Constraint::FixedRowCount) {
            // Rounds up to whole columns: 7 children in 3 rows need 3. The small subtraction keeps
            // an exact division, such as 6 by 3, from being pushed to the next number by rounding.
            minColumns = preferredColumns = int(std::ceil(float(n) / float(count) - 0.001f));
        } else {
            minColumns = 1;
            // Aims for a roughly square grid: 10 children prefer 4 columns. The minimum is a
            // single column, since a flexible grid can wrap down to that.
            preferredColumns = int(std::ceil(std::sqrt(float(n))));
        }
        SetLayoutInput(
            float(padding.horizontal()) + (cellSize.x + spacing.x) * float(minColumns) - spacing.x,
            float(padding.horizontal()) + (cellSize.x + spacing.x) * float(preferredColumns) - spacing.x, 0,
            0);
        return;
    }
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = int(std::ceil(float(n) / float(count) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = count;
    } else {
        auto* rt = PartsOf(gameObject()).rect;
        // Relies on the width being final, which holds because RebuildLayout finishes the
        // horizontal axis first.
        const float width = rt ? rt->rect().width : 0;
        const float step = cellSize.x + spacing.x;
        // One spacing is added to the width because the last column has no gap after it. A width
        // of 340, padding 20, cells of 100 and spacing 10 give 330 / 110 = 3 columns; the 0.001
        // keeps such exact fits from losing a column to rounding.
        const int cellCountX =
            step > 0
                ? std::max(1,
                           int(std::floor((width - float(padding.horizontal()) + spacing.x + 0.001f) / step)))
                : 1;
        minRows = int(std::ceil(float(n) / float(cellCountX)));
    }
    const float minSpace = float(padding.vertical()) + (cellSize.y + spacing.y) * float(minRows) - spacing.y;
    SetLayoutInput(minSpace, minSpace, 0, 1);
}

void GridLayoutGroup::SetLayout(int axis) {
    if (axis != 1) return;  // both axes are placed once the heights are known
    auto* rt = PartsOf(gameObject()).rect;
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    if (!rt || n == 0) return;
    const float width = rt->rect().width, height = rt->rect().height;
    const int count = std::max(1, constraintCount);

    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = count;
        // Whole-number division rounded up: 7 children in 3 columns give 2 + 1 = 3 rows. A single
        // row is enough when all fit.
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = count;
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        const float sx = cellSize.x + spacing.x, sy = cellSize.y + spacing.y;
        // A step of 0 or less sets no limit on the cells in a row; the count is brought down to
        // the number of children further on.
        cellCountX =
            sx <= 0
                ? INT_MAX
                : std::max(1,
                           int(std::floor((width - float(padding.horizontal()) + spacing.x + 0.001f) / sx)));
        cellCountY =
            sy <= 0 ? INT_MAX
                    : std::max(
                          1, int(std::floor((height - float(padding.vertical()) + spacing.y + 0.001f) / sy)));
    }

    // Depends on the order of the Corner values: odd ones are on the right, and the last two at
    // the bottom. LowerLeft is 2, which gives 0 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts only the columns really used, so that 2 children in a grid with room for 5 are
        // aligned as a block of 2.
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1, int(std::ceil(float(n) / float(cellsPerMainAxis))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1, int(std::ceil(float(n) / float(cellsPerMainAxis))));
    }
    const Vector2 required(float(actualX) * cellSize.x + float(actualX - 1) * spacing.x,
                           float(actualY) * cellSize.y + float(actualY - 1) * spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    // Fills along the main axis first. With 3 cells a row, child 4 lands in column 1 of row 1,
    // both counted from 0.
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == StartAxis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // A corner on the right or at the bottom mirrors the index within the used block: with 3
        // columns, 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(children[size_t(i)], 0, start.x + (cellSize.x + spacing.x) * float(px), cellSize.x);
        SetChildAlongAxis(children[size_t(i)], 1, start.y + (cellSize.y + spacing.y) * float(py), cellSize.y);
    }
}

namespace {
// Children come first because a group reads their stored sizes. An object without a RectTransform
// stores nothing, but its children are still visited; an inactive one is skipped with everything
// below it.
void CalcPass(GameObject* go, int axis) {
    if (!go->activeSelf()) return;
    for (GameObject* child : go->children()) CalcPass(child, axis);
    if (!PartsOf(go).rect) return;
    if (auto* g = FirstLive(PartsOf(go).layoutGroups)) g->CalculateLayout(axis);
}

// The order matters: the fitter settles this object's size, the group then places children within
// that size, and only then do the children lay out their own content in the rects they were given.
void SetPass(GameObject* go, int axis) {
    if (!go->activeSelf()) return;
    if (auto* rt = PartsOf(go).rect) {
        if (auto* f = FirstLive(PartsOf(go).fitters)) {
            const auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
            if (mode != ContentSizeFitter::FitMode::Unconstrained) {
                const float v = mode == ContentSizeFitter::FitMode::MinSize
                                    ? LayoutUtility::GetMinSize(rt, axis)
                                    : LayoutUtility::GetPreferredSize(rt, axis);
                rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), v);
            }
        }
        if (auto* g = FirstLive(PartsOf(go).layoutGroups)) g->SetLayout(axis);
    }
    for (GameObject* child : go->children()) SetPass(child, axis);
}
}  // namespace

// The vertical calculation must come after the horizontal placement, because a flexible grid
// derives its rows from its final width. Running both calculations first would use old widths. A
// null root is ignored.
void RebuildLayout(GameObject* root) {
    if (!root) return;
    for (int axis = 0; axis < 2; ++axis) {
        CalcPass(root, axis);
        SetPass(root, axis);
    }
}

}  // namespace Engine::UI
