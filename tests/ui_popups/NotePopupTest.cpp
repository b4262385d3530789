/*
 * Shows a hand-built NotePopup at a screen point and checks when a press dismisses it and where
 * its field lands. The note tells two states apart: isActive turns false as soon as a press is
 * accepted, while the object stays active until it has shrunk away. Frame lengths are chosen to
 * fall on either side of the 0.1 s in which presses are ignored.
 */
#include "PopupFixture.h"
#include "ui/popups/NotePopup.h"

using namespace PopupTest;
using Default::Allow;
using Default::NotePopup;

namespace {

class NotePopupTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        GameObject* root = GameObject::Create("NotePopup");
        root->AddComponent<RectTransform>();
        auto* c = root->AddComponent<Canvas>();
        c->sortingOrder = 50;
        root->AddComponent<CanvasScaler>();
        auto* fieldGo = GameObject::Create("Field", root);
        auto* field = fieldGo->AddComponent<RectTransform>();
        field->sizeDelta = {400, 120};
        auto* textGo = GameObject::Create("Message", fieldGo);
        textGo->AddComponent<RectTransform>();
        auto* text = textGo->AddComponent<Text>();
        // The root is inactive while NotePopup is added and its canvas, field and message are
        // filled in, so all three are set by the time it is activated. Keep this order when adding
        // a reference.
        root->SetActive(false);
        note = root->AddComponent<NotePopup>();
        note->canvas = Ref<Canvas>(c);
        note->field = Ref<RectTransform>(field);
        note->message = Ref<Text>(text);
        root->SetActive(true);
        Frame();
    }
    NotePopup* note = nullptr;
};

}  // namespace

TEST_F(NotePopupTest, IgnoresPressesInItsFirstTenthOfASecond) {
    EXPECT_FALSE(note->gameObject()->activeSelf()) << "hidden until shown";
    note->Show({300, 500, 0}, {0, 0, 0}, Allow::CenterBottom, "Not enough money");
    EXPECT_TRUE(note->isActive());

    // The press that opened it, and another soon after.
    Input::Push(InputEvent::MouseDown({300, 500}));
    Input::Push(InputEvent::MouseUp({300, 500}));
    Frame(0.04);
    // This touch is handled at 0.08 s, still inside the limit, and shows that touches are ignored
    // like mouse presses.
    Input::Push(InputEvent::Touch(InputEvent::Type::TouchDown, 0, {10, 10}));
    Input::Push(InputEvent::Touch(InputEvent::Type::TouchUp, 0, {10, 10}));
    Frame(0.04);
    EXPECT_TRUE(note->isActive()) << "presses within 0.1 s are ignored";

    // Now at 0.12 s the limit has passed, yet the note stays: the earlier presses were dropped,
    // not saved up.
    Frame(0.04);
    EXPECT_TRUE(note->isActive()) << "no press, no hide";
    // A key counts as a press too.
    Input::Push(InputEvent::Key(InputEvent::Type::KeyDown, KeyCode::Space));
    Frame(0.04);
    EXPECT_FALSE(note->isActive()) << "the first press after 0.1 s hides it";
    EXPECT_TRUE(note->gameObject()->activeSelf()) << "it shrinks away first";
    Frames(6, 0.04);
    EXPECT_FALSE(note->gameObject()->activeSelf());
}

TEST_F(NotePopupTest, SitsOnThePointByItsAllowedCornerAndBreaksLines) {
    struct Case {
        Allow allow;
        Vector2 pivot;
    };
    // Pivots run from the left and from the bottom, so LeftTop is {0, 1} and the note hangs to the
    // right of and below its point.
    const Case cases[] = {{Allow::Center, {0.5f, 0.5f}},      {Allow::LeftTop, {0, 1}},
                          {Allow::RightBottom, {1, 0}},        {Allow::CenterBottom, {0.5f, 0}},
                          {Allow::RightCenter, {1, 0.5f}}};
    for (const Case& c : cases) {
        note->Show({300, 500, 0}, {10, 20, 0}, c.allow, "Not enough<br>money");
        // The note grows in, and its world rectangle is measured only once it has reached full
        // size.
        Frames(10);
        RectTransform* field = note->field.get();
        EXPECT_EQ(field->pivot, c.pivot);
        // The canvas scale is 1 on this screen: the pivot lands on the point plus the offset.
        const Rect r = field->worldRect();
        // 300 + 10 = 310 and 500 + 20 = 520. For RightBottom this puts the right edge on 310 and
        // the bottom edge on 520, whatever the field's size.
        EXPECT_NEAR(r.x + c.pivot.x * r.width, 310, 0.5);
        EXPECT_NEAR(r.y + c.pivot.y * r.height, 520, 0.5);
        EXPECT_NEAR(field->transform().localScale().x, 1, 1e-4) << "grown to full size";
    }
    EXPECT_EQ(note->message->text, "Not enough\nmoney");
}
