#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Graphic.h"

namespace Default {

struct GraphicsGroup {
    std::vector<Engine::Ref<Engine::UI::Graphic>> Graphics;
    void Serialize(Engine::FieldReader& f) { f("Graphics", Graphics); }
};

struct ColorSet {
    std::string Key;
    std::vector<Engine::Color> Colors;
    void Serialize(Engine::FieldReader& f) { f("Key", Key)("Colors", Colors); }
};

// Switches a widget between named colour sets (a locked and an open look): colour i goes to every
// graphic of group i.
class ColorSetter : public Engine::Component {
    ENGINE_COMPONENT(ColorSetter)
public:
    std::vector<GraphicsGroup> graphicsGroups;
    std::vector<ColorSet> sets;

    void Serialize(Engine::FieldReader& f) { f("graphicsGroups", graphicsGroups)("sets", sets); }
    ENGINE_SERIALIZED_REFERENCES

public:
    // The first set whose key matches ignoring case; an unknown key changes nothing. False then.
    bool Set(const std::string& key);
    void Set(const std::vector<Engine::Color>& colors);
};

}  // namespace Default
