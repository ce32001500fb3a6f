#include "core/WordCut.h"

#include "TestFiles.h"
#include "core/LangUnit.h"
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
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = FDir.Path() + "/";
        WriteFile(FDir.File("Languages.ini"),
                  "[Quotes]\r\nCharSet=0\r\nUpLetters='\x92\xB7\xDF"
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters='\x92\xB7\xDF"
                  "abcdefghijklmnopqrstuvwxyz\r\n");
        FLang = std::make_unique<TLanguage>("Quotes");
    }
    void TearDown() override { AppDir = FSavedAppDir; }

    // Every word the cutter finds, known ones in parentheses.
    std::string Words(const std::string& text, const std::set<std::string>& known) const {
        const TWordCutter cutter(FLang.get(),
                                 [&](const std::string& w) { return known.count(w) != 0; });
        std::vector<std::string> words;
        std::size_t pos = 0;
        TWordSpan word;
        while (cutter.NextWord(text, pos, word)) {
            const std::string w = text.substr(word.Start, word.End - word.Start);
            words.push_back(word.Known ? "(" + w + ")" : w);
        }
        return Join(words, " ");
    }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
};

struct TCutCase {
    const char* Name;
    std::string Text;
    std::set<std::string> Known;
    std::string Words;
};

void PrintTo(const TCutCase& c, std::ostream* os) {
    *os << c.Name;
}

class QuotesTest : public WordCutTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(QuotesTest, QuotesAtTheEdgesAreNoPartOfTheWordUnlessListed) {
    EXPECT_EQ(GetParam().Words, Words(GetParam().Text, GetParam().Known));
}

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
        TCutCase{"DigitsSplit", "'abc1def'", {}, "abc def"},
        TCutCase{"LongRowOfQuotes",
                 std::string(500, '\'') + "a" + std::string(500, '\''),
                 {"a"},
                 "(a)"}),
    [](const auto& info) { return std::string(info.param.Name); });

class AddressesTest : public WordCutTest, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(AddressesTest, AddressesAndPathsAreSkippedAsAWhole) {
    EXPECT_EQ(GetParam().Words, Words(GetParam().Text, GetParam().Known));
}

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

TEST_F(WordCutTest, AScanThatBeginsInsideAnAddressSkipsItsRest) {
    const TWordCutter cutter(FLang.get(), nullptr);
    const std::string text = "go http://example.com/listinfo now";
    const std::size_t inside = text.find("listinfo");
    EXPECT_EQ(text.find(" now"), cutter.SkipAddress(text, inside));
    // Inside a word, or on the blank before an address, nothing is skipped.
    EXPECT_EQ(1u, cutter.SkipAddress(text, 1));
    EXPECT_EQ(2u, cutter.SkipAddress(text, 2));
    EXPECT_EQ(text.size(), cutter.SkipAddress(text, text.size()));
}

TEST_F(WordCutTest, WithoutALanguageThereAreNoWords) {
    const TWordCutter cutter(nullptr, nullptr);
    std::size_t pos = 0;
    TWordSpan word;
    EXPECT_FALSE(cutter.NextWord("abc 'd'", pos, word));
}

} // namespace
