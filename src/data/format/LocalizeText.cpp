/*
 * Keeps labels showing the translation of a key. Both components go the same way: enabling
 * subscribes to language changes and updates at once, and an update calls Put, which finds the
 * label, translates the key, lets the component shape the text, writes it and raises OnLocalized.
 * The label is reached through a setter function, so the components need not know its type. The
 * list of extra label finders is shared by the whole program.
 */
#include "data/format/LocalizeText.h"

#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace Data::Localization {

namespace {
std::vector<LabelFinders::Finder>& Finders() {
    // Built on first use, so a finder can be added during static initialisation, whatever the
    // order of the source files.
    static std::vector<LabelFinders::Finder> finders;
    return finders;
}

TextSetter Resolve(const TextSetter& given, TextSetter& found, Engine::GameObject* object) {
    if (given) return given;
    // The search result is kept in found, but a failed search is not, so a label added later is
    // picked up by the next update.
    if (!found && object) found = LabelFinders::Find(*object);
    return found;
}

std::string Translated(const std::string& id) {
    std::string text = Localizator::Get(id, std::nullopt);
    // A key whose translation is empty shows this marker instead of a blank label.
    return text.empty() ? "Undefined!" : text;
}

// Both components number their cases alike (normal, upper, capitalised, lower; title only on screen texts).
// A text of one character is upper-cased whole by capitalising, which is the same.
std::string Cased(std::string text, int letters) {
    switch (letters) {
        case 1: return Engine::Strings::ToUpper(text);
        case 2: return Engine::Strings::Capitalize(text);
        case 3: return Engine::Strings::ToLower(text);
        case 4: return Engine::Strings::ToTitleCase(text);
        default: return text;
    }
}
// Cased takes the enums as plain integers, so their numbering must stay in step; this stops the
// build if the last value of either one moves.
static_assert(static_cast<int>(LocalizeText::CaseType::TitleCase) == 4 &&
              static_cast<int>(LocalizeTextMesh::CaseType::Lowercase) == 3);
}  // namespace

void LabelFinders::Add(Finder finder) {
    // An empty finder is dropped, because Find calls each entry and calling an empty std::function
    // throws.
    if (finder) Finders().push_back(std::move(finder));
}

void LabelFinders::Clear() {
    Finders().clear();
}

TextSetter LabelFinders::Find(Engine::GameObject& object) {
    if (auto* label = object.GetComponent<ITextLabel>()) {
        // ITextLabel is not a Component, so the cast crosses over to the component side of the
        // same object. The Ref is tested before each write because the setter is stored and used
        // long after this search.
        Engine::Ref<Engine::Component> alive(dynamic_cast<Engine::Component*>(label));
        if (alive)
            return [alive, label](const std::string& text) {
                if (alive) label->SetText(text);
            };
        // A label that is no Component offers nothing to test; it must outlive the setter.
        return [label](const std::string& text) { label->SetText(text); };
    }
    if (auto* text = object.GetComponent<Engine::UI::Text>()) {
        Engine::Ref<Engine::UI::Text> ref(text);
        return [ref](const std::string& value) {
            if (ref) ref->text = value;
        };
    }
    if (auto* mesh = object.GetComponent<Engine::TextMesh>()) {
        Engine::Ref<Engine::TextMesh> ref(mesh);
        return [ref](const std::string& value) {
            if (ref) ref->text = value;
        };
    }
    // The first finder to return a usable setter wins, so the order of registration matters.
    for (auto& finder : Finders())
        if (auto setter = finder(object)) return setter;
    return nullptr;
}

void RegisterComponents() {
    Engine::ComponentRegistry::Register<LocalizeText>();
    Engine::ComponentRegistry::Register<LocalizeTextMesh>();
}

// --- TranslatedLabel

TranslatedLabel::~TranslatedLabel() {
    // The registered callbacks capture the component, so none may remain once it is gone.
    StopListening();
}

void TranslatedLabel::Put(Engine::GameObject* object, const std::function<std::string(std::string)>& shape) {
    TextSetter label = Resolve(Text, found, object);
    // Without a label nothing changes: currentText keeps its old value and OnLocalized is not
    // raised.
    if (!label) return;
    currentText = shape(Translated(Id));
    label(currentText);
    // Raised last, so handlers find both CurrentText and the label already updated.
    OnLocalized.Invoke();
}

void TranslatedLabel::ListenToLanguage(std::function<void()> update) {
    // A non-zero id means already listening: a repeated call keeps the first callback and does not
    // subscribe twice.
    if (!languageListener) languageListener = Localizator::OnLanguageChanged().Add(std::move(update));
}

void TranslatedLabel::StopListening() {
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
    // Zeroing the id makes further calls do nothing, so OnDisable, OnDestroy and the destructor
    // can each call this.
    languageListener = 0;
}

// --- LocalizeText

LocalizeText::LocalizeText(const LocalizeText& other)
    : Engine::Component(other), TranslatedLabel(other), arguments(other.arguments), letters(other.letters) {}

void LocalizeText::SetID(std::string id) {
    Id = std::move(id);
    UpdateText();
}

void LocalizeText::SetLetters(CaseType value) {
    letters = value;
    UpdateText();
}

void LocalizeText::SetArguments(std::vector<Default::FormatArg> values) {
    arguments = std::move(values);
    UpdateText();
}

void LocalizeText::UpdateText() {
    Put(gameObject(), [this](std::string text) {
        // Casing comes before the arguments are filled in, so inserted values keep their own
        // letters: "Hi {0}" in upper case with "Ann" gives "HI Ann".
        text = Cased(std::move(text), static_cast<int>(letters));
        // Without arguments the text is not parsed as a format, so braces in it are shown as
        // written.
        if (!arguments.empty()) {
            try {
                text = Default::FormatComposite(text, arguments);
            } catch (const Default::FormatError& e) {
                // The exception leaves text unassigned, so the label shows the cased translation
                // with its placeholders still in it.
                Engine::Debug::LogError("LocalizeText " + Id + ": " + e.what());
            }
        }
        return text;
    });
}

void LocalizeText::OnEnable() {
    ListenToLanguage([this] { UpdateText(); });
    // Language changes are not heard while disabled, so the text is brought up to date here.
    UpdateText();
}

void LocalizeText::OnDisable() {
    StopListening();
}

void LocalizeText::OnDestroy() {
    StopListening();
}

// --- LocalizeTextMesh

LocalizeTextMesh::LocalizeTextMesh(const LocalizeTextMesh& other)
    : Engine::Component(other), TranslatedLabel(other), letters(other.letters) {}

void LocalizeTextMesh::UpdateText() {
    // There is no argument step here, so a placeholder in the translation appears literally.
    Put(gameObject(), [this](std::string text) { return Cased(std::move(text), static_cast<int>(letters)); });
}

void LocalizeTextMesh::OnEnable() {
    ListenToLanguage([this] { UpdateText(); });
    UpdateText();
}

void LocalizeTextMesh::OnDisable() {
    StopListening();
}

void LocalizeTextMesh::OnDestroy() {
    StopListening();
}

}  // namespace Data::Localization
