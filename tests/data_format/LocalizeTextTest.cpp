/*
 * Follows a text key from the localization table to the label on screen. A localizing component
 * looks its key up in the current language, applies the letter case, fills in the arguments and
 * hands the result to a label on the same game object. A language change makes enabled components
 * do this again. The current language and the list of label finders are shared by the whole
 * process, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include "data/localization/Localizator.h"
#include "data_tables/TablesFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "data/format/LocalizeText.h"

using namespace Data::Localization;

namespace {

// A label as a widget offers itself: the text it shows.
class ShownText : public Engine::Component, public ITextLabel {
    ENGINE_COMPONENT(ShownText)
public:
    // Receives the finished text, so comparing the stored string checks the whole chain.
    void SetText(const std::string& value) override {
        text = value;
        ++sets;
    }
    std::string text;
    int sets = 0;
};

// Gives each test a fresh table in two languages, with English as the starting one. The broken row
// has an unclosed brace on purpose, and the row named one has single letter texts for the
// capitalizing edge case.
class LocalizeTextTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        Localizator::Reset();
        LabelFinders::Clear();
        setenv("CARTS_LANGUAGE", "en", 1);
        // Building the JSON as an object lets dump escape the tabs and line breaks inside the
        // rows.
        WriteContent("Localization/general.json",
                     nlohmann::json{{"type", "LocalizationTable"},
                                    {"rows",
                                     "key\ten\tru\n"
                                     "coins\t{0} coins for {1:F0} sec\t{0} монет за {1:F0} сек\n"
                                     "shop\tthe corner shop\tмагазин у дома\n"
                                     "broken\tvalue {0 and {1}\tзначение {0\n"
                                     "one\tx\tж\n"}}
                         .dump());
    }
    // Undoes the set up, with the base class last.
    void TearDown() override {
        Localizator::Reset();
        LabelFinders::Clear();
        unsetenv("CARTS_LANGUAGE");
        TablesTest::TearDown();
    }
};

}  // namespace

TEST_F(LocalizeTextTest, TranslatesAppliesLettersAndFillsArguments) {
    auto* go = Engine::GameObject::Create("Label");
    auto* label = go->AddComponent<ShownText>();
    // The label is added first, so the update that runs as this component is enabled already has
    // somewhere to write.
    auto* text = go->AddComponent<LocalizeText>();
    int localized = 0;
    text->OnLocalized.Add([&] { ++localized; });
    EXPECT_EQ(label->text, "Undefined!");  // enabled before it had a key

    // With arguments, 29.6 under F0 is rounded to 30. Without arguments the placeholders stay in
    // the text and are treated as letters, so lower case even turns F0 into f0. An unknown key is
    // shown as itself, an empty one as Undefined!.
    struct Case {
        const char* id;
        LocalizeText::CaseType letters;
        std::vector<Default::FormatArg> args;
        const char* shown;
    } cases[] = {
        {"shop", LocalizeText::CaseType::Normal, {}, "the corner shop"},
        {"shop", LocalizeText::CaseType::UpperCase, {}, "THE CORNER SHOP"},
        {"shop", LocalizeText::CaseType::Capitalize, {}, "The corner shop"},
        {"shop", LocalizeText::CaseType::TitleCase, {}, "The Corner Shop"},
        {"one", LocalizeText::CaseType::Capitalize, {}, "X"},
        {"coins", LocalizeText::CaseType::Normal, {"1.5a", 29.6}, "1.5a coins for 30 sec"},
        {"coins", LocalizeText::CaseType::LowerCase, {}, "{0} coins for {1:f0} sec"},
        {"missing_key", LocalizeText::CaseType::Normal, {}, "missing_key"},
        {"", LocalizeText::CaseType::Normal, {}, "Undefined!"},
    };
    for (auto& c : cases) {
        // Letters and arguments are plain fields that redraw nothing, so they are set before
        // SetID, which does. It must redraw for an unchanged key as well, since four cases in a
        // row use shop.
        text->letters = c.letters;
        text->arguments = c.args;
        text->SetID(c.id);
        EXPECT_EQ(label->text, c.shown) << c.id;
        EXPECT_EQ(text->CurrentText(), c.shown);
    }
    // One notification at least for each of the nine cases; the update before the listener was
    // added is not counted.
    EXPECT_GE(localized, 9);

    // A bad format shows the text unformatted and logs the problem.
    Engine::LogCapture log;
    text->letters = LocalizeText::CaseType::Normal;
    text->SetArguments({1, 2});
    text->SetID("broken");
    EXPECT_EQ(label->text, "value {0 and {1}");
    EXPECT_TRUE(log.Contains("LocalizeText broken: ", Engine::LogLevel::Error));
    text->SetArguments({});
    // SetLetters redraws by itself, without another SetID. With no arguments left, the broken
    // braces are plain text.
    text->SetLetters(LocalizeText::CaseType::UpperCase);
    EXPECT_EQ(label->text, "VALUE {0 AND {1}");
}

TEST_F(LocalizeTextTest, ALanguageChangeRetranslatesEnabledLabelsAndDisabledOnesWhenEnabled) {
    auto* a = Engine::GameObject::Create("A");
    std::string shownA;
    auto* textA = a->AddComponent<LocalizeText>();
    // This object has no label component; the function given here takes the text instead.
    textA->Text = [&](const std::string& s) { shownA = s; };
    textA->SetID("shop");

    auto* b = Engine::GameObject::Create("B");
    auto* labelB = b->AddComponent<ShownText>();
    auto* meshB = b->AddComponent<LocalizeTextMesh>();
    meshB->Id = "shop";
    meshB->letters = LocalizeTextMesh::CaseType::Uppercase;
    // Id and letters were written straight into the fields, so the update has to be asked for.
    meshB->UpdateText();
    EXPECT_EQ(labelB->text, "THE CORNER SHOP");
    // While inactive, B must miss the language change: its old English text stays until it is
    // enabled again and translated then. The Russian result also shows that upper case works
    // beyond ASCII letters.
    b->SetActive(false);

    Localizator::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(shownA, "магазин у дома");
    EXPECT_EQ(labelB->text, "THE CORNER SHOP");
    b->SetActive(true);
    EXPECT_EQ(labelB->text, "МАГАЗИН У ДОМА");

    // The default is English in this fixture, and B, active again, follows the change at once.
    Localizator::LocalizatorSetDefault();
    EXPECT_EQ(shownA, "the corner shop");
    EXPECT_EQ(labelB->text, "THE CORNER SHOP");
}

TEST_F(LocalizeTextTest, LabelsAreFoundThroughRegisteredFindersAndClonesKeepTheirKey) {
    // Does not implement ITextLabel, so only the finder registered below can lead to it.
    struct PlainText : Engine::Component {
        ENGINE_COMPONENT(PlainText)
    public:
        std::string text;
    };
    // Returns a setter bound to the label found on the given object, or an empty one if there is
    // none. The setter keeps a bare pointer, so it is good only as long as that component lives,
    // and a clone needs a setter of its own.
    LabelFinders::Add([](Engine::GameObject& go) -> TextSetter {
        if (auto* t = go.GetComponent<PlainText>()) return [t](const std::string& s) { t->text = s; };
        return nullptr;
    });
    auto* go = Engine::GameObject::Create("Title");
    auto* plain = go->AddComponent<PlainText>();
    auto* text = go->AddComponent<LocalizeText>();
    text->SetID("shop");
    EXPECT_EQ(plain->text, "the corner shop");

    auto* copy = Engine::GameObject::Instantiate(go);
    auto* copyPlain = copy->GetComponent<PlainText>();
    ASSERT_NE(copyPlain, nullptr);
    EXPECT_EQ(copyPlain->text, "the corner shop");  // translated on enable, into its own label
    // Emptied so that the Russian text below can only come from the clone's own reaction to the
    // language change, not from copied state.
    copyPlain->text.clear();
    Localizator::LocalizatorSetRussian();
    EXPECT_EQ(copyPlain->text, "магазин у дома");
    EXPECT_EQ(plain->text, "магазин у дома");

    // Nothing to show the text on: nothing happens.
    auto* bare = Engine::GameObject::Create("Bare");
    auto* lonely = bare->AddComponent<LocalizeText>();
    lonely->SetID("shop");
    EXPECT_EQ(lonely->CurrentText(), "");
    // Destroys the original with its label, so plain and text must not be used after this. The
    // clone has to keep following the language alone.
    Engine::GameObject::DestroyImmediate(go);
    Localizator::LocalizatorSetEnglish();
    EXPECT_EQ(copyPlain->text, "the corner shop");
}

TEST_F(LocalizeTextTest, TheToolkitsTextsAreLabelsAndSceneFilesNameTheComponents) {
    auto* screen = Engine::GameObject::Create("Screen");
    // The fixture has cleared the finders, so the engine's own text components must be recognized
    // without one.
    auto* uiText = screen->AddComponent<Engine::UI::Text>();
    auto* text = screen->AddComponent<LocalizeText>();
    text->SetID("shop");
    EXPECT_EQ(uiText->text, "the corner shop");

    auto* world = Engine::GameObject::Create("Sign");
    auto* mesh = world->AddComponent<Engine::TextMesh>();
    auto* sign = world->AddComponent<LocalizeTextMesh>();
    sign->Id = "shop";
    sign->letters = LocalizeTextMesh::CaseType::Capitalize;
    // The sign has not been updated since its key was set; the language change alone makes it draw
    // its text.
    Localizator::LocalizatorSetRussian();
    EXPECT_EQ(mesh->text, "Магазин у дома");
    EXPECT_EQ(uiText->text, "магазин у дома");

    // Needed before the registry can create or find the components by the names used in scene
    // files.
    RegisterComponents();
    auto* fromScene = Engine::GameObject::Create("FromScene");
    fromScene->AddComponent<Engine::UI::Text>();
    EXPECT_NE(Engine::ComponentRegistry::AddTo(*fromScene, "LocalizeText"), nullptr);
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("LocalizeTextMesh"));
}
