#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/RectTransform.h"

namespace Default {

// A progress bar drawn as a fill rectangle whose anchors stretch with the value. A fill pivoted on the
// left half grows from the left edge, one pivoted on the right half grows from the right edge.
class SlicedProgressBar : public Engine::Component {
    ENGINE_COMPONENT(SlicedProgressBar)
public:
    Engine::Ref<Engine::UI::RectTransform> FillRect;

    float fillAmount() const { return fillValue; }
    void SetFillAmount(float value);

    void Awake() override;

    void Serialize(Engine::FieldReader& f) { f("FillRect", FillRect)("fillValue", fillValue); }
    ENGINE_SERIALIZED_REFERENCES

private:
    float fillValue = 0;
};

}  // namespace Default
