#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "data/format/NumberFormat.h"

namespace Engine {
class GameObject;
}

namespace Data::Localization {

// Sets the text of a label.
using TextSetter = std::function<void(const std::string&)>;

// A label component on the same object may offer itself to the translating components through this.
class ITextLabel {
public:
    virtual ~ITextLabel() = default;
    virtual void SetText(const std::string& text) = 0;
};

// How the translating components find a label on their object when none was given: an ITextLabel
// component first, then the UI toolkit's Text, then the world-space TextMesh, then the registered finders
// in order.
struct LabelFinders {
    using Finder = std::function<TextSetter(Engine::GameObject&)>;
    static void Add(Finder finder);
    static void Clear();
    static TextSetter Find(Engine::GameObject& object);
};

// What the translating components share: the label, the key, the text set last and the language listener.
class TranslatedLabel {
public:
    // The label; found on the same object when not set.
    TextSetter Text;
    std::string Id;
    Engine::Event<> OnLocalized;

    const std::string& ID() const { return Id; }
    // The text set last (empty before the first translation).
    const std::string& CurrentText() const { return currentText; }

protected:
    TranslatedLabel() = default;
    TranslatedLabel(const TranslatedLabel& other) : Text(other.Text), Id(other.Id) {}
    ~TranslatedLabel();

    // Puts the translation of Id, as `shape` turns it, on the label; nothing without a label.
    void Put(Engine::GameObject* object, const std::function<std::string(std::string)>& shape);
    void ListenToLanguage(std::function<void()> update);
    void StopListening();

private:
    TextSetter found;
    std::string currentText;
    Engine::ListenerId languageListener = 0;
};

// Keeps a screen text translated: re-translates on enable, on each setter and on every language change.
class LocalizeText : public Engine::Component, public TranslatedLabel {
    ENGINE_COMPONENT(LocalizeText)
public:
    enum class CaseType { Normal = 0, UpperCase = 1, Capitalize = 2, LowerCase = 3, TitleCase = 4 };

    LocalizeText() = default;
    LocalizeText(const LocalizeText& other);

    std::vector<Default::FormatArg> arguments;
    CaseType letters = CaseType::Normal;

    void SetID(std::string id);
    CaseType Letters() const { return letters; }
    void SetLetters(CaseType value);
    const std::vector<Default::FormatArg>& Arguments() const { return arguments; }
    void SetArguments(std::vector<Default::FormatArg> values);

    void UpdateText();
    template <class F>
    void Serialize(F& f) {
        f("Id", Id)("letters", letters);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// The same for world-space texts: no arguments, no title case.
class LocalizeTextMesh : public Engine::Component, public TranslatedLabel {
    ENGINE_COMPONENT(LocalizeTextMesh)
public:
    enum class CaseType { Normal = 0, Uppercase = 1, Capitalize = 2, Lowercase = 3 };

    LocalizeTextMesh() = default;
    LocalizeTextMesh(const LocalizeTextMesh& other);

    CaseType letters = CaseType::Normal;

    void UpdateText();
    template <class F>
    void Serialize(F& f) {
        f("Id", Id)("letters", letters);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Lets scene files name LocalizeText and LocalizeTextMesh; called once at start-up.
void RegisterComponents();

}  // namespace Data::Localization
