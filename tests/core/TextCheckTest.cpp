/*
 * Tests TTextCheck, which checks a host's editor text against a word list through the recording
 * TFakeCheckHost. StartCheck pastes the clipboard over the editor and selects the first word not
 * in the list; ContinueCheck moves past the selection; AddClick, DeleteClick, ReplaceClick and
 * RichEdit1MouseDown work the list, the editor and the browser. Each test sets host fields, calls
 * one or more commands, then reads back the selection, messages, questions, closes and clipboard
 * writes the host recorded. Offsets count bytes of the editor text with each line break as CRLF.
 * FChecking tells whether a check is under way, and some tests start a check from inside a message
 * or the case dialog.
 */
#include "core/TextCheck.h"

#include "FakeCheckHost.h"
#include "LanguageFixture.h"
#include "TestFiles.h"
#include "core/LangUnit.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Formats each stop as word@offset+length, space-separated, the same shape as Stop() gives; no
// stops give "".
std::string Describe(const std::vector<TCheckStop>& stops) {
    std::vector<std::string> items;
    for (const TCheckStop& s : stops)
        items.push_back(s.Word + "@" + std::to_string(s.Offset) + "+" + std::to_string(s.Length));
    return Join(items, " ");
}

// A Latin language "Test" (character set 238) with a dictionary of the test's words.
class TextCheckTest : public TLanguageFixture {
protected:
    void SetUp() override {
        TLanguageFixture::SetUp();
        // Every test starts with an empty list, so each word is unrecognised unless the test loads
        // its own.
        SetLanguage("CharSet=238\r\n");
        FHost.Language = FLang.get();
        UseDictionary({});
    }

    void UseDictionary(const std::vector<std::string>& words) {
        // Words are newline-separated; the host is repointed at the new list after the old one is
        // replaced.
        WriteFile(DicPath(), Join(words, "\n"));
        FList = std::make_unique<TLangWordList>(*FLang, false);
        FHost.WordList = FList.get();
    }

    // Puts the text on the clipboard and starts a check.
    void Start(const std::string& clipboard) {
        FHost.Clipboard = clipboard;
        FCheck.StartCheck();
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < FList->GetCount(); ++i)
            entries.push_back(FList->Get(i));
        return entries;
    }

    // The host's selection in the same shape as Describe, e.g. "cd@3+2" for the selection of cd in
    // "ab cd".
    std::string Stop() const {
        return FHost.SelText() + "@" + std::to_string(FHost.Start) + "+" +
               std::to_string(FHost.Selected);
    }

    std::unique_ptr<TLangWordList> FList;
    TFakeCheckHost FHost;
    // Declared after FHost, so the host exists when the check is built over it and outlives it.
    TTextCheck FCheck{FHost};
};

struct TStopsCase {
    const char* Name;
    std::string Clipboard;
    std::vector<std::string> Dictionary;
    std::string Stops;
};

void PrintTo(const TStopsCase& c, std::ostream* os) {
    *os << c.Name;
}

class StopsTest : public TextCheckTest, public ::testing::WithParamInterface<TStopsCase> {};

TEST_P(StopsTest, StopsAtEachUnrecognisedWordPressingContinue) {
    UseDictionary(GetParam().Dictionary);
    // With one argument the end of the document also closes, as EndOfDocumentTest shows.
    FHost.Params = 1;
    FHost.Clipboard = GetParam().Clipboard;
    const std::vector<TCheckStop> stops = StopsPressingContinue(FHost, FCheck);
    EXPECT_EQ(GetParam().Stops, Describe(stops));
    // Exactly one message, the end of the document, and the check is over.
    EXPECT_EQ(1u, FHost.Messages.size());
    EXPECT_FALSE(FCheck.FChecking);
    // Every stop put its word alone on the clipboard.
    std::vector<std::string> copied;
    for (const auto& write : FHost.ClipboardWrites)
        copied.push_back(write.Text);
    std::vector<std::string> words;
    for (const TCheckStop& s : stops)
        words.push_back(s.Word);
    // The end of the document copies the whole text, so the last write is the editor text after
    // each stop's word.
    words.push_back(FHost.EditorText);
    EXPECT_EQ(Join(words), Join(copied));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StopsTest,
    ::testing::Values(
        TStopsCase{"LastWordAtEnd", "ab cd", {"ab"}, "cd@3+2"},
        TStopsCase{
            "OffsetsAcrossCrLf", "one two\r\nthree four", {"one", "three"}, "two@4+3 four@15+4"},
        TStopsCase{"EveryWordUnknown", "ab\r\ncd ef", {}, "ab@0+2 cd@4+2 ef@7+2"},
        TStopsCase{"EmptyLines", "x\r\n\r\ny", {}, "x@0+1 y@5+1"},
        TStopsCase{"PastedLfBecomesCrLf", "ab\ncd\rx", {}, "ab@0+2 cd@4+2 x@8+1"},
        TStopsCase{"WordWithDigitsIsSkipped", "abc1def x", {}, "x@8+1"},
        TStopsCase{"ApostropheSplitsAWord", "don't", {"don"}, "t@4+1"},
        TStopsCase{"CaseForms",
                   "Paris PARIS pARIS McDonald MCDONALD",
                   {"paris", "McDonald"},
                   "MCDONALD@27+8"},
        TStopsCase{"RepeatedWordStopsEachTime", "zz zz", {}, "zz@0+2 zz@3+2"},
        TStopsCase{"SeparatorsOnly", " ,, 12 \r\n", {}, ""}, TStopsCase{"EmptyText", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A single stop selects the word, shows it in the browser, copies it to the clipboard once and
// focuses once. The check stays running with no message and no close.
TEST_F(TextCheckTest, StopReportsTheWordAndKeepsTheCheckRunning) {
    UseDictionary({"ab"});
    FHost.Params = 1;
    FHost.ItemIndex = 0;
    Start("ab cd");
    EXPECT_EQ("cd@3+2", Stop());
    EXPECT_EQ("cd", FHost.Browser);
    ASSERT_EQ(1u, FHost.ClipboardWrites.size());
    EXPECT_EQ("cd", FHost.ClipboardWrites[0].Text);
    EXPECT_EQ(1, FHost.Focuses);
    EXPECT_TRUE(FCheck.FChecking);
    EXPECT_TRUE(FHost.Messages.empty());
    EXPECT_EQ(0, FHost.Closes);
}

// The editor's byte view stands for some characters by others: the word
// goes to the clipboard from the editor's own characters, and the browser
// shows its lookup form.
TEST_F(TextCheckTest, StopOnAWordWithAMarkShowsItsLookupForm) {
    UseDictionary({"word"});
    // The first word's lookup form is in the list, so only the second, six bytes from offset 6,
    // stops; WordCopies records start and length.
    Start("wo\x07rd wo\x07rdx");
    EXPECT_EQ("wo\x07rdx@6+6", Stop());
    EXPECT_EQ("wordx", FHost.Browser);
    ASSERT_EQ(1u, FHost.WordCopies.size());
    EXPECT_EQ(std::make_pair(6, 6), FHost.WordCopies[0]);
}

TEST_F(TextCheckTest, StartCheckPastesOverTheWholeTextInTheLanguagesCharSet) {
    FHost.EditorText = "old text";
    FHost.Start = 4;
    UseDictionary({"new"});
    // "new" is known, so the whole old text is replaced, the caret at 4 is ignored and the check
    // ends with one message.
    Start("new");
    EXPECT_EQ("new", FHost.EditorText);
    EXPECT_EQ(238, FHost.DefaultCharSet);
    EXPECT_EQ(238, FHost.SelectionCharSet);
    EXPECT_EQ(1, FHost.Refreshes);
    EXPECT_EQ(1u, FHost.Messages.size());
}

struct TEndCase {
    bool AutoCheck;
    int Params;
};

void PrintTo(const TEndCase& c, std::ostream* os) {
    *os << (c.AutoCheck ? "on, " : "off, ") << c.Params << " arguments";
}

class EndOfDocumentTest : public TextCheckTest, public ::testing::WithParamInterface<TEndCase> {};

// The clipboard write at the end happens with auto-check off, and the host's earlier setting is
// back afterwards. The selection goes to 0+0, and only a single argument closes.
TEST_P(EndOfDocumentTest, CopiesTheTextWithAutoCheckSuspendedAndRestoresIt) {
    UseDictionary({"ab", "cd"});
    FHost.AutoCheckOn = GetParam().AutoCheck;
    FHost.Params = GetParam().Params;
    Start("ab\r\ncd");
    EXPECT_EQ("<End of document.>", Join(FHost.Messages));
    ASSERT_EQ(1u, FHost.ClipboardWrites.size());
    EXPECT_EQ("ab\r\ncd", FHost.ClipboardWrites[0].Text);
    EXPECT_FALSE(FHost.ClipboardWrites[0].AutoCheckOn);
    EXPECT_EQ(GetParam().AutoCheck, FHost.AutoCheckOn);
    EXPECT_EQ(0, FHost.Start);
    EXPECT_EQ(0, FHost.Selected);
    EXPECT_FALSE(FCheck.FChecking);
    EXPECT_EQ(GetParam().Params == 1 ? 1 : 0, FHost.Closes);
}

INSTANTIATE_TEST_SUITE_P(AutoCheckAndArguments, EndOfDocumentTest,
                         ::testing::Values(TEndCase{true, 0}, TEndCase{false, 0}, TEndCase{true, 1},
                                           TEndCase{false, 2}),
                         [](const auto& info) {
                             // E.g. AutoCheck true with 0 arguments gives "On0Arguments".
                             return std::string(info.param.AutoCheck ? "On" : "Off") +
                                    std::to_string(info.param.Params) + "Arguments";
                         });

struct TContinueCase {
    const char* Name;
    std::string Text;
    int Start;
    int Length;
    // The first value written to SelStart: the selection's end plus one, or plus two when the end
    // sits on a CR of a CRLF.
    int CaretWritten;
    std::string NextStop; // empty: the end of the document follows
};

void PrintTo(const TContinueCase& c, std::ostream* os) {
    *os << c.Name;
}

class ContinueTest : public TextCheckTest, public ::testing::WithParamInterface<TContinueCase> {};

TEST_P(ContinueTest, StepsPastTheSelectionAndScansOn) {
    FHost.EditorText = GetParam().Text;
    FHost.Start = GetParam().Start;
    FHost.Selected = GetParam().Length;
    // Called without StartCheck, on a text and selection set straight into the host.
    FCheck.ContinueCheck();
    ASSERT_FALSE(FHost.SelStartWrites.empty());
    EXPECT_EQ(GetParam().CaretWritten, FHost.SelStartWrites.front());
    if (GetParam().NextStop.empty()) {
        EXPECT_EQ(1u, FHost.Messages.size());
        EXPECT_FALSE(FCheck.FChecking);
    } else {
        EXPECT_EQ(GetParam().NextStop, Stop());
        EXPECT_TRUE(FHost.Messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ContinueTest,
    ::testing::Values(TContinueCase{"LastWordNothingAfter", "ab cd", 3, 2, 6, ""},
                      TContinueCase{"LastWordOneSeparatorAfter", "ab cd.", 3, 2, 6, ""},
                      TContinueCase{"LastWordThenLineBreak", "ab cd\r\n", 3, 2, 7, ""},
                      TContinueCase{"WordThenCrLfResumesOnLf", "ab\r\ncd", 0, 2, 4, "cd@4+2"},
                      TContinueCase{"WordThenBlank", "ab cd", 0, 2, 3, "cd@3+2"},
                      TContinueCase{"CaretInsideAWord", "abcdef gh", 3, 0, 4, "def@3+3"},
                      TContinueCase{"CaretAtStart", "ab cd", 0, 0, 1, "ab@0+2"},
                      TContinueCase{"CaretOnLineBreak", "ab\r\ncd", 2, 0, 4, "cd@4+2"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextCheckTest, ContinueOnAnEmptyTextDoesNothing) {
    // With an empty editor no caret is written and no message shown.
    FCheck.ContinueCheck();
    EXPECT_TRUE(FHost.SelStartWrites.empty());
    EXPECT_TRUE(FHost.Messages.empty());
    EXPECT_FALSE(FCheck.FChecking);
}

TEST_F(TextCheckTest, EmptyEditorAndNothingPasteableEndsAtOnce) {
    // Nothing pasteable and an empty editor, so the end message comes at once.
    FHost.Clipboard.reset();
    FCheck.StartCheck();
    EXPECT_EQ("<End of document.>", Join(FHost.Messages));
    EXPECT_FALSE(FCheck.FChecking);
}

TEST_F(TextCheckTest, NothingPasteableKeepsTheOldTextAndScansItFromTheStart) {
    FHost.EditorText = "xx yy";
    // The old text stays, and the scan starts at 0 although the caret was at 5.
    FHost.Start = 5;
    FHost.Clipboard.reset();
    FCheck.StartCheck();
    EXPECT_EQ("xx yy", FHost.EditorText);
    EXPECT_EQ("xx@0+2", Stop());
}

TEST_F(TextCheckTest, StartWhileCheckingAsksInCheckAndNoChangesNothing) {
    Start("ab cd");
    ASSERT_EQ("ab@0+2", Stop());
    // A start during a running check asks once; declining keeps the text, the selection and the
    // running check.
    FHost.ConfirmAnswer = false;
    Start("zz");
    EXPECT_EQ("<InCheck>/1", Join(FHost.Questions));
    EXPECT_EQ("ab cd", FHost.EditorText);
    EXPECT_EQ("ab@0+2", Stop());
    EXPECT_TRUE(FCheck.FChecking);

    FHost.ConfirmAnswer = true;
    // Accepting pastes the new text and stops at its first word; this is the second question
    // asked.
    Start("zz");
    EXPECT_EQ(2u, FHost.Questions.size());
    EXPECT_EQ("zz", FHost.EditorText);
    EXPECT_EQ("zz@0+2", Stop());
}

TEST_F(TextCheckTest, StartWhenIdleAsksNothing) {
    Start("ab");
    // With the empty list, "ab" stops and continuing ends the check, so the next start asks
    // nothing.
    FCheck.ContinueCheck();
    ASSERT_FALSE(FCheck.FChecking);
    Start("cd");
    EXPECT_TRUE(FHost.Questions.empty());
    EXPECT_EQ("cd@0+2", Stop());
}

TEST_F(TextCheckTest, AddWithNothingSelectedAddsNothingAndEmptiesTheBrowser) {
    FHost.EditorText = "abc";
    FHost.Browser = "abc";
    // Nothing selected: nothing is added, the browser empties and no message is shown.
    FCheck.AddClick();
    EXPECT_EQ(0, FList->GetCount());
    EXPECT_EQ("", FHost.Browser);
    EXPECT_TRUE(FHost.Messages.empty());
}

struct TAddCase {
    const char* Name;
    std::string Text;
    // Index into the three forms the chooser gets: 0 gives the lower-case form and 1 the
    // capitalised one.
    int Pick; // form the user picks; -1 cancels
    std::string Added;
    bool Asked;
    std::string NextStop;
};

void PrintTo(const TAddCase& c, std::ostream* os) {
    *os << c.Name;
}

class AddTest : public TextCheckTest, public ::testing::WithParamInterface<TAddCase> {};

TEST_P(AddTest, AddsInTheChosenCaseAndGoesOn) {
    bool asked = false;
    // Replaces the chooser TLanguage uses for the case dialog; it records that it was asked and
    // returns the chosen form, or "" to cancel.
    TLanguage::SetCaseChooser([&](const std::array<std::string, 3>& forms) {
        asked = true;
        return GetParam().Pick < 0 ? std::string() : forms[GetParam().Pick];
    });
    Start(GetParam().Text);
    FCheck.AddClick();
    EXPECT_EQ(GetParam().Asked, asked);
    EXPECT_EQ(GetParam().Added, Join(Entries()));
    EXPECT_EQ(GetParam().NextStop, Stop());
}

INSTANTIATE_TEST_SUITE_P(
    Words, AddTest,
    ::testing::Values(TAddCase{"LowerCaseWithoutDialog", "qq rr", 0, "qq", false, "rr@3+2"},
                      TAddCase{"Capitalised", "Xyz rr", 1, "Xyz", true, "rr@4+2"},
                      TAddCase{"LowerForm", "XYZ rr", 0, "xyz", true, "rr@4+2"},
                      TAddCase{"Cancelled", "Xyz rr", -1, "", true, "rr@4+2"},
                      TAddCase{"CapitalAccountsForLaterForms", "Xyz XYZ xyz rr", 1, "Xyz", true,
                               "rr@12+2"},
                      // The editor's byte view: a combining mark, a ligature (fi).
                      TAddCase{"WithoutTheMark", "wo\x07rd rr", 0, "word", false, "rr@6+2"},
                      TAddCase{"LigatureSpeltOut", "\x04x rr", 0, "fix", false, "rr@3+2"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TDeleteCase {
    const char* Name;
    std::vector<std::string> Dictionary;
    int ItemIndex;
    std::string Browser;
    std::string Left;
};

void PrintTo(const TDeleteCase& c, std::ostream* os) {
    *os << c.Name;
}

class DeleteTest : public TextCheckTest, public ::testing::WithParamInterface<TDeleteCase> {};

// Deletes the entry at ItemIndex and shows the next entry, or the previous one when the last is
// deleted. With -1 nothing goes and the browser shows the first entry.
TEST_P(DeleteTest, DeletesTheBrowsersEntryAndMovesToANeighbour) {
    UseDictionary(GetParam().Dictionary);
    FHost.ItemIndex = GetParam().ItemIndex;
    FHost.Browser = "before";
    FCheck.DeleteClick();
    EXPECT_EQ(GetParam().Browser, FHost.Browser);
    EXPECT_EQ(GetParam().Left, Join(Entries()));
}

INSTANTIATE_TEST_SUITE_P(Entries, DeleteTest,
                         ::testing::Values(TDeleteCase{"Last", {"a", "b", "c"}, 2, "b", "a|b"},
                                           TDeleteCase{"First", {"a", "b", "c"}, 0, "b", "b|c"},
                                           TDeleteCase{"Middle", {"a", "b", "c"}, 1, "c", "a|c"},
                                           TDeleteCase{
                                               "NoneSelected", {"a", "b", "c"}, -1, "a", "a|b|c"},
                                           TDeleteCase{"OnlyEntry", {"a"}, 0, "", ""},
                                           TDeleteCase{"EmptyDictionary", {}, -1, "", ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TReplaceCase {
    const char* Name;
    std::string Browser;
    std::string Text;
};

void PrintTo(const TReplaceCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReplaceTest : public TextCheckTest, public ::testing::WithParamInterface<TReplaceCase> {};

TEST_P(ReplaceTest, ReplacesTheSelectionUncheckedAndGoesOn) {
    UseDictionary({"a", "b", "cat"});
    // "a" and "b" are known, so only "cta" at 2+3 stops.
    Start("a cta b");
    ASSERT_EQ("cta@2+3", Stop());
    FHost.Browser = GetParam().Browser;
    FCheck.ReplaceClick();
    EXPECT_EQ(GetParam().Text, FHost.EditorText);
    // Replacing does not check the inserted text, so even "dgo" passes and the check reaches the
    // end. An empty browser removes the word and leaves both spaces.
    EXPECT_EQ("<End of document.>", Join(FHost.Messages));
}

INSTANTIATE_TEST_SUITE_P(BrowserTexts, ReplaceTest,
                         ::testing::Values(TReplaceCase{"Known", "cat", "a cat b"},
                                           TReplaceCase{"EmptyDeletesTheWord", "", "a  b"},
                                           TReplaceCase{"UnknownIsNotRechecked", "dgo", "a dgo b"},
                                           TReplaceCase{"Longer", "catalogue", "a catalogue b"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextCheckTest, ReplaceResumesAtTheSeparatorAfterTheInsertion) {
    // With the empty list the first stop is "xx"; the shorter insertion moves "yy" from 3 to 2.
    Start("xx yy");
    FHost.Browser = "a";
    FCheck.ReplaceClick();
    EXPECT_EQ("a yy", FHost.EditorText);
    EXPECT_EQ("yy@2+2", Stop());
}

struct TPickCase {
    const char* Name;
    std::string Text;
    int Start;
    int Length;
    bool Left;
    std::string Stop;
    std::string Browser;
};

void PrintTo(const TPickCase& c, std::ostream* os) {
    *os << c.Name;
}

class WordPickTest : public TextCheckTest, public ::testing::WithParamInterface<TPickCase> {};

// A left click with nothing selected selects the word holding the letter before the caret, or at
// offset 0 the letter at it. A blank or line break there selects nothing and empties the browser.
// A right click or an existing selection leaves both untouched.
TEST_P(WordPickTest, SelectsTheRunOfLettersBeforeTheCaret) {
    FHost.EditorText = GetParam().Text;
    FHost.Start = GetParam().Start;
    FHost.Selected = GetParam().Length;
    FHost.Browser = "unchanged";
    FCheck.RichEdit1MouseDown(GetParam().Left);
    EXPECT_EQ(GetParam().Stop, Stop());
    EXPECT_EQ(GetParam().Browser, FHost.Browser);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, WordPickTest,
    ::testing::Values(TPickCase{"AfterFirstWord", "abc def", 3, 0, true, "abc@0+3", "abc"},
                      TPickCase{"AfterBlank", "abc def", 4, 0, true, "@4+0", ""},
                      TPickCase{"AtStart", "abc def", 0, 0, true, "abc@0+3", "abc"},
                      TPickCase{"InsideSecondWord", "abc def", 5, 0, true, "def@4+3", "def"},
                      TPickCase{"AtEnd", "abc def", 7, 0, true, "def@4+3", "def"},
                      TPickCase{"RightButton", "abc def", 5, 0, false, "@5+0", "unchanged"},
                      TPickCase{"SelectionPresent", "abc def", 1, 2, true, "bc@1+2", "unchanged"},
                      TPickCase{"AfterLineBreak", "ab\r\ncd", 4, 0, true, "@4+0", ""},
                      TPickCase{"SecondLine", "ab\r\ncd", 5, 0, true, "cd@4+2", "cd"},
                      TPickCase{"EmptyText", "", 0, 0, true, "@0+0", ""},
                      TPickCase{"StartBeforeSeparator", " ab", 0, 0, true, "@0+0", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no word list every word stops; Add moves on without adding and Delete just empties the
// browser.
TEST_F(TextCheckTest, WithoutAWordListEveryWordIsUnrecognisedAndCommandsWork) {
    FHost.WordList = nullptr;
    FHost.ItemIndex = 0;
    Start("ab Cd");
    EXPECT_EQ("ab@0+2", Stop());
    FCheck.AddClick();
    EXPECT_EQ("Cd@3+2", Stop());
    FCheck.DeleteClick();
    EXPECT_EQ("", FHost.Browser);
    FHost.Browser = "x";
    // Replacing "Cd" with "x" ends the document, so the selection is back at 0 and the click
    // selects "ab".
    FCheck.ReplaceClick();
    EXPECT_EQ("ab x", FHost.EditorText);
    EXPECT_EQ(1u, FHost.Messages.size());
    FCheck.RichEdit1MouseDown(true);
    EXPECT_EQ("ab@0+2", Stop());
}

// Without a language no letter makes a word, the check ends at once and the default character set
// becomes 1.
TEST_F(TextCheckTest, WithoutALanguageNothingIsAWord) {
    FHost.Language = nullptr;
    FHost.WordList = nullptr;
    Start("ab cd");
    EXPECT_EQ(1u, FHost.Messages.size());
    EXPECT_EQ(1, FHost.DefaultCharSet);
    FHost.Start = 2;
    FCheck.RichEdit1MouseDown(true);
    EXPECT_EQ("@2+0", Stop());
    FHost.Selected = 2;
    FHost.Start = 0;
    // Add with a two-byte selection shows a second message instead of adding.
    FCheck.AddClick();
    EXPECT_EQ(2u, FHost.Messages.size());
}

// A clipboard change while a modal dialog is open starts a nested check.
TEST_F(TextCheckTest, NewCheckStartedDuringTheEndMessageTakesOver) {
    FHost.Params = 1;
    FHost.ConfirmAnswer = true;
    bool nested = false;
    // Runs when the end message shows. The flag keeps later messages from starting yet another
    // check.
    FHost.OnShowMsg = [&] {
        if (nested) return;
        nested = true;
        Start("zz");
    };
    // An empty clipboard and editor reach the end at once. After the nested start the outer end
    // must neither close nor copy, so the only clipboard write is "zz" from the new stop.
    Start("");
    EXPECT_EQ("<InCheck>/1", Join(FHost.Questions));
    EXPECT_EQ("zz@0+2", Stop());
    EXPECT_TRUE(FCheck.FChecking);
    EXPECT_EQ(0, FHost.Closes);
    ASSERT_EQ(1u, FHost.ClipboardWrites.size());
    EXPECT_EQ("zz", FHost.ClipboardWrites[0].Text);
}

TEST_F(TextCheckTest, DeclinedNestedCheckLetsTheEndSequenceFinish) {
    FHost.ConfirmAnswer = false;
    // Every message tries to start "zz" and every answer is no, so the outer end finishes: the
    // text stays, "ab" is copied once and the check ends.
    FHost.OnShowMsg = [&] { Start("zz"); };
    UseDictionary({"ab"});
    Start("ab");
    EXPECT_EQ("<InCheck>/1", Join(FHost.Questions));
    EXPECT_EQ("ab", FHost.EditorText);
    ASSERT_EQ(1u, FHost.ClipboardWrites.size());
    EXPECT_EQ("ab", FHost.ClipboardWrites[0].Text);
    EXPECT_FALSE(FCheck.FChecking);
}

TEST_F(TextCheckTest, NewCheckStartedDuringTheCaseDialogIsNotSkipped) {
    FHost.ConfirmAnswer = true;
    // The chooser starts a new check and still returns the capitalised form. The add keeps "Xyz"
    // but must not step past the new check's first stop.
    TLanguage::SetCaseChooser([&](const std::array<std::string, 3>& forms) {
        Start("zz yy");
        return forms[1];
    });
    Start("Xyz");
    FCheck.AddClick();
    EXPECT_EQ("Xyz", FList->Get(0));
    EXPECT_EQ("zz@0+2", Stop());
}

TEST_F(TextCheckTest, WindowClosedDuringTheCaseDialogStopsTheCommand) {
    // Abandon inside the dialog ends the command: the selection stays, nothing more is copied and
    // the check stops.
    TLanguage::SetCaseChooser([&](const std::array<std::string, 3>&) {
        FCheck.Abandon();
        return std::string();
    });
    Start("Xyz rr");
    const std::size_t writes = FHost.ClipboardWrites.size();
    FCheck.AddClick();
    EXPECT_EQ("Xyz@0+3", Stop());
    EXPECT_EQ(writes, FHost.ClipboardWrites.size());
    EXPECT_FALSE(FCheck.FChecking);
}

} // namespace
