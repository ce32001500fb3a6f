/*
 * Tests the lists a check keeps beyond one stop: words ignored everywhere, replacements applied
 * everywhere, and undo of dictionary adds and deletes. Each test drives a TTextCheck through a
 * fake host that stands in for the clipboard, editor text, selection, browser field, list index
 * and messages, with a TLangWordList read from a dictionary file the test writes. Stop() and
 * Stops() turn where the check halted into strings that the expectations compare. CaseFormTest
 * calls TLanguageSession directly to show which case forms each list entry covers.
 */
#include "core/SessionLists.h"

#include "FakeCheckHost.h"
#include "TestFiles.h"
#include "core/LangUnit.h"
#include "core/TextCheck.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Two languages over the same letters (code page 1252, the apostrophe a
// letter without case) with dictionaries of the test's words, and a check
// in a window without a window.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // AppDir points at the temporary folder so that TLanguage reads the Languages.ini written
        // below; TearDown puts it back and clears the case chooser.
        FSavedAppDir = AppDir;
        AppDir = FDir.Path() + "/";
        const std::string letters = "\r\nCharSet=0\r\nUpLetters='ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "\r\nLoLetters='abcdefghijklmnopqrstuvwxyz\r\n";
        WriteFile(FDir.File("Languages.ini"), "[One]\r\nDicFile=" + FDir.File("one.dic") + letters +
                                                  "[Two]\r\nDicFile=" + FDir.File("two.dic") +
                                                  letters);
        // Only "One" is built here; tests that need "Two" build it and write two.dic themselves.
        FLang = std::make_unique<TLanguage>("One");
        FHost.Language = FLang.get();
        // A new check while one waits at a stop goes ahead.
        FHost.ConfirmAnswer = true;
        // An empty one.dic, so every test has a list even if it never calls UseDictionary.
        UseDictionary({});
    }
    void TearDown() override {
        AppDir = FSavedAppDir;
        TLanguage::SetCaseChooser(nullptr);
    }

    void UseDictionary(const std::vector<std::string>& words, bool writeBack = false) {
        // The host lets go of the old list before it is destroyed, and the file is rewritten
        // before the new list reads it.
        FHost.WordList = nullptr;
        FList.reset();
        // Each word ends with CRLF, so {"a", "b"} gives "a\r\nb\r\n"; no words give an empty file.
        WriteFile(FDir.File("one.dic"), Join(words, "\r\n") + (words.empty() ? "" : "\r\n"));
        FList = std::make_unique<TLangWordList>(*FLang, writeBack);
        FHost.WordList = FList.get();
    }

    // Entries in list order; Join(Entries()) gives forms such as "alpha|delta|gamma".
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < FList->GetCount(); ++i)
            entries.push_back(FList->Get(i));
        return entries;
    }

    // For example "qq@31+2": the selection "qq" starts at 31 and is two characters long.
    std::string Stop() const {
        return FHost.SelText() + "@" + std::to_string(FHost.Start) + "+" +
               std::to_string(FHost.Selected);
    }

    // Checks the clipboard's text pressing Continue at every stop.
    std::string Stops(const std::string& clipboard) {
        FHost.Clipboard = clipboard;
        std::vector<std::string> stops;
        for (const TCheckStop& s : StopsPressingContinue(FHost, FCheck))
            stops.push_back(s.Word + "@" + std::to_string(s.Offset));
        return Join(stops, " ");
    }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
    std::unique_ptr<TLangWordList> FList;
    TFakeCheckHost FHost;
    // Declared after FHost, so the host it holds by reference is built first and destroyed after
    // it.
    TTextCheck FCheck{FHost};
};

// The quote before "teh" is at 4, so the word stops at 5; the lone quote at 15 is no word, "'tis"
// and "don't" are listed, and the web and mail addresses bring no stop.
TEST_F(SessionTest, TheCheckStopsAtWordsWithoutTheirQuotesAndSkipsAddresses) {
    UseDictionary({"say", "don't", "'tis"});
    EXPECT_EQ("teh@5 rock@10 roll@17 Ths@55",
              Stops("say 'teh' rock ' roll 'tis http://lists.org/x/y don't 'Ths' <a@b.org>"));
    EXPECT_EQ("<End of document.>", Join(FHost.Messages));
    // The text goes back to the clipboard unchanged, quotes and all.
    EXPECT_EQ("say 'teh' rock ' roll 'tis http://lists.org/x/y don't 'Ths' <a@b.org>",
              *FHost.Clipboard);
}

TEST_F(SessionTest, ContinueFromACaretInsideAnAddressSkipsItsRest) {
    FHost.EditorText = "go http://example.com/listinfo qq";
    // "listinfo" starts at 22, so the caret is at 24; the rest of the address is skipped and "qq"
    // at 31 is next.
    FHost.Start = static_cast<int>(FHost.EditorText.find("listinfo")) + 2;
    FCheck.ContinueCheck();
    EXPECT_EQ("qq@31+2", Stop());
}

struct TQuotedPickCase {
    const char* Name;
    std::string Text;
    int Caret;
    std::string Stop;
};

void PrintTo(const TQuotedPickCase& c, std::ostream* os) {
    *os << c.Name;
}

class QuotedPickTest : public SessionTest, public ::testing::WithParamInterface<TQuotedPickCase> {};

// A click selects the word at the caret and copies it into the browser field.
TEST_P(QuotedPickTest, AClickPicksTheWordWithoutItsQuotes) {
    UseDictionary({"'tis"});
    FHost.EditorText = GetParam().Text;
    FHost.Start = GetParam().Caret;
    FCheck.RichEdit1MouseDown(true);
    EXPECT_EQ(GetParam().Stop, Stop());
    EXPECT_EQ(FHost.SelText(), FHost.Browser);
}

// "''tis'" keeps one leading apostrophe because "'tis" is listed; in "a '' b" only quotes surround
// the caret, so the selection is empty at 2.
INSTANTIATE_TEST_SUITE_P(
    Clicks, QuotedPickTest,
    ::testing::Values(TQuotedPickCase{"InsideQuotedWord", "a 'bcd' e", 4, "bcd@3+3"},
                      TQuotedPickCase{"AfterClosingQuote", "a 'bcd' e", 7, "bcd@3+3"},
                      TQuotedPickCase{"InnerApostrophe", "don't", 2, "don't@0+5"},
                      TQuotedPickCase{"ListedForm", "''tis'", 4, "'tis@1+4"},
                      TQuotedPickCase{"QuotesAlone", "a '' b", 4, "@2+0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Ignoring "teh" covers "Teh" and "TEH" as well, so the next stop is "qq" at 8.
TEST_F(SessionTest, IgnoreAllHoldsForLaterOccurrencesAndLaterChecks) {
    UseDictionary({"cat"});
    FHost.Clipboard = "teh cat qq Teh TEH teh";
    FCheck.StartCheck();
    ASSERT_EQ("teh@0+3", Stop());
    FCheck.IgnoreAllClick();
    EXPECT_EQ("qq@8+2", Stop());
    FCheck.ContinueCheck();
    EXPECT_EQ("<End of document.>", Join(FHost.Messages));
    // A later check of another text, and the quoted form.
    EXPECT_EQ("qq@10", Stops("'teh' TEH qq"));
    // Nothing went into the dictionary.
    EXPECT_EQ("cat", Join(Entries()));
}

// "zz" is ignored only in "One": the check in "Two" stops at it, and back in "One" it does not.
TEST_F(SessionTest, IgnoreAllIsKeptPerLanguage) {
    FHost.Clipboard = "zz";
    FCheck.StartCheck();
    FCheck.IgnoreAllClick();
    TLanguage two("Two");
    WriteFile(FDir.File("two.dic"), "");
    TLangWordList twoList(two, false);
    FHost.Language = &two;
    FHost.WordList = &twoList;
    EXPECT_EQ("zz@0", Stops("zz"));
    FHost.Language = FLang.get();
    FHost.WordList = FList.get();
    EXPECT_EQ("", Stops("zz"));
}

// "teh's" is listed and "tehx" is another word, so both stay; the edited text puts "qq" at 33.
TEST_F(SessionTest, ReplaceAllChangesLaterOccurrencesInTheirCaseAndLaterChecks) {
    UseDictionary({"the", "cat", "teh's"});
    FHost.Clipboard = "the teh cat, Teh teh's 'teh' TEH qq tehx teh";
    FCheck.StartCheck();
    ASSERT_EQ("teh@4+3", Stop());
    FHost.Browser = "the";
    FCheck.ReplaceAllClick();
    EXPECT_EQ("the the cat, The teh's 'the' THE qq tehx the", FHost.EditorText);
    // The check went on after the first replacement and stops at the next unknown word.
    EXPECT_EQ("qq@33+2", Stop());
    // The next clipboard check applies it as well, without stopping there.
    EXPECT_EQ("", Stops("Teh cat teh"));
    EXPECT_EQ("The cat the", *FHost.Clipboard);
}

// A capitalised word covers only its capitalised and upper-case forms, so the lower-case "teh" at
// 4 is the next stop.
TEST_F(SessionTest, ReplaceAllOfACapitalisedWordLeavesTheLowerCaseFormAlone) {
    FHost.Clipboard = "Teh teh TEH";
    FCheck.StartCheck();
    FHost.Browser = "The";
    FCheck.ReplaceAllClick();
    EXPECT_EQ("The teh THE", FHost.EditorText);
    EXPECT_EQ("teh@4+3", Stop());
}

TEST_F(SessionTest, UndoTakesBackAddsAndDeletesOneStepAtATime) {
    UseDictionary({"alpha", "beta", "gamma"});
    FHost.Clipboard = "delta";
    FCheck.StartCheck();
    FCheck.AddClick();
    // After the add the list is alpha, beta, delta, gamma, so index 1 is beta.
    FHost.ItemIndex = 1;
    FCheck.DeleteClick(); // beta
    FHost.ItemIndex = 0;
    FCheck.DeleteClick(); // alpha
    ASSERT_EQ("delta|gamma", Join(Entries()));

    // Steps are taken back last first, and each undone delete puts its word back into the browser
    // field.
    FCheck.UndoClick();
    EXPECT_EQ("alpha|delta|gamma", Join(Entries()));
    EXPECT_EQ("alpha", FHost.Browser);
    FCheck.UndoClick();
    EXPECT_EQ("alpha|beta|delta|gamma", Join(Entries()));
    EXPECT_EQ("beta", FHost.Browser);
    FCheck.UndoClick();
    EXPECT_EQ("alpha|beta|gamma", Join(Entries()));
    // Nothing more to take back.
    FHost.Browser = "x";
    FCheck.UndoClick();
    EXPECT_EQ("alpha|beta|gamma", Join(Entries()));
    EXPECT_EQ("x", FHost.Browser);
}

TEST_F(SessionTest, AnAddThatChangedNothingIsNoStepToUndo) {
    UseDictionary({"alpha"});
    FHost.ItemIndex = 0;
    // With "alpha" deleted, the first add below really adds it.
    FCheck.DeleteClick();
    FHost.Clipboard = "alpha";
    FCheck.StartCheck();
    FCheck.AddClick();
    FHost.SetSelStart(0);
    FHost.SetSelLength(5);
    FCheck.AddClick(); // present already: no step
    FCheck.UndoClick();
    // The first undo takes back the add, the second the delete.
    EXPECT_EQ("", Join(Entries()));
    FCheck.UndoClick();
    EXPECT_EQ("alpha", Join(Entries()));
}

TEST_F(SessionTest, AnUndoneDeleteIsOnDiskAtTheNextWrite) {
    // With write-back on, WriteBack puts the list into one.dic.
    UseDictionary({"alpha", "beta"}, true);
    FHost.ItemIndex = 0;
    FCheck.DeleteClick();
    FList->WriteBack();
    ASSERT_EQ("beta\r\n", ReadFile(FDir.File("one.dic")));
    FCheck.UndoClick();
    FList->WriteBack();
    EXPECT_EQ("alpha\r\nbeta\r\n", ReadFile(FDir.File("one.dic")));
}

TEST_F(SessionTest, UndoStepsBelongToTheirLanguageAndOutliveASwitch) {
    UseDictionary({"alpha"});
    FHost.ItemIndex = 0;
    FCheck.DeleteClick();
    {
        TLanguage two("Two");
        WriteFile(FDir.File("two.dic"), "one\r\n");
        TLangWordList twoList(two, false);
        FHost.Language = &two;
        FHost.WordList = &twoList;
        FCheck.UndoClick(); // nothing to take back in this language
        EXPECT_EQ(1, twoList.GetCount());
        // Cleared before twoList goes out of scope, so the host holds no destroyed list.
        FHost.WordList = nullptr;
    }
    // The language is built anew, as a switch back does.
    FList.reset();
    FLang = std::make_unique<TLanguage>("One");
    FHost.Language = FLang.get();
    UseDictionary({});
    // The delete made before the switch is still taken back by a new TLanguage object for "One".
    FCheck.UndoClick();
    EXPECT_EQ("alpha", Join(Entries()));
}

struct TCaseFormCase {
    const char* Name;
    std::string Word;
    std::string Replacement;
    std::string Occurrences;
    // Each expectation has one token per occurrence, in order, joined by single spaces.
    std::string Replaced; // "-" where an occurrence has none
    std::string Ignored;  // "+" where an occurrence is accepted
};

void PrintTo(const TCaseFormCase& c, std::ostream* os) {
    *os << c.Name;
}

class CaseFormTest : public SessionTest, public ::testing::WithParamInterface<TCaseFormCase> {};

TEST_P(CaseFormTest, IgnoreAllAndReplaceAllCoverTheSameCaseForms) {
    TLanguageSession session(*FLang);
    session.ReplaceAll(GetParam().Word, GetParam().Replacement);
    session.IgnoreAll(GetParam().Word);
    std::vector<std::string> replaced, ignored;
    std::string occurrence;
    // Splits on single spaces; for "teh Teh" i=0 finds j=3 ("teh"), i=4 finds none so j=7 ("Teh"),
    // then i=8 ends the loop.
    for (std::size_t i = 0, j; i <= GetParam().Occurrences.size(); i = j + 1) {
        j = GetParam().Occurrences.find(' ', i);
        if (j == std::string::npos) j = GetParam().Occurrences.size();
        occurrence = GetParam().Occurrences.substr(i, j - i);
        std::string r;
        replaced.push_back(session.Replacement(occurrence, r) ? r : "-");
        ignored.push_back(session.IsIgnored(occurrence) ? "+" : "-");
    }
    EXPECT_EQ(GetParam().Replaced, Join(replaced, " "));
    EXPECT_EQ(GetParam().Ignored, Join(ignored, " "));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CaseFormTest,
    ::testing::Values(
        TCaseFormCase{"Lower", "teh", "the", "teh Teh TEH tEH teh's", "the The THE - -",
                      "+ + + - -"},
        TCaseFormCase{"Capitalised", "Teh", "The", "teh Teh TEH tEH", "- The THE -", "- + + -"},
        TCaseFormCase{"Upper", "TEH", "THE", "teh Teh TEH", "- - THE", "- - +"},
        TCaseFormCase{"Mixed", "McDonlad", "McDonald", "mcdonlad McDonlad MCDONLAD Mcdonlad",
                      "- McDonald - -", "- + - -"},
        TCaseFormCase{"ToTwoWords", "alot", "a lot", "alot Alot ALOT", "a lot A lot A LOT",
                      "+ + +"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
