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
    static std::vector<LabelFinders::Finder> finders;
    return finders;
}

TextSetter Resolve(const TextSetter& given, TextSetter& found, Engine::GameObject* object) {
    if (given) return given;
    if (!found && object) found = LabelFinders::Find(*object);
    return found;
}

std::string Translated(const std::string& id) {
    std::string text = Localizator::Get(id, std::nullopt);
    return text.empty() ? "Undefined!" : text;
}
}  // namespace

void LabelFinders::Add(Finder finder) {
    if (finder) Finders().push_back(std::move(finder));
}

void LabelFinders::Clear() {
    Finders().clear();
}

TextSetter LabelFinders::Find(Engine::GameObject& object) {
    if (auto* label = object.GetComponent<ITextLabel>()) {
        Engine::Ref<Engine::Component> alive(dynamic_cast<Engine::Component*>(label));
        if (alive)
            return [alive, label](const std::string& text) {
                if (alive) label->SetText(text);
            };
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
    for (auto& finder : Finders())
        if (auto setter = finder(object)) return setter;
    return nullptr;
}

void RegisterComponents() {
    Engine::ComponentRegistry::Register<LocalizeText>();
    Engine::ComponentRegistry::Register<LocalizeTextMesh>();
}

// --- LocalizeText

LocalizeText::LocalizeText(const LocalizeText& other)
    : Engine::Component(other),
      Text(other.Text),
      Id(other.Id),
      arguments(other.arguments),
      letters(other.letters) {}

LocalizeText::~LocalizeText() {
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
}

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
    TextSetter label = Resolve(Text, found, gameObject());
    if (!label) return;
    std::string text = Translated(Id);
    switch (letters) {
        case CaseType::UpperCase:
            text = Engine::Strings::ToUpper(text);
            break;
        case CaseType::Capitalize:
            text = Engine::Strings::Capitalize(text);
            break;
        case CaseType::LowerCase:
            text = Engine::Strings::ToLower(text);
            break;
        case CaseType::TitleCase:
            text = Engine::Strings::ToTitleCase(text);
            break;
        case CaseType::Normal:
            break;
    }
    if (!arguments.empty()) {
        try {
            text = Default::FormatComposite(text, arguments);
        } catch (const Default::FormatError& e) {
            Engine::Debug::LogError("LocalizeText " + Id + ": " + e.what());
        }
    }
    currentText = text;
    label(text);
    OnLocalized.Invoke();
}

void LocalizeText::OnEnable() {
    if (!languageListener) languageListener = Localizator::OnLanguageChanged().Add([this] { UpdateText(); });
    UpdateText();
}

void LocalizeText::OnDisable() {
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
    languageListener = 0;
}

void LocalizeText::OnDestroy() {
    OnDisable();
}

// --- LocalizeTextMesh

LocalizeTextMesh::LocalizeTextMesh(const LocalizeTextMesh& other)
    : Engine::Component(other), Text(other.Text), Id(other.Id), letters(other.letters) {}

LocalizeTextMesh::~LocalizeTextMesh() {
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
}

void LocalizeTextMesh::UpdateText() {
    TextSetter label = Resolve(Text, found, gameObject());
    if (!label) return;
    std::string text = Translated(Id);
    switch (letters) {
        case CaseType::Uppercase:
            text = Engine::Strings::ToUpper(text);
            break;
        case CaseType::Capitalize:
            text = Engine::Strings::Capitalize(text);
            break;
        case CaseType::Lowercase:
            text = Engine::Strings::ToLower(text);
            break;
        case CaseType::Normal:
            break;
    }
    currentText = text;
    label(text);
    OnLocalized.Invoke();
}

void LocalizeTextMesh::OnEnable() {
    if (!languageListener) languageListener = Localizator::OnLanguageChanged().Add([this] { UpdateText(); });
    UpdateText();
}

void LocalizeTextMesh::OnDisable() {
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
    languageListener = 0;
}

void LocalizeTextMesh::OnDestroy() {
    OnDisable();
}

}  // namespace Data::Localization
