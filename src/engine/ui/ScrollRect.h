#pragma once
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

namespace Engine::UI {

// Moves `content` inside `viewport` by dragging and by the wheel.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENGINE_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rect when empty
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the elastic return takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1;
    Vector2 velocity{0, 0};         // canvas units per second
    Event<Vector2> onValueChanged;  // the normalised position

    template <class F>
    void Serialize(F& f) {
        f("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical);
        f("movementType", movementType)("elasticity", elasticity)("inertia", inertia);
        f("decelerationRate", decelerationRate)("scrollSensitivity", scrollSensitivity);
    }

    // 0..1 per axis: 0 is the left / bottom end of the content, 1 the right / top end.
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    void SetNormalizedPosition(float value, int axis);
    void StopMovement() { velocity = {0, 0}; }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override {
        map.Remap(content);
        map.Remap(viewport);
    }

    // How far the content must move to sit inside the bounds again (0 when it does).
    Vector2 CalculateOffset(Vector2 delta);

private:
    RectTransform* View() const;
    void UpdateBounds();
    void SetContentAnchoredPosition(Vector2 position);
    Rect viewBounds_, contentBounds_;  // in the viewport's local space
    Vector2 pointerStartLocal_{0, 0};
    Vector2 contentStartPosition_{0, 0};
    Vector2 prevPosition_{0, 0};
    bool dragging_ = false;
    int dragPointer_ = 0;
};

}  // namespace Engine::UI
