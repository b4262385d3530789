#pragma once
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }

    template <class F>
    void Serialize(F& f) {
        f("left", left)("right", right)("top", top)("bottom", bottom);
    }
};

// Overrides what layout groups read of an element; negative values mean "not set".
class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    template <class F>
    void Serialize(F& f) {
        f("ignoreLayout", ignoreLayout)("minWidth", minWidth)("minHeight", minHeight);
        f("preferredWidth", preferredWidth)("preferredHeight", preferredHeight);
        f("flexibleWidth", flexibleWidth)("flexibleHeight", flexibleHeight);
    }
};

// Base of the groups that place their active children (those not ignoring layout), in hierarchy order.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Layout pass hooks: sizes along an axis from the children's, then the children's placement.
    virtual void CalculateLayout(int axis) = 0;
    virtual void SetLayout(int axis) = 0;

    std::vector<RectTransform*> LayoutChildren() const;

protected:
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const;
    void SetChildAlongAxis(RectTransform* child, int axis, float pos) const;
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    void SetLayoutInput(float min, float preferred, float flexible, int axis);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

    template <class F>
    void Serialize(F& f) {
        f("padding", padding)("childAlignment", childAlignment)("spacing", spacing);
        f("childForceExpandWidth", childForceExpandWidth)("childForceExpandHeight", childForceExpandHeight);
        f("childControlWidth", childControlWidth)("childControlHeight", childControlHeight);
    }

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
public:
    void CalculateLayout(int axis) override { CalcAlongAxis(axis, false); }
    void SetLayout(int axis) override { SetChildrenAlongAxis(axis, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)
public:
    void CalculateLayout(int axis) override { CalcAlongAxis(axis, true); }
    void SetLayout(int axis) override { SetChildrenAlongAxis(axis, true); }
};

class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    template <class F>
    void Serialize(F& f) {
        f("padding", padding)("childAlignment", childAlignment)("cellSize", cellSize)("spacing", spacing);
        f("startCorner", startCorner)("startAxis", startAxis)("constraint", constraint);
        f("constraintCount", constraintCount);
    }

    void CalculateLayout(int axis) override;
    void SetLayout(int axis) override;
};

// Sizes its own rect to the minimum or preferred size of its content (a layout group or a text).
class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    template <class F>
    void Serialize(F& f) {
        f("horizontalFit", horizontalFit)("verticalFit", verticalFit);
    }
};

namespace LayoutUtility {
float GetMinSize(RectTransform* rt, int axis);
float GetPreferredSize(RectTransform* rt, int axis);
float GetFlexibleSize(RectTransform* rt, int axis);
}  // namespace LayoutUtility

// Runs the layout pass on a subtree: horizontal sizes bottom-up, horizontal placement top-down, then
// the same vertically (heights may depend on widths, as wrapped text does).
void RebuildLayout(GameObject* root);

}  // namespace Engine::UI
