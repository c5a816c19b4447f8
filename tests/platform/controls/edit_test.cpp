// The edit box: limits, selection and scrolling, typing, and handlers that rewrite the
// text from inside its own change notification.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::editState;
using skyglass::platform::kMaxNestedChanges;

namespace {

constexpr int kKey = 1035;

// One edit box under test and a button that serves as another place for the focus. Text arrives in
// two ways that follow different rules: written by code through edit, or typed by a person through
// ui. The tests compare the resulting text, the selection and the notifications the parent
// recorded.
class EditBox : public ControlsTest {
  public:
    CEdit* edit = nullptr;
    void SetUp() override {
        // 112 dialog units wide: 168 pixels, 27 characters of the 6-pixel estimate.
        open({templateItem(kKey, "Edit", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 78, 52, 112,
                           12),
              templateItem(2000, "Button", BS_PUSHBUTTON | WS_TABSTOP, "Other", 10, 100, 50, 14)});
        edit = control<CEdit>(kKey);
        ASSERT_NE(edit, nullptr);
    }
    std::string text() const {
        CString s;
        edit->GetWindowText(s);
        return s.str();
    }
    // These counts cover everything since the events were last cleared, so a test about a single
    // step clears dialog.events just before it.
    int changes() const { return dialog.count(Event::Command, kKey, EN_CHANGE); }
    int updates() const { return dialog.count(Event::Command, kKey, EN_UPDATE); }
};

TEST_F(EditBox, TextFromCodeBeyondTheLimitIsKeptWhole) {
    edit->LimitText(10);
    // All 26 characters stay although the limit is 10, since the limit does not apply to
    // SetWindowText. The write counts as one change, however long the text is.
    edit->SetWindowText("B4E2C7A9D1F38E6B2C5A7D9E1F");
    EXPECT_EQ(text(), "B4E2C7A9D1F38E6B2C5A7D9E1F");
    EXPECT_EQ(edit->GetLimitText(), 10u);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(updates(), 1);
}

TEST_F(EditBox, TypingPastTheLimitIsRefused) {
    edit->LimitText(10);
    // Typing into a named window also leaves the focus there, so the later type("F") without a
    // window reaches the same box.
    ASSERT_TRUE(ui->type(edit->m_hWnd, "3A9C5E7B1D"));
    EXPECT_EQ(text(), "3A9C5E7B1D");
    dialog.events.clear();
    ASSERT_TRUE(ui->type("F"));
    EXPECT_EQ(text(), "3A9C5E7B1D");
    EXPECT_EQ(changes(), 0);
    // The parent learns of the refused character through EN_MAXTEXT, with no EN_CHANGE beside it.
    EXPECT_EQ(dialog.count(Event::Command, kKey, EN_MAXTEXT), 1);
    // A full box still takes a character that replaces a selection.
    edit->SetSel(0, 1);
    // The limit is checked against the length after the replacement: 10 less the 1 selected plus
    // the 1 typed is still 10.
    ASSERT_TRUE(ui->type("F"));
    EXPECT_EQ(text(), "FA9C5E7B1D");
}

TEST_F(EditBox, TextLongerThanANewLimitStaysButTakesNoMoreTyping) {
    edit->SetWindowText("**************************");
    // Lowering the limit does not shorten text that is already in the box.
    edit->LimitText(10);
    EXPECT_EQ(text().size(), 26u);
    ASSERT_TRUE(ui->type(edit->m_hWnd, "1"));
    EXPECT_EQ(text().size(), 26u) << "typing past the limit is refused even when already over it";
    ASSERT_TRUE(ui->key(VK_BACK));
    EXPECT_EQ(text().size(), 25u) << "deleting is always allowed";
}

TEST_F(EditBox, NotificationsComeUpdateFirstOnEveryChange) {
    edit->SetWindowText("ab");
    ASSERT_TRUE(ui->type(edit->m_hWnd, "c"));
    ASSERT_TRUE(ui->key(VK_BACK));
    // Three changes, one pair for each: the write from code, the typed "c" and the Backspace.
    std::vector<UINT> want = {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE};
    std::vector<UINT> got;
    // Other notifications of the box are left out, as the order within these pairs is what matters
    // here.
    for (UINT c : dialog.codes(kKey))
        if (c == EN_UPDATE || c == EN_CHANGE) got.push_back(c);
    EXPECT_EQ(got, want);
    EXPECT_EQ(text(), "ab");
}

// The key boxes' cleaning handler: remove the first character that is not a hexadecimal
// digit, write the text back, select where it stood. Writing back is a change again.
TEST_F(EditBox, HandlerRemovingBadCharactersFromInsideChangeTerminates) {
    int calls = 0;
    dialog.onCommand = [&](int id, WORD code) {
        if (id != kKey || code != EN_CHANGE) return;
        ++calls;
        std::string t = text();
        size_t bad = t.find_first_not_of("0123456789abcdefABCDEF");
        // This return ends the recursion: each write removes one character, and a text without bad
        // characters is not written again.
        if (bad == std::string::npos) return;
        t.erase(bad, 1);
        edit->SetWindowText(t.c_str());
        // SetWindowText has run this handler again before returning, so the text may by now be
        // shorter than t. SetSel therefore has to accept positions past the end.
        edit->SetSel(static_cast<int>(bad), static_cast<int>(bad) + 1);
    };
    edit->SetWindowText("1G2H3**4");
    EXPECT_EQ(text(), "1234");
    // The removals are G, H and the two asterisks, so 1 + 4 calls. They are nested inside one
    // another, so kMaxNestedChanges has to be at least 5 for this text to come out clean.
    EXPECT_EQ(calls, 5) << "the first change and one per removed character";

    calls = 0;
    ASSERT_TRUE(ui->type(edit->m_hWnd, "Z"));
    EXPECT_EQ(text(), "1234");
    // One call for the "Z" and one for the write that removes it. The handler then asks for 4 to 5
    // in a text of length 4, which becomes an empty selection at 4.
    EXPECT_EQ(calls, 2);
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4) << "the selection is clamped to the text";
}

TEST_F(EditBox, HandlerWritingTheSameTextBackTerminates) {
    int calls = 0;
    dialog.onCommand = [&](int id, WORD code) {
        if (id != kKey || code != EN_CHANGE) return;
        ++calls;
        // Writing the same text from inside the notification raises no further EN_CHANGE, which is
        // why one call is enough here.
        edit->SetWindowText(text().c_str());
    };
    edit->SetWindowText("abc");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text(), "abc");
}

TEST_F(EditBox, HandlerThatNeverSettlesIsCutOffAtTheNestingGuard) {
    int calls = 0;
    dialog.onCommand = [&](int id, WORD code) {
        if (id != kKey || code != EN_CHANGE) return;
        ++calls;
        // Switching between two texts makes every write a real change, so the rule for identical
        // text cannot end the recursion and the guard has to.
        edit->SetWindowText(text() == "a" ? "b" : "a");
    };
    edit->SetWindowText("a");
    EXPECT_EQ(calls, kMaxNestedChanges);
    // The depth has to return to zero as the nested calls unwind. A count left over would eat into
    // the nesting allowed for later changes, so the write below checks that EN_CHANGE still
    // arrives.
    EXPECT_EQ(editState(edit->m_hWnd)->notifyDepth, 0);
    // Notifications work again afterwards.
    dialog.onCommand = nullptr;
    dialog.events.clear();
    edit->SetWindowText("c");
    EXPECT_EQ(changes(), 1);
}

TEST_F(EditBox, SetSelScrollsTheCaretIntoView) {
    // 60 characters are more than twice what the box shows, so bringing the end into view requires
    // scrolling.
    std::string longText(60, 'A');
    edit->SetWindowText(longText.c_str());
    EXPECT_EQ(edit->GetFirstVisibleChar(), 0);
    // No scrolling when asked not to.
    edit->SetSel(50, 60, TRUE);
    EXPECT_EQ(edit->GetFirstVisibleChar(), 0);
    edit->SetSel(50, 60);
    int first = edit->GetFirstVisibleChar();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 50);
    // Together with the check above, this accepts a first visible character from 33 to 50: at
    // least 60 - 27, and not beyond the start of the selection.
    EXPECT_GE(first + 27, 60) << "the caret (the end) is shown";
    // Back to the start.
    edit->SetSel(0, 0);
    EXPECT_EQ(edit->GetFirstVisibleChar(), 0);
}

TEST_F(EditBox, SelectionRulesOfSetSel) {
    edit->SetWindowText("0123456789");
    dialog.events.clear();
    // The cases cover a reversed pair that is put in order, an end of -1 meaning the end of the
    // text, positions past the end that are clamped to 10, and a start of -1, which leaves an
    // empty selection at the end.
    struct Case {
        int start, end;
        int wantStart, wantEnd;
    } cases[] = {
        {2, 5, 2, 5},   {5, 2, 2, 5},     {0, -1, 0, 10},
        {8, 99, 8, 10}, {12, -1, 10, 10},  // from past the end: only the caret after the last
        {-1, 0, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        edit->SetSel(c.start, c.end);
        int s = -1, e = -1;
        edit->GetSel(s, e);
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(e, c.wantEnd);
    }
    EXPECT_EQ(dialog.count(Event::Command, kKey, EN_CHANGE), 0);
}

TEST_F(EditBox, TypingReplacesTheSelectionAndSetsTheModifiedFlag) {
    edit->SetWindowText("**********");
    EXPECT_FALSE(edit->GetModify());
    ASSERT_TRUE(ui->setFocus(item(2000)));
    // Code can set the selection without the focus. The typing that follows still goes by the
    // focus.
    edit->SetSel(0, -1);
    ASSERT_TRUE(ui->type("AB"));  // the focus is on the button: nothing typed
    EXPECT_EQ(text(), "**********");
    ASSERT_TRUE(ui->setFocus(edit->m_hWnd));
    edit->SetSel(0, -1);
    // "A" replaces the ten selected characters, and "B" then goes in behind it, since the
    // selection is used up by the first character.
    ASSERT_TRUE(ui->type("AB"));
    EXPECT_EQ(text(), "AB");
    EXPECT_TRUE(edit->GetModify());
    edit->SetWindowText("x");
    EXPECT_FALSE(edit->GetModify()) << "text from code clears the flag";
}

TEST_F(EditBox, ReadOnlyRefusesTypingButTakesTextFromCode) {
    edit->SetReadOnly(TRUE);
    EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
    // type() returns true even though the read-only box takes nothing, so the text has to be
    // checked as well.
    ASSERT_TRUE(ui->type(edit->m_hWnd, "abc"));
    EXPECT_EQ(text(), "");
    edit->SetWindowText("USB");
    EXPECT_EQ(text(), "USB");
    EXPECT_TRUE(ui->describe(edit->m_hWnd).readOnly);
}

TEST_F(EditBox, KeysMoveTheCaretAndDeleteEdits) {
    ASSERT_TRUE(ui->type(edit->m_hWnd, "abcd"));
    ASSERT_TRUE(ui->key(VK_HOME));
    ASSERT_TRUE(ui->key(VK_DELETE));
    EXPECT_EQ(text(), "bcd");
    ASSERT_TRUE(ui->key(VK_END));
    // After Delete the text is "bcd". End puts the caret at 3 and Left at 2, so "X" lands between
    // "c" and "d".
    ASSERT_TRUE(ui->key(VK_LEFT));
    ASSERT_TRUE(ui->type("X"));
    EXPECT_EQ(text(), "bcXd");
}

// UTF-8 typed one byte at a time (WM_CHAR): each character goes in whole, the limit
// counts bytes, and nothing ever cuts a character.
TEST_F(EditBox, MultiByteCharactersAreTypedWholeOrNotAtAll) {
    struct Typing {
        const char* name;
        int limit;
        std::string typed;
        std::string want;
        int maxTexts;  // EN_MAXTEXT sent
    };
    // Each of these is one character of two bytes, so lengths, limits and caret positions count 2
    // for it.
    const std::string e = "\xC3\xA9", n = "\xC3\x91", u = "\xC3\xBA";
    // A refused character gives one EN_MAXTEXT, not one per byte: 31 + 2 is 33, over a limit of
    // 32. Bytes that form no valid UTF-8 are dropped without EN_MAXTEXT, and an ASCII character
    // after an unfinished one is still taken.
    const Typing cases[] = {
        {"one character", 32, e, e, 0},
        {"a word", 32, "Caf" + e, "Caf" + e, 0},
        {"two words", 32, "Caf" + e + " " + n + "and" + u, "Caf" + e + " " + n + "and" + u, 0},
        {"euro and a four-byte symbol", 32, "\xE2\x82\xAC\xF0\x9F\x93\xB6",
         "\xE2\x82\xAC\xF0\x9F\x93\xB6", 0},
        // A 32-byte SSID field: the last "é" would need bytes 32 and 33.
        {"limit falls inside the character", 32, std::string(31, 'a') + e, std::string(31, 'a'),
         1},
        {"limit just fits it", 33, std::string(31, 'a') + e, std::string(31, 'a') + e, 0},
        {"a stray continuation byte", 32, "Caf" + e + "\xA9", "Caf" + e, 0},
        {"a Latin-1 byte", 32, "Caf\xE9", "Caf", 0},
        {"a lead byte cut short by ASCII", 32, "a\xC3" "b", "ab", 0},
        {"an overlong form", 32, "a\xC0\xAF", "a", 0},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetWindowText("");
        edit->LimitText(c.limit);
        // Emptying the box and setting the limit belong to the preparation, so whatever they sent
        // is discarded before the typing is counted.
        dialog.events.clear();
        ASSERT_TRUE(ui->type(edit->m_hWnd, c.typed));
        EXPECT_EQ(text(), c.want);
        EXPECT_EQ(dialog.count(Event::Command, kKey, EN_MAXTEXT), c.maxTexts);
        int start = -1, end = -1;
        edit->GetSel(start, end);
        EXPECT_EQ(start, static_cast<int>(c.want.size())) << "the caret after the last byte";
    }
}

TEST_F(EditBox, CaretBackspaceAndDeleteStepOverWholeCharacters) {
    // The literals are split after \x91 because a hexadecimal escape takes every hex digit that
    // follows, and the "a" of "and" is one.
    const std::string cafe = "Caf\xC3\xA9", nandu = "\xC3\x91" "and\xC3\xBA";
    edit->SetWindowText((cafe + " " + nandu).c_str());
    ASSERT_TRUE(ui->setFocus(edit->m_hWnd));
    // Backspace at the end removes the two bytes of "ú".
    ASSERT_TRUE(ui->key(VK_END));
    ASSERT_TRUE(ui->key(VK_BACK));
    EXPECT_EQ(text(), cafe + " \xC3\x91" "and");
    // Left from after " " lands before it, a second Left before "é" (byte 3, not 4).
    ASSERT_TRUE(ui->key(VK_HOME));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ui->key(VK_RIGHT));
    int start = -1, end = -1;
    edit->GetSel(start, end);
    // "C", "a" and "f" take one byte each, "é" two and the space one. The two Lefts then go from 6
    // to 5, and from 5 over both bytes of "é" to 3.
    EXPECT_EQ(start, 6) << "five characters are six bytes";
    ASSERT_TRUE(ui->key(VK_LEFT));
    ASSERT_TRUE(ui->key(VK_LEFT));
    edit->GetSel(start, end);
    EXPECT_EQ(start, 3);
    ASSERT_TRUE(ui->key(VK_DELETE));
    EXPECT_EQ(text(), "Caf \xC3\x91" "and");
    // Select all and Backspace leave nothing behind.
    edit->SetSel(0, -1);
    ASSERT_TRUE(ui->key(VK_BACK));
    EXPECT_EQ(text(), "");
}

TEST_F(EditBox, SelectionsAndReplacementsNeverSplitACharacter) {
    const std::string text0 = "a\xC3\xA9" "b";  // a é b: bytes 0, 1-2, 3
    edit->SetWindowText(text0.c_str());
    struct Sel {
        int start, end, wantStart, wantEnd;
    };
    // Byte 2 lies inside "é". A start there moves back to 1 and an end there moves on to 3, so a
    // range takes in the whole character. The empty selection {2, 2} stays empty at 1 instead of
    // widening, and {3, 2} is put in order first.
    const Sel sels[] = {{2, 2, 1, 1}, {2, 3, 1, 3}, {0, 2, 0, 3}, {2, 4, 1, 4}, {3, 2, 1, 3}};
    for (const Sel& c : sels) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        edit->SetSel(c.start, c.end);
        int start = -1, end = -1;
        edit->GetSel(start, end);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
    // A replacement cut by the limit keeps whole characters: 4 bytes left, "é" needs 2 of
    // the last 1.
    edit->SetWindowText("");
    edit->LimitText(4);
    // ReplaceSel obeys the limit even though code calls it, unlike SetWindowText.
    edit->ReplaceSel("abc\xC3\xA9");
    EXPECT_EQ(text(), "abc");
}

TEST_F(EditBox, ReplaceSelKeepsOnlyWhatFitsTheLimit) {
    edit->LimitText(5);
    edit->SetWindowText("abc");
    edit->SetSel(3, 3);
    dialog.events.clear();
    // Three characters are in the box and two more fit, so "de" goes in and the rest is dropped.
    // The whole insertion is one change, not one per character.
    edit->ReplaceSel("defgh");
    EXPECT_EQ(text(), "abcde");
    EXPECT_EQ(changes(), 1);
}

TEST_F(EditBox, UpperCaseStyleConvertsTypedLetters) {
    ::SetWindowLongA(edit->m_hWnd, GWL_STYLE,
                     ::GetWindowLongA(edit->m_hWnd, GWL_STYLE) | static_cast<LONG>(ES_UPPERCASE));
    // The style was added to a box that already existed, so typing has to go by the current style
    // and not by the one at creation. The digit passes through unchanged.
    ASSERT_TRUE(ui->type(edit->m_hWnd, "a1b"));
    EXPECT_EQ(text(), "A1B");
}

}  // namespace
