/*
 * Reads the visible UI into a flat list of elements, with window rects, text and whether they take
 * input, and writes it as JSON. ReadUiTree() first brings the canvases up to date, then Reader
 * walks each root canvas depth first, passing alpha and clipping down to the children and
 * describing the objects that remain visible. Elements and their drawing orders are collected in
 * two parallel vectors and stably sorted at the end. WriteUiTree() combines the reading, the JSON
 * text and the file output.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Parts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

namespace {

// Compares by address with the parts already sorted out for the object. Describe() uses it to find
// a component that says more about the object than its layout and drawing parts do.
bool IsLayoutPart(const UiParts& parts, const Component* c) {
    auto in = [c](const auto& list) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    return c == parts.rect || in(parts.graphics) || in(parts.canvases) || in(parts.scalers) ||
           in(parts.groups) || in(parts.masks) || in(parts.rectMasks) || in(parts.layoutGroups) ||
           in(parts.layoutElements) || in(parts.fitters);
}

bool Live(const Component* c) {
    return c && c->enabled() && !c->IsDestroying();
}

Rect Intersect(const Rect& a, const Rect& b) {
    Vector2 mn = glm::max(a.min(), b.min());
    // Clamping to mn gives rects that do not touch a size of 0 instead of a negative one: 0..10
    // and 20..30 give mn = 20 and mx = 20.
    Vector2 mx = glm::max(mn, glm::min(a.max(), b.max()));
    return RectFromMinMax(mn, mx);
}

// Alpha and clipping travel as arguments of Visit(), by value, so a change in one branch does not
// reach its siblings. out and orders must grow together, since ReadUiTree() matches them by index.
struct Reader {
    Rect screen;
    std::vector<UiElement>& out;
    std::vector<int>& orders;  // each element's drawing order, as the renderer sorts them

    void Describe(GameObject* go, const UiParts& parts, Rect visible) {
        UiElement e;
        e.name = go->name;
        if (go->parent()) e.parent = go->parent()->name;
        // UI space has y pointing up, so the top left corner is taken from yMax and the bottom
        // right one from y.
        const Vector2 topLeft = Input::ToWindowPoint({visible.x, visible.yMax()});
        const Vector2 bottomRight = Input::ToWindowPoint({visible.xMax(), visible.y});
        e.rect = Rect(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);

        const Selectable* selectable = nullptr;
        const Component* other = nullptr;
        bool handlesPointer = false;
        bool refuses = false;
        // The first match in component order wins for selectable and other, while a single live
        // handler that is not interactable makes the whole object refuse input.
        for (auto& c : go->components()) {
            if (!Live(c.get())) continue;
            if (auto* h = dynamic_cast<const IInteractableHandler*>(c.get()); h && !h->IsInteractable())
                refuses = true;
            if (auto* s = dynamic_cast<const Selectable*>(c.get()); s && !selectable) selectable = s;
            if (dynamic_cast<const IPointerDownHandler*>(c.get()) ||
                dynamic_cast<const IPointerClickHandler*>(c.get()))
                handlesPointer = true;
            if (!other && !IsLayoutPart(parts, c.get())) other = c.get();
        }
        const Text* text = nullptr;
        const Graphic* graphic = nullptr;
        for (Graphic* g : parts.graphics) {
            if (!Live(g)) continue;
            if (!text) text = dynamic_cast<const Text*>(g);
            if (!graphic) graphic = g;
        }
        // The most telling component names the type. An object with a Text and a script reports
        // the script, and a plain Text reports itself.
        if (selectable)
            e.type = selectable->TypeName();
        else if (other)
            e.type = other->TypeName();
        else if (text)
            e.type = text->TypeName();
        else if (graphic)
            e.type = graphic->TypeName();
        else if (auto* canvas = FirstLive(parts.canvases))
            e.type = canvas->TypeName();
        else
            e.type = "RectTransform";
        if (text) {
            e.text = text->PlainText();
            // Empty text counts as fitting, whatever the size of its rect.
            e.fits = e.text->empty() || text->FitsRect();
        }

        // Used for objects without a Selectable, which count as interactable only if they also
        // handle a pointer press or click.
        const bool reachable = CanvasGroup::InteractableFor(go) && CanvasGroup::BlocksRaycastsFor(go);
        if (selectable)
            e.interactable = selectable->IsInteractable() && !refuses && CanvasGroup::BlocksRaycastsFor(go);
        else
            e.interactable = handlesPointer && !refuses && reachable;
        out.push_back(std::move(e));
        orders.push_back(order);
    }

    int order = 0;

    void Visit(GameObject* go, float alpha, bool clipped, Rect clip) {
        // Skips the whole branch. Checking activeSelf is enough, because inactive ancestors have
        // already ended the walk higher up.
        if (!go->activeSelf()) return;
        const UiParts& parts = PartsOf(go);
        const int outer = order;
        if (auto* c = FirstLive(parts.canvases); c && c->overrideSorting && !c->isRootCanvas()) order = c->sortingOrder;
        // Group alphas multiply on the way down: 0.5 above and 0.8 here give 0.4, or 0.8 when this
        // group ignores its parents.
        if (auto* g = FirstLive(parts.groups)) alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha;
        if (alpha <= 0.001f) return;  // faded out: nothing below shows
        RectTransform* rt = parts.rect;
        if (rt) {
            Rect r = rt->worldRect();
            Rect visible = Intersect(r, screen);
            if (clipped) visible = Intersect(visible, clip);
            // Slivers of half a pixel or less are left out, but the children are still visited,
            // since they may reach outside this rect.
            if (visible.width > 0.5f && visible.height > 0.5f) Describe(go, parts, visible);
            // Set after Describe(), so a mask limits its children and not itself. Nested masks
            // narrow the area further.
            if (FirstLive(parts.rectMasks) || FirstLive(parts.masks)) {
                clip = clipped ? Intersect(clip, r) : r;
                clipped = true;
            }
        }
        for (GameObject* child : go->children()) Visit(child, alpha, clipped, clip);
        order = outer;
    }
};

}  // namespace

std::vector<UiElement> ReadUiTree() {
    std::vector<UiElement> found;
    std::vector<int> orders;
    // Must run before any rect is read, or sizes and positions could date from before the latest
    // changes.
    Canvas::ForceUpdateCanvases();
    Reader reader{Rect(0, 0, float(Screen::width()), float(Screen::height())), found, orders};
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
        GameObject* go = c->gameObject();
        // Visit() looks only at activeSelf, so an inactive ancestor of the root canvas has to be
        // caught here.
        if (!go->activeInHierarchy()) continue;
        // Groups above the root canvas are outside the walk, so their alpha is brought in as the
        // starting value.
        float alpha = go->parent() ? CanvasGroup::AlphaFor(go->parent()) : 1.0f;
        reader.order = c->sortingOrder;
        reader.Visit(go, alpha, false, Rect());
    }
    // A nested canvas with its own order draws between the others, so it reads there too.
    std::vector<std::size_t> at(found.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
    // Sorts indices because the comparison needs orders beside found. Stability keeps hierarchy
    // order among equals: orders 0, 5, 0 give the sequence 0, 2, 1. Each index occurs once, so
    // each element is moved out once.
    std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return orders[a] < orders[b]; });
    std::vector<UiElement> out;
    out.reserve(found.size());
    for (std::size_t i : at) out.push_back(std::move(found[i]));
    return out;
}

std::string UiTreeJson(const std::vector<UiElement>& elements) {
    // Tenths of a point, written as the short decimal (a float would print 610.7000122070313).
    auto round = [](float v) { return std::round(double(v) * 10.0) / 10.0; };
    // One element a line, keys in the order a reader expects them.
    std::string out = "[";
    bool first = true;
    for (const UiElement& e : elements) {
        nlohmann::ordered_json o;
        o["name"] = e.name;
        o["type"] = e.type;
        o["rect"] = {round(e.rect.x), round(e.rect.y), round(e.rect.width), round(e.rect.height)};
        // An element without text gets null, which stays distinct from one whose text is an empty
        // string.
        o["text"] = e.text ? nlohmann::ordered_json(*e.text) : nlohmann::ordered_json(nullptr);
        o["interactable"] = e.interactable;
        o["parent"] = e.parent ? nlohmann::ordered_json(*e.parent) : nlohmann::ordered_json(nullptr);
        // Written only for text that does not fit, so a missing key means there is nothing to
        // report.
        if (!e.fits) o["fits"] = false;
        out += first ? "\n " : ",\n ";
        first = false;
        // Invalid UTF-8 in a text must not abort the dump.
        out += o.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    out += elements.empty() ? "]\n" : "\n]\n";
    return out;
}

bool WriteUiTree(const std::string& path, std::string& error) {
    // The JSON is complete before the file is opened and truncated, so an exception while reading
    // the UI leaves an existing file as it was.
    const std::string json = UiTreeJson(ReadUiTree());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "the UI dump cannot be written to " + path;
        return false;
    }
    file << json;
    // Output is buffered, so a failure such as a full disk may only show once it is flushed; the
    // check below depends on this.
    file.flush();
    if (!file) {
        error = "the UI dump could not be written completely to " + path;
        return false;
    }
    return true;
}

// Returns a copy of the first exact match. In a list from ReadUiTree() that is the one drawn
// earliest among elements sharing the name.
std::optional<UiElement> FindUiElement(const std::vector<UiElement>& elements, const std::string& name) {
    for (const UiElement& e : elements)
        if (e.name == name) return e;
    return std::nullopt;
}

}  // namespace Engine::UI
