/*
 * Checks TLangWordList, the sorted list of entries read from a language's dictionary file.
 * WordListTest builds on TLanguageFixture, whose DicPath the ListOf helper fills with given bytes
 * before constructing a list. Tables cover Find's bounds, how lines become entries and which
 * casings Contains accepts; other tests cover Add and Delete, when WriteBack or destruction
 * rewrites the file, the errors for paths that cannot be read or written, very large inputs, and
 * random edits checked against a model. InstalledListTest reads a shipped list from an install
 * folder and keeps the user's changes in a personal file under XDG_DATA_HOME, merged with newer
 * shipped lists and with other writers.
 */
#include "core/LangUnit.h"

#include "LanguageFixture.h"
#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"

#include "tests/RestrictFileSize.h"
#include "tests/WithoutPrivileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Converts UTF-8 literals to code page 1251 bytes, the form the Cyrillic language and its
// dictionary use in ContainsInACyrillicCodePage.
std::string Cp1251(const std::string& utf8) {
    return TCodePage::Get(1251).FromUtf8(utf8);
}

std::vector<std::string> Entries(const TLangWordList& list) {
    // Copies every entry in index order, which is the list's sorted order.
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.Get(i));
    return entries;
}

class WordListTest : public TLanguageFixture {
protected:
    // A list over a dictionary file with these bytes.
    std::unique_ptr<TLangWordList> ListOf(const std::string& bytes, bool writeBack = false) {
        // The file is written before construction, because the list reads it then; write-back is
        // off unless asked, so most tests leave the file as written.
        WriteFile(DicPath(), bytes);
        return std::make_unique<TLangWordList>(*FLang, writeBack);
    }
};

struct TFindCase {
    const char* Name;
    const char* File;
    const char* Word;
    int Index;
};

void PrintTo(const TFindCase& c, std::ostream* os) {
    *os << c.Name;
}

class FindTest : public WordListTest, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(FindTest, GivesTheLowerBoundOrTheLastIndex) {
    auto list = ListOf(GetParam().File);
    EXPECT_EQ(GetParam().Index, list->Find(GetParam().Word));
}

// Find returns the first index whose entry does not sort before the word, clamped to the last
// index, and 0 for an empty list. With b d f h, e gives 2 and z gives 3, not 4; with one entry
// every probe gives 0. Capitals sort before lower case, so ant lands after Zoo at 1, and a prefix
// sorts before its longer forms.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FindTest,
    ::testing::Values(TFindCase{"EmptyList", "", "word", 0},
                      TFindCase{"EmptyListEmptyWord", "", "", 0},
                      TFindCase{"OneEntryBefore", "m\n", "a", 0},
                      TFindCase{"OneEntryEqual", "m\n", "m", 0},
                      TFindCase{"OneEntryAfter", "m\n", "z", 0},
                      TFindCase{"AfterEveryEntry", "b\nd\nf\nh\n", "z", 3},
                      TFindCase{"BeforeEveryEntry", "b\nd\nf\nh\n", "a", 0},
                      TFindCase{"Between", "b\nd\nf\nh\n", "e", 2},
                      TFindCase{"EqualToLast", "b\nd\nf\nh\n", "h", 3},
                      TFindCase{"EqualToMiddle", "b\nd\nf\nh\n", "d", 1},
                      TFindCase{"FirstOfDuplicates", "a\nc\nc\nc\nc\nd\n", "c", 1},
                      TFindCase{"CapitalsBeforeLower", "Zoo\napple\n", "ant", 1},
                      TFindCase{"PrefixFirst", "ab\nabc\n", "abb", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WordListTest, AddInsertsAtTheSortedPlaceOrRefuses) {
    auto list = ListOf("dog\ncat\n");
    // Add returns the index the word now has: emu goes after dog at 2, then cow between cat and
    // dog at 1.
    EXPECT_EQ(2, list->Add("emu"));
    EXPECT_EQ(1, list->Add("cow"));
    EXPECT_EQ("cat|cow|dog|emu", Join(Entries(*list)));
    // Each of these returns -1 and leaves the entries as they were: an existing entry, the empty
    // word, one with a digit, one with a blank, one with an apostrophe, and emu added above.
    for (const char* refused : {"cat", "", "r2d2", "two words", "don't", "emu"})
        EXPECT_EQ(-1, list->Add(refused)) << refused;
    EXPECT_EQ("cat|cow|dog|emu", Join(Entries(*list)));
    // Capitals sort first: Zebra takes index 0, and ant then follows it at 1, ahead of cat.
    EXPECT_EQ(0, list->Add("Zebra"));
    EXPECT_EQ(1, list->Add("ant"));
}

TEST_F(WordListTest, AddToEmptyAndOneWordLists) {
    auto list = ListOf("");
    EXPECT_EQ(0, list->Add("solo"));
    EXPECT_EQ("solo", Join(Entries(*list)));
    EXPECT_EQ(1, list->Add("tango"));
    EXPECT_EQ(0, list->Add("alpha"));
    EXPECT_EQ("alpha|solo|tango", Join(Entries(*list)));
}

TEST_F(WordListTest, AddOfAWordDifferingOnlyInCaseIsANewEntry) {
    auto list = ListOf("paris\n");
    // Add compares bytes, not folded forms, so Paris is a second entry and sorts before paris.
    EXPECT_EQ(0, list->Add("Paris"));
    EXPECT_EQ("Paris|paris", Join(Entries(*list)));
}

struct TContainsCase {
    const char* Entry;
    const char* Word;
    bool Known;
};

void PrintTo(const TContainsCase& c, std::ostream* os) {
    *os << c.Entry << " / " << c.Word;
}

class ContainsTest : public WordListTest, public ::testing::WithParamInterface<TContainsCase> {};

TEST_P(ContainsTest, AcceptsOwnLowerAndCapitalisedForms) {
    // Neighbours around the entry make the searches go through several steps.
    auto list = ListOf(std::string("aaa\nPARISIAN\nParish\nzzz\nZZZ\n") + GetParam().Entry + "\n");
    EXPECT_EQ(GetParam().Known, list->Contains(GetParam().Word));
}

// An all-lower or capitalised entry accepts the word in every casing shown, while an entry with
// other capitals accepts only itself, so PARIS rejects Paris and McDonald rejects MCDONALD. The
// empty word counts as known.
INSTANTIATE_TEST_SUITE_P(
    CasePatterns, ContainsTest,
    ::testing::Values(
        TContainsCase{"paris", "paris", true}, TContainsCase{"paris", "Paris", true},
        TContainsCase{"paris", "PARIS", true}, TContainsCase{"paris", "pARIS", true},
        TContainsCase{"paris", "pari", false}, TContainsCase{"paris", "parisx", false},
        TContainsCase{"Paris", "Paris", true}, TContainsCase{"Paris", "paris", true},
        TContainsCase{"Paris", "PARIS", true}, TContainsCase{"Paris", "pARIS", true},
        TContainsCase{"PARIS", "PARIS", true}, TContainsCase{"PARIS", "Paris", false},
        TContainsCase{"PARIS", "paris", false}, TContainsCase{"McDonald", "McDonald", true},
        TContainsCase{"McDonald", "MCDONALD", false}, TContainsCase{"McDonald", "mcdonald", false},
        TContainsCase{"McDonald", "Mcdonald", false}, TContainsCase{"x", "", true},
        TContainsCase{"x", "X", true}, TContainsCase{"it's", "IT'S", true},
        TContainsCase{"it's", "It's", true}),
    [](const auto& info) { return CaseName(info.param.Entry) + "_" + CaseName(info.param.Word); });

TEST_F(WordListTest, ContainsInACyrillicCodePage) {
    // The same rules in code page 1251: София and СОФИЯ are found through софия and кОТКА through
    // котка, while НАСА accepts only itself and the Latin sofia matches nothing.
    SetLanguage(Cp1251("CharSet=204\r\nUpLetters=АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ\r\n"
                       "LoLetters=абвгдежзийклмнопрстуфхцчшщъьюя\r\n"));
    auto list = ListOf(Cp1251("котка\nсофия\nНАСА\n"));
    for (const char* known : {"София", "СОФИЯ", "котка", "кОТКА", "НАСА"})
        EXPECT_TRUE(list->Contains(Cp1251(known))) << known;
    for (const char* unknown : {"Наса", "куче", "sofia"})
        EXPECT_FALSE(list->Contains(Cp1251(unknown))) << unknown;
}

TEST_F(WordListTest, GetAndDeleteIgnoreIndexesOutsideTheList) {
    auto list = ListOf("a\nb\nc\n");
    // Out-of-range indexes give an empty string from Get and leave Delete without effect.
    EXPECT_EQ("", list->Get(-1));
    EXPECT_EQ("", list->Get(3));
    EXPECT_EQ("c", list->GetText(2));
    list->Delete(-1);
    list->Delete(3);
    EXPECT_EQ("a|b|c", Join(Entries(*list)));
    list->Delete(1);
    EXPECT_EQ("a|c", Join(Entries(*list)));
    list->Delete(1);
    list->Delete(0);
    EXPECT_EQ(0, list->GetCount());
    // Once every entry is deleted, Find on the empty list returns 0, as for a list loaded empty.
    EXPECT_EQ(0, list->Find("a"));
}

struct TLoadCase {
    const char* Name;
    std::string File;
    std::vector<std::string> Entries;
};

void PrintTo(const TLoadCase& c, std::ostream* os) {
    *os << c.Name;
}

class LoadTest : public WordListTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(LoadTest, SplitsLinesAndSorts) {
    auto list = ListOf(GetParam().File);
    EXPECT_EQ(Join(GetParam().Entries), Join(Entries(*list)));
}

// Lines end at LF, CR or CRLF, and one final line end adds no entry; LF followed by CR is two ends
// and so yields an empty entry. A NUL ends the text, so NulFirst loads nothing. Lines are kept as
// they stand, with duplicates, blanks and non-words, then sorted.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LoadTest,
    ::testing::Values(TLoadCase{"EmptyFile", "", {}}, TLoadCase{"OnlyLf", "\n", {""}},
                      TLoadCase{"NoFinalLineEnd", "b\na", {"a", "b"}},
                      TLoadCase{"FinalLfAddsNothing", "b\na\n", {"a", "b"}},
                      TLoadCase{"FinalCrLfAddsNothing", "b\r\na\r\n", {"a", "b"}},
                      TLoadCase{"FinalCrAddsNothing", "b\ra\r", {"a", "b"}},
                      TLoadCase{"LfCrIsTwoLineEnds", "b\n\ra", {"", "a", "b"}},
                      TLoadCase{"CrCrLf", "b\r\r\na", {"", "a", "b"}},
                      TLoadCase{"EmptyLineKept", "b\n\na\n", {"", "a", "b"}},
                      TLoadCase{"TwoFinalLineEnds", "a\n\n", {"", "a"}},
                      TLoadCase{"NulEndsText", std::string("b\na\0c\nd\n", 8), {"a", "b"}},
                      TLoadCase{"NulFirst", std::string("\0a\n", 3), {}},
                      TLoadCase{
                          "DuplicatesAndNonWordsStay", "x y\n7\nb\nb\n", {"7", "b", "b", "x y"}},
                      TLoadCase{"BlanksNotTrimmed", " a\na \n", {" a", "a "}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WordListTest, DictionaryWithLineEndOdditiesFromAFixture) {
    const std::string fixture = ReadFile(std::string(LEXORA_TEST_DATA) + "/core/odd.dic");
    ASSERT_FALSE(fixture.empty());
    {
        // Write-back is on, so the Add below makes destruction at the end of this block rewrite
        // the file; the expected text has an explicit length of 46 so its NUL and the 7 bytes
        // after it are compared.
        auto list = ListOf(fixture, true);
        // The fixture's empty lines become two empty entries that sort first; the duplicate fig
        // and x y with its blank stay.
        EXPECT_EQ("||apple|fig|fig|pear|x y", Join(Entries(*list)));
        list->Add("kiwi");
    }
    // What follows the NUL is kept after the entries.
    EXPECT_EQ(std::string("\r\n\r\napple\r\nfig\r\nfig\r\nkiwi\r\npear\r\nx y\r\n\0ghost\r\n", 46),
              ReadFile(DicPath()));
}

TEST_F(WordListTest, DestructionWritesSortedEntriesWithCrLf) {
    {
        // The file has LF only and no final line end. a and b load sorted; c goes to 2, Aa to 0
        // ahead of lower case, and Delete(1) removes a, leaving Aa b c to be written with CRLF
        // each.
        auto list = ListOf("b\na", true);
        EXPECT_EQ(2, list->Add("c"));
        EXPECT_EQ(0, list->Add("Aa"));
        list->Delete(1);
    }
    EXPECT_EQ("Aa\r\nb\r\nc\r\n", ReadFile(DicPath()));
}

// Rewriting an unchanged list could only lose what another copy wrote.
TEST_F(WordListTest, UnchangedListIsNotRewritten) {
    { auto list = ListOf("b\na", true); }
    // The bytes stay as written, LF only with no final line end, and no other file was left in the
    // folder.
    EXPECT_EQ("b\na", ReadFile(DicPath()));
    EXPECT_EQ((std::vector<std::string>{"Languages.ini", "words.dic"}), FolderEntries(FDir.Path()));
}

TEST_F(WordListTest, MissingFileStartsEmptyAndIsCreatedByTheFirstChange) {
    // The fixture's Test language with no dictionary written yet, so DicPath does not exist.
    FLang = std::make_unique<TLanguage>("Test");
    {
        // The one-argument constructor writes back, as the second block shows.
        TLangWordList list(*FLang);
        EXPECT_EQ(0, list.GetCount());
        EXPECT_FALSE(list.Contains("word"));
    }
    // Without a change, destruction created no file.
    EXPECT_FALSE(std::filesystem::exists(DicPath()));
    {
        TLangWordList list(*FLang);
        list.Add("word");
    }
    EXPECT_EQ("word\r\n", ReadFile(DicPath()));
}

TEST_F(WordListTest, ListWithoutWriteBackNeverWrites) {
    // With writeBack false even an explicit WriteBack writes nothing.
    auto list = ListOf("b\na", false);
    list->Add("c");
    list->WriteBack();
    list.reset();
    EXPECT_EQ("b\na", ReadFile(DicPath()));
}

TEST_F(WordListTest, ExplicitWriteBackIsNotRepeatedUntilTheNextChange) {
    auto list = ListOf("b\na", true);
    list->Add("c");
    // Add then Delete restores the entries yet still counts as a change, so WriteBack rewrites b,
    // a as a, b with CRLF.
    list->Delete(list->Find("c"));
    list->WriteBack();
    EXPECT_EQ("a\r\nb\r\n", ReadFile(DicPath()));
    // An edit from elsewhere after that WriteBack survives, because the list has nothing new to
    // write.
    WriteFile(DicPath(), "edited elsewhere\n");
    // The list is destroyed through the pointer it was moved to; its written state moves with it.
    auto keep = std::move(list);
    keep.reset();
    EXPECT_EQ("edited elsewhere\n", ReadFile(DicPath()));

    list = ListOf("b\na", true);
    // A fresh unchanged list writes nothing even when asked.
    list->WriteBack();
    EXPECT_EQ("b\na", ReadFile(DicPath()));
    // A change after that makes destruction write again.
    list->Add("c");
    list.reset();
    EXPECT_EQ("a\r\nb\r\nc\r\n", ReadFile(DicPath()));
}

// 0 when constructing a list over lang raises "Cannot open file <path>".
int ExpectCannotOpen(const TLanguage& lang, const std::string& path) {
    // 1 means the constructor did not throw, 2 that EFileError came with another message;
    // returning an int lets the check serve as the body given to RunWithoutPrivileges.
    try {
        TLangWordList list(lang);
        return 1;
    } catch (const EFileError& e) {
        return std::string(e.what()) == "Cannot open file " + path ? 0 : 2;
    }
}

struct TUnreadableCase {
    const char* Name;
    mode_t FileMode;
    mode_t FolderMode;
};

void PrintTo(const TUnreadableCase& c, std::ostream* os) {
    *os << c.Name;
}

class UnreadableTest : public WordListTest,
                       public ::testing::WithParamInterface<TUnreadableCase> {};

TEST_P(UnreadableTest, RaisesCannotOpenAndLeavesTheFileAlone) {
    // The test folder is opened to all so the unprivileged run can reach the dic folder inside it.
    chmod(FDir.Path().c_str(), 0755);
    const std::string folder = FDir.File("dic");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/words.dic";
    WriteFile(path, "secret\n");
    SetLanguage("", path);
    // Modes are taken away only after the file is written and the language set up, which both need
    // access.
    chmod(path.c_str(), GetParam().FileMode);
    chmod(folder.c_str(), GetParam().FolderMode);
    // Run without privileges, since a privileged user reads the file whatever its mode.
    EXPECT_EQ(0, RunWithoutPrivileges([&] { return ExpectCannotOpen(*FLang, path); }));
    // Access is given back before reading, to check the file still holds its text.
    chmod(folder.c_str(), 0755);
    chmod(path.c_str(), 0644);
    EXPECT_EQ("secret\n", ReadFile(path));
}

INSTANTIATE_TEST_SUITE_P(Permissions, UnreadableTest,
                         ::testing::Values(TUnreadableCase{"FileWithoutReadAccess", 0, 0755},
                                           TUnreadableCase{"FolderWithoutAccess", 0644, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WordListTest, FolderInPlaceOfTheFileRaisesCannotOpen) {
    // A directory at the dictionary path fails with the same message and is neither removed nor
    // replaced.
    const std::string folder = FDir.File("folder.dic");
    std::filesystem::create_directory(folder);
    SetLanguage("", folder);
    EXPECT_EQ(0, ExpectCannotOpen(*FLang, folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(WordListTest, FailedWriteRaisesCannotCreateAndKeepsTheOldFile) {
    auto list = ListOf("old\r\n", true);
    // Each word pairs the letter at i % 26 with i / 26 + 1 z's, so all 200 differ; i = 27 gives
    // wordbzz. Rewriting them needs far more than the 64 bytes allowed below.
    for (int i = 0; i < 200; ++i)
        list->Add("word" + std::string(1, static_cast<char>('a' + i % 26)) +
                  std::string(static_cast<std::size_t>(i / 26 + 1), 'z'));
    // The folder listing before the failed write, to show afterwards that it left no stray file.
    const std::vector<std::string> before = FolderEntries(FDir.Path());
    {
        // TRestrictFileSize holds its limit only within this block.
        TRestrictFileSize limit(64);
        try {
            list->WriteBack();
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            EXPECT_EQ("Cannot create file " + DicPath(), std::string(e.what()));
        }
    }
    // The old file keeps its bytes and the folder holds the same files as before.
    EXPECT_EQ("old\r\n", ReadFile(DicPath()));
    EXPECT_EQ(Join(before), Join(FolderEntries(FDir.Path())));
    // After the limit ends the list still has its changes and writes them: old sorts before every
    // word entry, so it comes first, and old plus 200 words makes 201 lines.
    list->WriteBack();
    const std::string written = ReadFile(DicPath());
    EXPECT_EQ(0u, written.find("old\r\n"));
    EXPECT_EQ(201, std::count(written.begin(), written.end(), '\n'));
}

TEST_F(WordListTest, ReadOnlyFolderRaisesCannotCreateAndKeepsTheOldFile) {
    chmod(FDir.Path().c_str(), 0755);
    const std::string folder = FDir.File("ro");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/words.dic";
    WriteFile(path, "old\r\n");
    SetLanguage("", path);
    auto list = std::make_unique<TLangWordList>(*FLang);
    list->Add("new");
    // Made read-only only after the list was built and changed, so loading worked and only the
    // write fails.
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(0, RunWithoutPrivileges([&] {
                  try {
                      list->WriteBack();
                      return 1;
                  } catch (const EFileError& e) {
                      return std::string(e.what()) == "Cannot create file " + path ? 0 : 2;
                  }
              }));
    chmod(folder.c_str(), 0755);
    EXPECT_EQ("old\r\n", ReadFile(path));
    // The journal keeps the word for a run that can write.
    EXPECT_EQ(".words.dic.lexora-journal|words.dic", Join(FolderEntries(folder)));
    // With the folder writable again, WriteBack puts new beside old and removes the journal.
    list->WriteBack();
    EXPECT_EQ("new\r\nold\r\n", ReadFile(path));
    EXPECT_EQ("words.dic", Join(FolderEntries(folder)));
}

// A language without a dictionary file has nothing to write until its list
// changes; a change that cannot be kept is still reported.
TEST_F(WordListTest, EmptyPathWritesNothingUntilTheListChanges) {
    // An empty DicFile: nothing to read and no path to write to.
    SetLanguage("", "");
    auto list = std::make_unique<TLangWordList>(*FLang);
    // Unchanged, so WriteBack has nothing to do and does not throw.
    EXPECT_NO_THROW(list->WriteBack());
    EXPECT_EQ(0, list->Add("word"));
    // Adding and deleting leaves no entries but still a change, so the next WriteBack throws for
    // want of a path.
    list->Delete(0);
    EXPECT_THROW(list->WriteBack(), EFileError);
}

struct TUncreatableCase {
    const char* Name;
    const char* Path; // relative to the test folder; empty means an empty DicFile
};

void PrintTo(const TUncreatableCase& c, std::ostream* os) {
    *os << c.Name;
}

class UncreatableTest : public WordListTest,
                        public ::testing::WithParamInterface<TUncreatableCase> {};

TEST_P(UncreatableTest, RaisesCannotCreateAndDestructionDoesNotThrow) {
    // plain-file is the parent in ParentIsAFile and must keep its content.
    WriteFile(FDir.File("plain-file"), "x");
    // An empty Path string gives an empty DicFile instead of the test folder itself.
    const std::string path = *GetParam().Path ? FDir.File(GetParam().Path) : std::string();
    SetLanguage("", path);
    auto list = std::make_unique<TLangWordList>(*FLang);
    EXPECT_EQ(0, list->Add("word"));
    try {
        list->WriteBack();
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ("Cannot create file " + path, std::string(e.what()));
    }
    // The list still holds its unwritten change, yet destroying it does not throw.
    EXPECT_NO_THROW(list.reset());
    EXPECT_EQ("x", ReadFile(FDir.File("plain-file")));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UncreatableTest,
    ::testing::Values(TUncreatableCase{"EmptyPath", ""},
                      TUncreatableCase{"ParentIsAFile", "plain-file/words.dic"},
                      TUncreatableCase{"MissingFolder", "no-folder/words.dic"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WordListTest, WordsWithLongCommonPrefixesSortByCompareWords) {
    // LoFirst and MixCases are set, and the order is checked with CompareWords, not by bytes.
    SetLanguage("LoFirst=1\r\nMixCases=1\r\n");
    // A fixed seed makes a failure repeat with the same words.
    std::mt19937 random(20240601);
    // Stems that end before, at and after the eighth byte.
    const std::vector<std::string> stems = {"",         "x",         "interna",
                                            "internat", "internati", "internationalis",
                                            "Internat", "INTERNATI", "INTERNATIONALISA"};
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
        std::string w = stems[random() % stems.size()];
        // Up to four more letters from a, b and c, each in either case, so many words differ only
        // after the stem.
        for (std::size_t k = random() % 5; k > 0; --k) {
            const char c = static_cast<char>('a' + random() % 3);
            w += random() % 2 ? c : static_cast<char>(c - 'a' + 'A');
        }
        words.push_back(w);
    }
    auto list = ListOf(Join(words, "\n"));
    std::vector<std::string> sorted = Entries(*list);
    // Neighbours may compare equal: 9 stems times 1555 possible endings give 13995 words, fewer
    // than the 20000 drawn, so some repeat.
    ASSERT_EQ(words.size(), sorted.size());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(FLang->CompareWords(sorted[i - 1], sorted[i]), 0) << i;
    // Sorting both by bytes compares them as multisets, showing no word was lost or doubled.
    std::sort(words.begin(), words.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(words == sorted);
}

// Five-letter words in collation order: the n-th in base 26.
std::string NthWord(int n) {
    std::string w(5, 'a');
    // Letters fill from the last position, so NthWord(27) is aaabb; 26 to the fifth is far above
    // the million words used.
    for (int i = 4; i >= 0; --i, n /= 26)
        w[static_cast<std::size_t>(i)] = static_cast<char>('a' + n % 26);
    return w;
}

TEST_F(WordListTest, MillionLinesInAdversarialOrderSortWithoutCrash) {
    // The order that makes a middle-pivot quicksort split off one entry per
    // pass, so a plain recursive one goes a million calls deep.
    const int n = 1000000;
    std::vector<int> slot(n);
    std::vector<int> rank(n);
    for (int i = 0; i < n; ++i)
        slot[i] = i;
    // For each left bound, the middle of the range still unsorted gets the smallest rank left and
    // is then swapped to the left, as a middle-pivot pass would place it; the next pass sees the
    // same shape one entry shorter.
    for (int left = 0; left < n; ++left) {
        const int mid = (left + n - 1) / 2;
        rank[slot[mid]] = left;
        std::swap(slot[left], slot[mid]);
    }
    std::string file;
    // Six bytes per line: five letters and a line feed.
    file.reserve(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i)
        file += NthWord(rank[i]) + "\n";

    auto list = ListOf(file);
    ASSERT_EQ(n, list->GetCount());
    // Spot checks at both ends and the middle show that rank i ends up at index i.
    for (int i : {0, 1, 2, n / 2, n - 2, n - 1})
        EXPECT_EQ(NthWord(i), list->Get(i)) << i;
    // All words differ, so neighbours must compare strictly in order.
    for (int i = 1; i < n; ++i)
        ASSERT_LT(FLang->CompareWords(list->Get(i - 1), list->Get(i)), 0) << i;
    EXPECT_EQ(123456, list->Find(NthWord(123456)));
    // Aaaaa is the capitalised form of the entry aaaaa, NthWord(0), so it is found.
    EXPECT_TRUE(list->Contains("Aaaaa"));
}

} // namespace

namespace {

// What Contains must answer, from the entries alone: the word itself, its
// lower-case form or its capitalised form is an entry, byte for byte.
bool ModelContains(const std::vector<std::string>& entries, const TLanguage& lang,
                   const std::string& s) {
    // The empty word is known, as in the x row of ContainsTest.
    if (s.empty()) return true;
    const std::string lower = lang.ToLower(s);
    // The capitalised form is the first byte upper-cased and the rest lower-cased: pARIS gives
    // Paris.
    const std::string capital = lang.ToUpper(s.substr(0, 1)) + lower.substr(1);
    for (const std::string& form : {s, lower, capital})
        if (std::find(entries.begin(), entries.end(), form) != entries.end()) return true;
    return false;
}

TEST_F(WordListTest, ContainsFollowsAddAndDeleteOfDuplicates) {
    auto list = ListOf("same\nsame\nother\n");
    ASSERT_EQ(3, list->GetCount());
    // Find gives the first of the two equal entries, and Delete removes only that one.
    list->Delete(list->Find("same"));
    EXPECT_TRUE(list->Contains("same")) << "an identical entry is still there";
    list->Delete(list->Find("same"));
    EXPECT_FALSE(list->Contains("same"));
    EXPECT_GE(list->Add("same"), 0);
    EXPECT_TRUE(list->Contains("Same"));
    // A NUL at the end or inside makes the word differ from same.
    EXPECT_FALSE(list->Contains(std::string("same\0", 5)));
    EXPECT_FALSE(list->Contains(std::string("sa\0me", 5)));
}

// Random adds and deletes, with long shared beginnings and enough words to
// grow any index several times, against the model above.
TEST_F(WordListTest, ContainsAgreesWithTheEntriesUnderRandomEdits) {
    // Three entries share a twelve-letter beginning in three casings, so searches compare deep
    // into the words.
    auto list = ListOf("prefixprefixa\nPrefixprefixb\nPREFIXPREFIXC\n");
    std::mt19937 random(20261214);
    // A stem, possibly empty, then one to four letters from a to c in either case.
    auto word = [&random] {
        static const std::string stems[] = {"", "prefixprefix", "Prefixprefix", "ab", "AB"};
        std::string w = stems[random() % 5];
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            w.push_back(static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 3));
        return w;
    };
    for (int step = 0; step < 20000; ++step) {
        // About one step in three deletes a random index when the list is not empty; the rest add,
        // and Add refuses words already there.
        if (random() % 3 == 0 && list->GetCount() > 0)
            list->Delete(static_cast<int>(random() % static_cast<unsigned>(list->GetCount())));
        else
            list->Add(word());
        // Every 500 steps, 200 fresh words are checked against the model on a snapshot of the
        // entries.
        if (step % 500 == 0) {
            const std::vector<std::string> entries = Entries(*list);
            for (int probe = 0; probe < 200; ++probe) {
                const std::string w = word();
                ASSERT_EQ(ModelContains(entries, *FLang, w), list->Contains(w))
                    << w << " at step " << step;
            }
        }
    }
    const std::vector<std::string> entries = Entries(*list);
    // At the end every entry is found as itself and the entries are still in CompareWords order.
    for (const std::string& e : entries)
        ASSERT_TRUE(list->Contains(e)) << e;
    EXPECT_TRUE(
        std::is_sorted(entries.begin(), entries.end(), [this](const auto& a, const auto& b) {
            return FLang->CompareWords(a, b) < 0;
        }));
}

} // namespace

namespace {

// A FIFO and a device are both refused with Cannot open; the FIFO is still a FIFO afterwards, not
// replaced by a regular file.
TEST_F(WordListTest, FifoOrDeviceIsRefusedAndNeverReplaced) {
    const std::string fifo = FDir.File("words.fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SetLanguage("", path);
        EXPECT_EQ(0, ExpectCannotOpen(*FLang, path)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

} // namespace

namespace {

// An installed copy: the shipped list is only read, and the user's changes
// are a small personal file beside the user's data, which a new shipped list
// does not undo.
class InstalledListTest : public WordListTest {
protected:
    // Lays out an install under FRoot: AppDir is its usr/bin, Languages.ini sits in the share
    // folder beside it, and DicFile=dic/Test.dic resolves against that folder, as the first test
    // checks.
    void SetUp() override {
        WordListTest::SetUp();
        FRoot = FDir.Path() + "/";
        std::filesystem::create_directories(FRoot + "usr/bin");
        std::filesystem::create_directories(FRoot + "usr/share/lexora/dic");
        FSavedAppDir = AppDir;
        AppDir = FRoot + "usr/bin/";
        // XDG_DATA_HOME is saved and pointed at FRoot/data, where the personal file and any full
        // copy live; TearDown restores or unsets it.
        const char* saved = std::getenv("XDG_DATA_HOME");
        FSavedData = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("XDG_DATA_HOME", (FRoot + "data").c_str(), 1);
        WriteFile(FRoot + "usr/share/lexora/Languages.ini", "[Test]\r\nDicFile=dic/Test.dic\r\n");
    }
    void TearDown() override {
        if (FSavedData)
            setenv("XDG_DATA_HOME", FSavedData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        AppDir = FSavedAppDir;
        WordListTest::TearDown();
    }
    // Where the shipped list, the personal change file and a full user copy are kept.
    std::string Shipped() const { return FRoot + "usr/share/lexora/dic/Test.dic"; }
    std::string Personal() const { return FRoot + "data/lexora/dic/Test.personal"; }
    std::string FullCopy() const { return FRoot + "data/lexora/dic/Test.dic"; }
    // Builds a new language and a read-only list on each call, so the result reflects the files as
    // they are now.
    std::string Shown() {
        FLang = std::make_unique<TLanguage>("Test");
        const TLangWordList list(*FLang, false);
        return Join(Entries(list));
    }

    std::string FRoot;
    std::string FSavedAppDir;
    std::optional<std::string> FSavedData;
};

TEST_F(InstalledListTest, ChangesGoToThePersonalFileAndAnUpgradeKeepsThem) {
    WriteFile(Shipped(), "beta\r\nalpha\r\ndelta\r\n");
    FLang = std::make_unique<TLanguage>("Test");
    // DicFile is the shipped list, and PersonalFile the change file under the data folder.
    EXPECT_EQ(Shipped(), FLang->DicFile);
    EXPECT_EQ(Personal(), FLang->PersonalFile);
    {
        TLangWordList list(*FLang);
        // gamma sorts after alpha, beta and delta, at 3.
        EXPECT_EQ(3, list.Add("gamma"));
        list.Delete(list.Find("delta"));
        // A word of the shipped list deleted and added again is no change.
        list.Delete(list.Find("alpha"));
        EXPECT_EQ(0, list.Add("alpha"));
        EXPECT_EQ("alpha|beta|gamma", Join(Entries(list)));
        EXPECT_FALSE(list.Contains("delta"));
        list.WriteBack();
    }
    // The shipped list keeps its bytes, and no full copy of it is made.
    EXPECT_EQ("beta\r\nalpha\r\ndelta\r\n", ReadFile(Shipped()));
    EXPECT_FALSE(FileExists(FullCopy()));
    const std::string personal = ReadFile(Personal());
    // Changes are kept as +word and -word lines in a small file.
    EXPECT_NE(std::string::npos, personal.find("\n+gamma\n-delta\n")) << personal;
    EXPECT_LT(personal.size(), 100u);
    EXPECT_EQ("alpha|beta|gamma", Shown());

    // A new shipped list: it took in the user's word, dropped one, added one.
    WriteFile(Shipped(), "alpha\r\ngamma\r\ndelta\r\nepsilon\r\n");
    // gamma is shipped now, delta stays deleted and epsilon appears.
    EXPECT_EQ("alpha|epsilon|gamma", Shown());
    // The next one drops the user's word again: it stays the user's.
    WriteFile(Shipped(), "alpha\r\ndelta\r\n");
    // gamma left the shipped list, but the personal file still adds it.
    EXPECT_EQ("alpha|gamma", Shown());
}

TEST_F(InstalledListTest, AFullCopyOfAnEarlierVersionBecomesChanges) {
    WriteFile(Shipped(), "alpha\r\nbeta\r\ndelta\r\n");
    // The copy lacks delta and has gamma; its journal adds zeta and deletes beta.
    std::filesystem::create_directories(FRoot + "data/lexora/dic");
    WriteFile(FullCopy(), "alpha\r\nbeta\r\ngamma\r\n");
    WriteFile(FRoot + "data/lexora/dic/.Test.dic.lexora-journal", "+zeta\n-beta\n");
    FLang = std::make_unique<TLanguage>("Test");
    // A list that only reads sees the copy as it stands.
    EXPECT_EQ("alpha|gamma|zeta", Join(Entries(TLangWordList(*FLang, false))));
    // Reading alone leaves the copy where it is.
    EXPECT_TRUE(FileExists(FullCopy()));
    {
        // A list that writes back turns the copy into changes against the shipped list by the end
        // of its life, then removes the copy and its journal.
        TLangWordList list(*FLang);
        EXPECT_EQ("alpha|gamma|zeta", Join(Entries(list)));
    }
    EXPECT_FALSE(FileExists(FullCopy()));
    EXPECT_FALSE(FileExists(FRoot + "data/lexora/dic/.Test.dic.lexora-journal"));
    EXPECT_EQ("alpha|gamma|zeta", Shown());
    WriteFile(Shipped(), "alpha\r\nbeta\r\ndelta\r\nomega\r\n");
    // The converted changes, beta and delta deleted and gamma and zeta added, apply to the new
    // list, which also brings omega.
    EXPECT_EQ("alpha|gamma|omega|zeta", Shown());
}

// A copy from a much older shipped list lacks the words added to it since:
// they are not taken for the user's deletions.
TEST_F(InstalledListTest, ACopyOfAnOlderListKeepsOnlyItsAdditions) {
    // The shipped list has 300 words, waa, wab and so on; the copy holds only the 150 with even k,
    // plus zzmine.
    std::string shipped;
    std::string copy = "zzmine\r\n";
    for (int k = 0; k < 300; ++k) {
        const std::string word = "w" + std::string(1, static_cast<char>('a' + k / 26 % 26)) +
                                 std::string(1, static_cast<char>('a' + k % 26));
        shipped += word + "\r\n";
        if (k % 2 == 0) copy += word + "\r\n";
    }
    WriteFile(Shipped(), shipped);
    std::filesystem::create_directories(FRoot + "data/lexora/dic");
    WriteFile(FullCopy(), copy);
    FLang = std::make_unique<TLanguage>("Test");
    // A short-lived writable list is enough: its WriteBack converts the copy, keeping zzmine as
    // added but not recording the 150 missing words as deleted.
    TLangWordList(*FLang).WriteBack();
    EXPECT_FALSE(FileExists(FullCopy()));
    FLang = std::make_unique<TLanguage>("Test");
    const TLangWordList list(*FLang, false);
    EXPECT_EQ(301, list.GetCount());
    EXPECT_TRUE(list.Contains("zzmine"));
    // wab, with k = 1, is one of the words the copy lacked, and is still shown.
    EXPECT_TRUE(list.Contains("wab"));
}

TEST_F(InstalledListTest, APersonalFileWrittenMeanwhileIsMerged) {
    WriteFile(Shipped(), "alpha\r\nbeta\r\n");
    FLang = std::make_unique<TLanguage>("Test");
    // Two lists over the same files, each with its own changes.
    TLangWordList first(*FLang);
    TLangWordList second(*FLang);
    first.Add("gamma");
    second.Delete(second.Find("alpha"));
    // second writes its deletion of alpha first.
    second.WriteBack();
    first.Add("delta");
    // first's WriteBack merges the file second wrote with its own gamma and delta instead of
    // replacing it.
    first.WriteBack();
    // first's entries also take in the deletion second made.
    EXPECT_EQ("beta|delta|gamma", Join(Entries(first)));
    EXPECT_EQ("beta|delta|gamma", Shown());
}

} // namespace
