/*
 * Checks how TWordCutter splits a text into words and marks the ones a lookup accepts. WordCutTest
 * writes a one-section Languages.ini into a temporary folder, points AppDir at it and builds the
 * language. Its Words helper loops NextWord over a text and joins the spans, putting known ones in
 * parentheses. Parameter tables cover quote marks at word edges, addresses, mail and paths, and
 * letters of other scripts. FoldTest writes several languages and their dictionaries once per
 * suite, turns UTF-8 text into each code page's word view, cuts it, and maps every span back to
 * the characters the text had, so expected words read as written.
 */
#include "core/WordCut.h"

#include "TestFiles.h"
#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// An English-like language in code page 1252: the apostrophe and the right
// single quotation mark (0x92) are letters without case, as are the middle
// dot (0xB7, punctuation) and the sharp s (0xDF, a letter of the code page).
class WordCutTest : public ::testing::Test {
protected:
    // Points AppDir at the temporary folder before anything reads Languages.ini; the old value is
    // kept in FSavedAppDir and put back by TearDown, so each test ends with the folder it found.
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = FDir.Path() + "/";
        // The section is named Quotes to match the TLanguage built below; the three marks open
        // both letter lists, ahead of the alphabet, which is how they become letters without case.
        WriteFile(FDir.File("Languages.ini"),
                  "[Quotes]\r\nCharSet=0\r\nUpLetters='\x92\xB7\xDF"
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters='\x92\xB7\xDF"
                  "abcdefghijklmnopqrstuvwxyz\r\n");
        // Built only after the file exists, because the language reads its section when
        // constructed; FLang then lives as long as the fixture, longer than any cutter made from
        // it.
        FLang = std::make_unique<TLanguage>("Quotes");
    }
    void TearDown() override { AppDir = FSavedAppDir; }

    // Every word the cutter finds, known ones in parentheses.
    std::string Words(const std::string& text, const std::set<std::string>& known) const {
        // The callback decides each span's Known flag; it captures known by reference, which stays
        // valid because the cutter does not outlive this call.
        const TWordCutter cutter(FLang.get(),
                                 [&](const std::string& w) { return known.count(w) != 0; });
        std::vector<std::string> words;
        std::size_t pos = 0;
        TWordSpan word;
        // NextWord moves pos past each word and returns false once none is left, which ends the
        // loop; Start and End are byte offsets into text, End one past the last byte.
        while (cutter.NextWord(text, pos, word)) {
            const std::string w = text.substr(word.Start, word.End - word.Start);
            // A bracketed "(don't)" means the span was found by the lookup, a bare "don't" that it
            // was cut but not found.
            words.push_back(word.Known ? "(" + w + ")" : w);
        }
        // A text without words gives the empty string, as the AloneEverywhere row expects.
        return Join(words, " ");
    }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
};

// One table row: Text is cut with the words in Known accepted, and Words is what the Words helper
// must return, bracketed where known.
struct TCutCase {
    const char* Name;
    std::string Text;
    std::set<std::string> Known;
    std::string Words;
};

// gtest prints a parameter through this overload, so a failure is labelled with the row name
// instead of raw code-page bytes.
void PrintTo(const TCutCase& c, std::ostream* os) {
    *os << c.Name;
}

class QuotesTest : public WordCutTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(QuotesTest, QuotesAtTheEdgesAreNoPartOfTheWordUnlessListed) {
    EXPECT_EQ(GetParam().Words, Words(GetParam().Text, GetParam().Known));
}

// Marks at a word's edges are stripped unless the marked form is listed; inside a word they stay.
// In NotListed, 'n' is not listed, so the marks go and the bare n is reported unknown, while
// ListedWithBothMarks keeps them. In ListedWithoutMarks the form with the leading mark is chosen
// over the bare n. Runs made only of marks yield nothing, and a run containing a digit is skipped
// whole, marks included. LongRowOfQuotes strips 500 marks on each side of a single letter.
INSTANTIATE_TEST_SUITE_P(
    Runs, QuotesTest,
    ::testing::Values(
        TCutCase{"BothEnds", "say 'name' now", {}, "say name now"},
        TCutCase{"Doubled", "''name''", {"name"}, "(name)"},
        TCutCase{"Inside", "don't", {"don't"}, "(don't)"},
        TCutCase{"InsideDoubled", "it''s", {}, "it''s"},
        TCutCase{"PossessiveOfPlural", "contributors' rights", {}, "contributors rights"},
        TCutCase{"AloneBetweenWords", "rock ' roll", {}, "rock roll"},
        TCutCase{"AloneEverywhere", "' '' ''' \x92\x92 '\x92", {}, ""},
        TCutCase{"ListedWithLeadingMark", "'tis", {"'tis"}, "('tis)"},
        TCutCase{"ListedInsideQuotes", "''tis'", {"'tis"}, "('tis)"},
        TCutCase{
            "ListedWithBothMarks", "rock 'n' roll", {"rock", "'n'", "roll"}, "(rock) ('n') (roll)"},
        TCutCase{"NotListed", "rock 'n' roll", {"rock", "roll"}, "(rock) n (roll)"},
        TCutCase{"ListedWithoutMarks", "'n'", {"n", "'n"}, "('n)"},
        TCutCase{"RightSingleQuotationMark", "\x92word\x92 it\x92s", {}, "word it\x92s"},
        TCutCase{"MixedMarks", "'\x92word\x92'", {"word"}, "(word)"},
        TCutCase{"LetterOfTheCodePageWithoutCase", "\xDFstra\xDF", {}, "\xDFstra\xDF"},
        TCutCase{"MiddleDot",
                 "\xB7"
                 "col\xB7lecci\xB7",
                 {},
                 "col\xB7lecci"},
        TCutCase{"WordWithDigitsIsSkipped", "'abc1def' x86 '3D' ab", {}, "ab"},
        TCutCase{"LongRowOfQuotes",
                 std::string(500, '\'') + "a" + std::string(500, '\''),
                 {"a"},
                 "(a)"}),
    [](const auto& info) { return std::string(info.param.Name); });

class AddressesTest : public WordCutTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(AddressesTest, AddressesAndPathsAreSkippedAsAWhole) {
    EXPECT_EQ(GetParam().Words, Words(GetParam().Text, GetParam().Known));
}

// An address, mail or path disappears together with the brackets, quotes and final stop around it,
// and the words beside it are still cut. A scheme with nothing after it, an @ without a dotted
// domain, and abbreviations such as e.g. are not addresses and split into ordinary words. TwoParts
// shows that two words joined by a slash already count as a path, while a single leading slash, as
// in /usr, leaves the word.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressesTest,
    ::testing::Values(
        TCutCase{
            "UrlInRunningText", "see http://lists.debian.org/cgi-bin/listinfo now", {}, "see now"},
        TCutCase{"UrlInBracketsWithFullStop", "(https://example.com/a_b?x=1#top).", {}, ""},
        TCutCase{"UrlAtTextStartAndEnd", "ftp://ftp.gnu.org/gnu x https://gnu.org", {}, "x"},
        TCutCase{"UrlInQuotes", "'http://example.com/' \x93http://example.com\x94", {}, ""},
        TCutCase{"Www", "visit www.Example.com, or WWW.example.org.", {}, "visit or"},
        TCutCase{"MailInAngleBrackets", "Jon <jrnieder@gmail.com>, me", {}, "Jon me"},
        TCutCase{"Mailto", "mailto:someone@example.org", {}, ""},
        TCutCase{"MailAtTextEnd", "write to someone@example.org", {}, "write to"},
        TCutCase{"AbsolutePath", "in /usr/share/common-licenses/GPL-3", {}, "in"},
        TCutCase{"RelativePath", "run scripts/deps.sh first", {}, "run first"},
        TCutCase{"TwoParts", "and/or", {}, ""}, TCutCase{"OnePartIsAWord", "/usr is", {}, "usr is"},
        TCutCase{"SchemeWithoutAddress", "http:// x", {}, "http x"},
        TCutCase{"AtWithoutDomain", "a@b c@d.", {}, "a b c d"},
        TCutCase{"Abbreviation", "e.g. etc.", {}, "e g etc"},
        TCutCase{"WordsAroundStayChecked", "'quoted', then:http", {}, "quoted then http"},
        TCutCase{"AcrossLineBreaks", "x\r\nhttp://a.org/b\r\ny", {}, "x y"}),
    [](const auto& info) { return std::string(info.param.Name); });

// SkipAddress returns the offset where the address holding pos ends, here the blank before now, or
// pos itself when pos is in no address.
TEST_F(WordCutTest, AScanThatBeginsInsideAnAddressSkipsItsRest) {
    const TWordCutter cutter(FLang.get(), nullptr);
    const std::string text = "go http://example.com/listinfo now";
    const std::size_t inside = text.find("listinfo");
    // Starting mid-path, at listinfo, the scan still finds the whole address the position lies in.
    EXPECT_EQ(text.find(" now"), cutter.SkipAddress(text, inside));
    // Inside a word, or on the blank before an address, nothing is skipped.
    EXPECT_EQ(1u, cutter.SkipAddress(text, 1));
    EXPECT_EQ(2u, cutter.SkipAddress(text, 2));
    // text.size() is accepted as a position and comes back unchanged.
    EXPECT_EQ(text.size(), cutter.SkipAddress(text, text.size()));
}

// Of the three runs only the middle one holds a letter of the language, the x, so only it is a
// word; a run of code-page letters alone is skipped whole.
TEST_F(WordCutTest, WordsMayHoldLettersOfOtherScriptsButNeedOneOfTheLanguage) {
    // 0xAA (feminine ordinal) and 0xB5 (micro sign) are letters of the code
    // page that the language lacks.
    EXPECT_EQ("\xB5x", Words("\xAA \xB5x \xB5\xAA", {}));
}

// A null language and a null callback are accepted together; NextWord then returns false at once,
// even on plain letters.
TEST_F(WordCutTest, WithoutALanguageThereAreNoWords) {
    const TWordCutter cutter(nullptr, nullptr);
    std::size_t pos = 0;
    TWordSpan word;
    EXPECT_FALSE(cutter.NextWord("abc 'd'", pos, word));
}

// Languages with folds, each in its code page, written from UTF-8, with
// dictionaries: the text goes through the word view as the editor and
// lexora-check make it, and each word is shown as the text has it.
class FoldTest : public ::testing::Test {
protected:
    // Runs once for the suite: the tests only read the folder, so the static Dir holds it until
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        Dir = new TTempDir;
        // Keys is the UTF-8 rest of a section after the lines written below, and Words the
        // dictionary, separated by blanks.
        struct TSection {
            const char* Name;
            int CharSet;
            const char* Keys;
            const char* Words;
        };
        const TSection sections[] = {
            {"English", 0,
             "UpLetters='ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters='abcdefghijklmnopqrstuvwxyz",
             "isn't we'll find Istanbul hyphen password"},
            {"French", 0,
             "UpLetters='’ABCDEFGHIJKLMNOPQRSTUVWXYZÉÈ\r\nLoLetters='"
             "’abcdefghijklmnopqrstuvwxyzéè\r\n"
             "Elisions=l' d' qu' jusqu'",
             "homme un il aujourd'hui aujourd’hui ici"},
            {"Catalan", 0,
             "UpLetters='’·ABCDEFGHIJKLMNOPQRSTUVWXYZÉÓ\r\nLoLetters='"
             "’·abcdefghijklmnopqrstuvwxyzéó\r\n"
             "Elisions=l' d' s' 'l 'n 'ls",
             "porta dona ha un arxiu col·lecció"},
            {"German", 0,
             "UpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜß\r\nLoLetters="
             "abcdefghijklmnopqrstuvwxyzäöüß\r\n"
             "CapitalSpellings=SS:ß",
             "Straße Maßstab Masse groß"},
            {"Dutch", 0,
             "UpLetters='ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters='abcdefghijklmnopqrstuvwxyz\r\n"
             "CapitalDigraphs=IJ",
             "IJsland ijs"},
            {"Bulgarian", 204,
             "UpLetters=АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ\r\nLoLetters=абвгдежзийклмнопрстуфхцчшщъьюя",
             "промени графа и се мой котка"},
            {"Ukrainian", 204,
             "UpLetters='’АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ\r\n"
             "LoLetters='’абвгґдеєжзиіїйклмнопрстуфхцчшщьюя",
             "п'ять"},
            {"Romanian", 238,
             "UpLetters=AĂÂBCDEFGHIÎJKLMNOPQRSŞTŢUVWXYZ\r\nLoLetters="
             "aăâbcdefghiîjklmnopqrsştţuvwxyz",
             "ştiinţă şi"},
        };
        std::string ini;
        for (const TSection& s : sections) {
            // Each section's charset picks the code page its keys and words are converted into, so
            // Languages.ini and the .dic hold the bytes a language of that charset reads.
            const TCodePage& page = TCodePage::ForCharSet(static_cast<std::uint8_t>(s.CharSet));
            // Every section gets a DicFile under Dir, its CharSet and MixCases=1 ahead of its own
            // keys such as Elisions or CapitalSpellings.
            ini += std::string("[") + s.Name + "]\r\nDicFile=" + Dir->File(s.Name) +
                   ".dic\r\nCharSet=" + std::to_string(s.CharSet) + "\r\nMixCases=1\r\n" +
                   page.FromUtf8(s.Keys) + "\r\n";
            std::string words = page.FromUtf8(s.Words);
            // One word per line: blanks become line feeds and a final one is added, so "IJsland
            // ijs" is written as two lines.
            std::replace(words.begin(), words.end(), ' ', '\n');
            WriteFile(Dir->File(s.Name) + ".dic", words + "\n");
        }
        // All sections go into a single Languages.ini, written after every dictionary it names is
        // on disk.
        WriteFile(Dir->File("Languages.ini"), ini);
    }
    static void TearDownTestSuite() { delete Dir; }
    // Per test only AppDir changes, pointing at the shared folder; TearDown puts the saved value
    // back.
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = Dir->Path() + "/";
    }
    void TearDown() override { AppDir = FSavedAppDir; }

    // Every word the cut finds in the UTF-8 text, as the text has it, known
    // ones in parentheses.
    static std::string Words(const std::string& language, const std::string& utf8) {
        // The list is built with write-back off, so the dictionaries written by SetUpTestSuite
        // stay as they are.
        const TLanguage lang(language);
        const TLangWordList list(lang, false);
        const TCodePage& page = TCodePage::ForCharSet(lang.CharSet);
        std::vector<TOriginal> originals;
        // The view is sized to the UTF-8 length, then trimmed to the byte count WordViewFromUtf8
        // returns.
        std::string view(utf8.size(), '\0');
        // originals pairs view offsets whose byte stands in for another character of the text,
        // such as a typographic apostrophe read as ', with that character.
        view.resize(page.WordViewFromUtf8(utf8, view.data(), &originals));
        const TWordCutter cutter(&lang, [&](const std::string& w) { return list.Contains(w); });
        std::vector<std::string> words;
        std::size_t pos = 0;
        TWordSpan word;
        while (cutter.NextWord(view, pos, word)) {
            std::string w;
            // Each byte of the span becomes one character: the recorded original when there is
            // one, otherwise the view byte decoded by the code page; this is how İstanbul comes
            // out as written although the cut sees its folded form.
            for (std::size_t p = word.Start; p < word.End; ++p) {
                auto it = std::find_if(originals.begin(), originals.end(),
                                       [p](const TOriginal& o) { return o.Offset == p; });
                const char32_t c = it != originals.end() ? it->Char : page.Decode(view[p]);
                w += Utf8(c);
            }
            words.push_back(word.Known ? "(" + w + ")" : w);
        }
        return Join(words, " ");
    }

    // Encodes a code point as one to three UTF-8 bytes, covering everything below 0x10000; for
    // example 0x2019 gives 0xE2 0x80 0x99.
    static std::string Utf8(char32_t c) {
        std::string out;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

    static TTempDir* Dir;
    std::string FSavedAppDir;
};

TTempDir* FoldTest::Dir = nullptr;

struct TFoldCase {
    const char* Name;
    const char* Language;
    std::string Text;
    std::string Words;
};

void PrintTo(const TFoldCase& c, std::ostream* os) {
    *os << c.Name;
}

class FoldCases : public FoldTest, public ::testing::WithParamInterface<TFoldCase> {};

TEST_P(FoldCases, WordsAreCutWholeAndLookedUpFolded) {
    EXPECT_EQ(GetParam().Words, Words(GetParam().Language, GetParam().Text));
}

// Each row names a section from SetUpTestSuite; bracketed words were found in its dictionary, and
// every word reads as the text has it. CapitalsWithSsForSharpS finds STRASSE through Straße
// because the German section declares SS for ß in capitals, while SsStaysSsOutsideCapitals leaves
// Strasse unknown. DigraphHalfCapitalised shows that Ij and iJ are not the capital digraph, and a
// word with one letter of another script, as in paѕѕword, stays a word but is not found.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldCases,
    ::testing::Values(
        // ’ (U+2019) and ʼ (U+02BC) are the apostrophe where only ' is a letter.
        TFoldCase{"TypographicApostrophe", "English", "isn’t weʼll ‘isn’t’",
                  "(isn’t) (weʼll) (isn’t)"},
        TFoldCase{"ApostropheAloneStaysOut", "English", "’ ‘’ rock ’n’ roll", "rock n roll"},
        TFoldCase{"WordsWithDigitsAreSkipped", "English", "MP3 x86 IPv6 H2O 3D mp4 H₂O 1st ½kg m²",
                  ""},
        TFoldCase{"LigatureIsItsLetters", "English", "ﬁnd", "(ﬁnd)"},
        TFoldCase{"DottedCapitalI", "English", "İstanbul", "(İstanbul)"},
        TFoldCase{"SoftHyphenAndJoinerInside", "English", "hy\u00ADphen hy\u200Dphen",
                  "(hy\u00ADphen) (hy\u200Dphen)"},
        TFoldCase{"ZeroWidthSpaceSeparates", "English", "hy\u200Bphen", "hy phen"},
        TFoldCase{"LetterTheAlphabetLacksKeepsTheWord", "English", "naïve", "naïve"},
        TFoldCase{"LookAlikeOfAnotherScriptKeepsTheWord", "English", "paѕѕword Ωmega",
                  "paѕѕword Ωmega"},
        TFoldCase{"WordOfAnotherScriptIsNoWord", "English", "αβγ 中文", ""},
        TFoldCase{"ElidedBeforeAnyCase", "French", "l'homme L’homme D'UN qu’il Jusqu'ici",
                  "(l'homme) (L’homme) (D'UN) (qu’il) (Jusqu'ici)"},
        TFoldCase{"ElisionWithUnknownRestReportsTheRest", "French", "l'hommme «l’hommme»",
                  "hommme hommme"},
        TFoldCase{"UnlistedElisionIsOneWord", "French", "z'homme homme'x'", "z'homme homme'x"},
        TFoldCase{"ListedWordWithApostropheAsItStands", "French", "aujourd'hui aujourd’hui",
                  "(aujourd'hui) (aujourd’hui)"},
        TFoldCase{"ElidedAfter", "Catalan", "porta'l dona’ls s'ha d'un l'arxiu",
                  "(porta'l) (dona’ls) (s'ha) (d'un) (l'arxiu)"},
        TFoldCase{"ElidedAfterUnknownRest", "Catalan", "portaa'l l'arxiuu'n", "portaa arxiuu"},
        TFoldCase{"MiddleDotStaysInside", "Catalan", "col·lecció", "(col·lecció)"},
        TFoldCase{"CapitalsWithSsForSharpS", "German", "STRASSE MASSSTAB MASSE STRAẞE GROSS",
                  "(STRASSE) (MASSSTAB) (MASSE) (STRAẞE) (GROSS)"},
        TFoldCase{"SsStaysSsOutsideCapitals", "German", "Strasse strasse Strase",
                  "Strasse strasse Strase"},
        TFoldCase{"CapitalDigraph", "Dutch", "IJSLAND IJsland ijsland ĳsland Ĳsland IJS",
                  "(IJSLAND) (IJsland) (ijsland) (ĳsland) (Ĳsland) (IJS)"},
        TFoldCase{"DigraphHalfCapitalised", "Dutch", "Ijsland iJsland", "Ijsland iJsland"},
        TFoldCase{"StressMarks", "Bulgarian", "промѐни гра̀фа ѝ Ѝ", "(промѐни) (гра̀фа) (ѝ) (Ѝ)"},
        TFoldCase{"DecomposedLetterReadsComposed", "Bulgarian", "мои\u0306 мои\u0306\u0301",
                  "(мои\u0306) (мои\u0306\u0301)"},
        TFoldCase{"LatinLookAlikeInCyrillicWord", "Bulgarian", "сe кoткa", "сe кoткa"},
        TFoldCase{"LetterOutsideTheCodePageKeepsTheWord", "Bulgarian", "котка中котка ґрафа",
                  "котка中котка ґрафа"},
        TFoldCase{"LatinWordIsNoWord", "Bulgarian", "Windows ĳs", ""},
        TFoldCase{"ModifierApostrophe", "Ukrainian", "пʼять п’ять п'ять ПʼЯТЬ",
                  "(пʼять) (п’ять) (п'ять) (ПʼЯТЬ)"},
        TFoldCase{"CommaBelowIsCedilla", "Romanian", "știință ŞI s\u0326i",
                  "(știință) (ŞI) (s\u0326i)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// LookupForm gives the folded spelling that is looked up and stored: stress marks drop out, a
// character outside the code page becomes ?, and in English the typographic apostrophe and the
// ligature turn into ' and fi.
TEST_F(FoldTest, LookupFormIsWhatTheBrowserShowsAndAddStores) {
    const TLanguage lang("Bulgarian");
    const TCodePage& page = TCodePage::ForCharSet(lang.CharSet);
    const TWordCutter cutter(&lang, nullptr);
    EXPECT_EQ(page.FromUtf8("промени"), cutter.LookupForm(page.WordViewFromUtf8("промѐни")));
    EXPECT_EQ(page.FromUtf8("графа"), cutter.LookupForm(page.WordViewFromUtf8("гра̀фа")));
    EXPECT_EQ(page.FromUtf8("котка?котка"),
              cutter.LookupForm(page.WordViewFromUtf8("котка中котка")));
    const TLanguage english("English");
    const TWordCutter englishCutter(&english, nullptr);
    EXPECT_EQ("isn't find",
              englishCutter.LookupForm(TCodePage::Get(1252).WordViewFromUtf8("isn’t ﬁnd")));
}

} // namespace
