#pragma once
#include <vector>

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class RectTransform;
class Graphic;
class Canvas;
class CanvasScaler;
class CanvasGroup;
class Mask;
class RectMask2D;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;

// The UI components of one object, looked up once and kept until its component list changes: the layout
// and hit-test passes ask for them many times a frame, and a failed dynamic_cast is not cheap.
struct UiParts {
    RectTransform* rect = nullptr;
    std::vector<Graphic*> graphics;
    std::vector<Canvas*> canvases;
    std::vector<CanvasScaler*> scalers;
    std::vector<CanvasGroup*> groups;
    std::vector<Mask*> masks;
    std::vector<RectMask2D*> rectMasks;
    std::vector<LayoutGroup*> layoutGroups;
    std::vector<LayoutElement*> layoutElements;
    std::vector<ContentSizeFitter*> fitters;
};

const UiParts& PartsOf(const GameObject* go);

// The first enabled one that is not being destroyed.
template <class T>
T* FirstLive(const std::vector<T*>& components) {
    for (T* c : components)
        if (c->enabled() && !c->IsDestroying()) return c;
    return nullptr;
}

}  // namespace Engine::UI
