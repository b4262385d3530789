#include "core/boot/SlicedProgressBar.h"

#include <algorithm>
#include <cmath>

namespace Default {

void SlicedProgressBar::Awake() {
    // The value written in the scene file is shown from the first frame.
    SetFillAmount(fillValue);
}

void SlicedProgressBar::SetFillAmount(float value) {
    fillValue = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    Engine::UI::RectTransform* rect = FillRect.get();
    if (!rect) return;
    if (rect->pivot.x <= 0.5f)
        rect->anchorMax.x = fillValue;
    else
        rect->anchorMin.x = 1.0f - fillValue;
    Engine::Vector2 offset = rect->offsetMax();
    offset.x = 0;
    rect->SetOffsetMax(offset);
}

}  // namespace Default
