/*
 * Tests the language rules read from one section of the test Languages.ini: collation weights and
 * CompareWords in four case modes, case mapping, word tests and the three-form case question. The
 * language constructor depends on globals: it resolves the file against AppDir and reads and
 * changes the UpLetters and LoLetters alphabets, so a section without its own alphabets takes
 * whatever the previous language left there. The fixture points AppDir at the test data and
 * restores the Latin alphabets before each test. TearDown restores AppDir and removes any case
 * chooser a test installed, because the chooser is static.
 */
#include "core/LangUnit.h"

#include "TestFiles.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Gives the single-byte code page 1251 form of a UTF-8 literal, which is the form the Cyrillic
// languages and the UpLetters global hold.
std::string Cp1251(const std::string& utf8) {
    return TCodePage::Get(1251).FromUtf8(utf8);
}

// Languages from tests/data/core/Languages.ini, starting from the Latin alphabets.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = std::string(LEXORA_TEST_DATA) + "/core/";
        // Each test starts from the Latin alphabets, because building a language can overwrite
        // these globals, as in LaterSectionInheritsTheAlphabetsOfTheLastBuilt and
        // EmptyLoLettersMeansNoLettersAndIsInherited.
        UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        LoLetters = "abcdefghijklmnopqrstuvwxyz";
    }
    void TearDown() override {
        AppDir = FSavedAppDir;
        // Without this a chooser that captured one test's locals would outlive that test and
        // answer AskCase in later tests.
        TLanguage::SetCaseChooser(nullptr);
    }

    std::string FSavedAppDir;
};

// Sorted holds the section's words in the order CompareWords must give.
struct TOrderCase {
    const char* Section;
    std::vector<std::string> Sorted;
};

void PrintTo(const TOrderCase& c, std::ostream* os) {
    *os << c.Section;
}

class CollationTest : public LanguageTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(CollationTest, SortsWordsInTheModesOrder) {
    TLanguage lang(GetParam().Section);
    std::vector<std::string> words = GetParam().Sorted;
    // Reversing and then rotating by three gives sort an input that is far from the expected
    // order, so the result comes from the comparator alone; the rotation needs at least three
    // words, and each case has nine.
    std::reverse(words.begin(), words.end());
    std::rotate(words.begin(), words.begin() + 3, words.end());
    std::sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
        return lang.CompareWords(a, b) < 0;
    });
    EXPECT_EQ(Join(GetParam().Sorted), Join(words));
}

// Plain puts every capital before every small letter; Mix interleaves them, capital first; LoFirst
// puts the small alphabet first; Both interleaves them, small first. "" and "1x" come first in
// every mode because non-letters weigh less than any letter.
INSTANTIATE_TEST_SUITE_P(
    FourModes, CollationTest,
    ::testing::Values(
        TOrderCase{"Plain", {"", "1x", "Apple", "B", "Zebra", "a", "ab", "apple", "b"}},
        TOrderCase{"Mix", {"", "1x", "Apple", "a", "ab", "apple", "B", "b", "Zebra"}},
        TOrderCase{"LoFirst", {"", "1x", "a", "ab", "apple", "b", "Apple", "B", "Zebra"}},
        TOrderCase{"Both", {"", "1x", "a", "ab", "apple", "Apple", "b", "B", "Zebra"}}),
    [](const auto& info) { return std::string(info.param.Section); });

struct TWeightCase {
    const char* Section;
    // Letters weigh 256 and up. In Plain, A to Z get 256 to 281 and a to z get 282 to 307. In Mix,
    // A=256, a=257, B=258 and so on, so each pair takes 256+2i and 257+2i. LoFirst and Both are
    // the same layouts with the small letters placed first.
    std::array<int, 6> Weights; // A, Z, a, z, B, b
};

void PrintTo(const TWeightCase& c, std::ostream* os) {
    *os << c.Section;
}

class WeightTest : public LanguageTest, public ::testing::WithParamInterface<TWeightCase> {};

TEST_P(WeightTest, LatinWeights) {
    TLanguage lang(GetParam().Section);
    const std::array<int, 6> actual = {lang.Weights['A'], lang.Weights['Z'], lang.Weights['a'],
                                       lang.Weights['z'], lang.Weights['B'], lang.Weights['b']};
    EXPECT_EQ(GetParam().Weights, actual);
    // Any byte that is not a letter weighs its own value, 0 to 255, so it always sorts before
    // every letter.
    for (int b = 0; b < 256; ++b) {
        if (!lang.IsLetter(static_cast<unsigned char>(b))) {
            EXPECT_EQ(b, lang.Weights[b]) << "byte " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FourModes, WeightTest,
                         ::testing::Values(TWeightCase{"Plain", {256, 281, 282, 307, 257, 283}},
                                           TWeightCase{"Mix", {256, 306, 257, 307, 258, 259}},
                                           TWeightCase{"LoFirst", {282, 307, 256, 281, 283, 257}},
                                           TWeightCase{"Both", {257, 307, 256, 306, 259, 258}}),
                         [](const auto& info) { return std::string(info.param.Section); });

struct TCompareCase {
    const char* A;
    const char* B;
    int Result;
};

void PrintTo(const TCompareCase& c, std::ostream* os) {
    *os << c.A << " vs " << c.B;
}

class CompareTest : public LanguageTest, public ::testing::WithParamInterface<TCompareCase> {};

// Swapping the arguments must negate the result, and the results are exactly -1, 0 or 1. For
// example, "~" weighs 126 and sorts before "A" at 256, and "a\xff" beats "a" only because it is
// longer.
TEST_P(CompareTest, GivesMinusOneZeroOrOne) {
    TLanguage lang("Plain");
    EXPECT_EQ(GetParam().Result, lang.CompareWords(GetParam().A, GetParam().B));
    EXPECT_EQ(-GetParam().Result, lang.CompareWords(GetParam().B, GetParam().A));
}

INSTANTIATE_TEST_SUITE_P(Plain, CompareTest,
                         ::testing::Values(TCompareCase{"", "", 0}, TCompareCase{"abc", "abc", 0},
                                           TCompareCase{"abd", "abc", 1},
                                           TCompareCase{"Zebra", "apple", -1},
                                           TCompareCase{"1x", "A", -1}, TCompareCase{"", "a", -1},
                                           TCompareCase{"ab", "a", 1}, TCompareCase{"a", "z", -1},
                                           TCompareCase{"~", "A", -1},
                                           TCompareCase{"a\xff", "a", 1}));

TEST_F(LanguageTest, ReadsTheSectionsKeys) {
    TLanguage plain("Plain");
    EXPECT_EQ("Plain", plain.Name);
    // A relative name lies in the program folder, wherever the program runs.
    EXPECT_EQ(AppDir + "words/plain.dic", plain.DicFile);
    EXPECT_EQ(plain.DicFile, plain.DicSaveFile);
    EXPECT_EQ(1, plain.CharSet);
    EXPECT_FALSE(plain.LoFirst);
    EXPECT_FALSE(plain.MixCases);

    TLanguage both("Both");
    EXPECT_TRUE(both.LoFirst);
    EXPECT_TRUE(both.MixCases);
    EXPECT_EQ("", both.DicFile);
    EXPECT_EQ("", both.DicSaveFile);

    // Section names may start with '$'.
    TLanguage hidden("$Hidden");
    EXPECT_EQ(238, hidden.CharSet);
}

TEST_F(LanguageTest, CharSetKeepsLowEightBitsAndJunkGivesDefaults) {
    EXPECT_EQ(204, TLanguage("Inherits").CharSet); // 460 & 0xFF
    TLanguage junk("Junk");
    EXPECT_EQ(1, junk.CharSet);
    EXPECT_FALSE(junk.LoFirst);
    EXPECT_TRUE(junk.MixCases); // -1 is non-zero
}

TEST_F(LanguageTest, MissingFileOrSectionGivesLatinDefaults) {
    // The same defaults must come from a section that is missing from an existing file and from a
    // folder that has no file at all.
    for (const std::string& dir : {AppDir, std::string("/nonexistent-lexora-dir/")}) {
        AppDir = dir;
        TLanguage lang("NoSuchSection");
        EXPECT_EQ("", lang.DicFile);
        EXPECT_EQ(1, lang.CharSet);
        EXPECT_TRUE(lang.IsWord("Hello"));
        EXPECT_FALSE(lang.IsWord("h3llo"));
        EXPECT_EQ(256, lang.Weights['A']);
    }
}

TEST_F(LanguageTest, LaterSectionInheritsTheAlphabetsOfTheLastBuilt) {
    // Cyrillic is built first and leaves its alphabets in the globals. Inherits has no alphabets
    // of its own, so it takes the Cyrillic ones and stops treating Latin letters as letters. Its
    // capital Я sorting before small а shows that capitals come first in it.
    TLanguage cyrillic("Cyrillic");
    TLanguage inherits("Inherits");
    EXPECT_EQ(Cp1251("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ"), UpLetters);
    EXPECT_TRUE(inherits.IsWord(Cp1251("София")));
    EXPECT_FALSE(inherits.IsWord("Sofia"));
    EXPECT_EQ(Cp1251("СОФИЯ"), inherits.ToUpper(Cp1251("София")));
    EXPECT_EQ(-1, inherits.CompareWords(Cp1251("Я"), Cp1251("а")));
}

TEST_F(LanguageTest, EmptyLoLettersMeansNoLettersAndIsInherited) {
    // An empty LoLetters gives a language with no letters at all. It also empties the global, so
    // Plain, built after it, inherits no letters either.
    TLanguage empty("EmptyLo");
    EXPECT_FALSE(empty.IsWord("a"));
    EXPECT_FALSE(empty.IsWord("A"));
    EXPECT_TRUE(empty.Letters.none());
    TLanguage later("Plain");
    EXPECT_TRUE(later.Letters.none());
    EXPECT_EQ("", LoLetters);
}

TEST_F(LanguageTest, CaselessLetterMapsToItselfAndTakesTheUpperWeight) {
    // '_' is its own small and capital form. It gets the capital weight 258, after A=256 and
    // B=257, so it sorts between "B" and "a", and it still counts as small inside "a_b".
    TLanguage lang("Caseless");
    EXPECT_TRUE(lang.IsLetter('_'));
    EXPECT_EQ('_', lang.LoMap['_']);
    EXPECT_EQ('_', lang.UpMap['_']);
    EXPECT_TRUE(lang.IsLowerWord("a_b"));
    EXPECT_EQ(258, lang.Weights['_']); // third capital
    EXPECT_EQ(-1, lang.CompareWords("B", "_"));
    EXPECT_EQ(-1, lang.CompareWords("_", "a"));
}

TEST_F(LanguageTest, ExtraUpperCaseLettersAreIgnored) {
    // Capitals beyond the length of the small alphabet get no partner: 'C' is not a letter, keeps
    // its byte weight and passes ToLower unchanged, while only a and b are mapped up.
    TLanguage lang("LongUp");
    EXPECT_FALSE(lang.IsLetter('C'));
    EXPECT_EQ('C', lang.Weights['C']);
    EXPECT_EQ("Cab", lang.ToLower("Cab"));
    EXPECT_EQ("ABc", lang.ToUpper("abc"));
}

TEST_F(LanguageTest, LowerCaseLetterWithoutPartnerIsALetter) {
    // A small letter beyond the capital alphabet is still a letter. ToUpper leaves it as it is,
    // and it sorts after the paired letters.
    TLanguage lang("LongLo");
    EXPECT_TRUE(lang.IsWord("Ab"));
    EXPECT_TRUE(lang.IsLowerWord("b"));
    EXPECT_EQ("Ab", lang.ToUpper("ab"));
    EXPECT_EQ(-1, lang.CompareWords("A", "a"));
    EXPECT_EQ(-1, lang.CompareWords("a", "b"));
}

struct TCaseMapCase {
    const char* Input;
    const char* Lower;
    const char* Upper;
    bool Word;
    bool LowerWord;
};

void PrintTo(const TCaseMapCase& c, std::ostream* os) {
    *os << c.Input;
}

class CaseMapTest : public LanguageTest, public ::testing::WithParamInterface<TCaseMapCase> {};

// A word must consist of letters only, so hyphens, apostrophes, digits, spaces and bytes outside
// the Plain alphabets make it a non-word. Those same characters pass through both case mappings
// unchanged.
TEST_P(CaseMapTest, MapsOnlyLetters) {
    TLanguage lang("Plain");
    const TCaseMapCase& c = GetParam();
    EXPECT_EQ(c.Lower, lang.ToLower(c.Input));
    EXPECT_EQ(c.Upper, lang.ToUpper(c.Input));
    EXPECT_EQ(c.Word, lang.IsWord(c.Input));
    EXPECT_EQ(c.LowerWord, lang.IsLowerWord(c.Input));
}

INSTANTIATE_TEST_SUITE_P(Latin, CaseMapTest,
                         ::testing::Values(TCaseMapCase{"x-ray", "x-ray", "X-RAY", false, false},
                                           TCaseMapCase{"don't", "don't", "DON'T", false, false},
                                           TCaseMapCase{"House", "house", "HOUSE", true, false},
                                           TCaseMapCase{"house", "house", "HOUSE", true, true},
                                           TCaseMapCase{"", "", "", false, false},
                                           TCaseMapCase{"a1 B", "a1 b", "A1 B", false, false},
                                           TCaseMapCase{"\xe9t\xc9", "\xe9t\xc9", "\xe9T\xc9",
                                                        false, false}),
                         [](const auto& info) { return CaseName(info.param.Input); });

struct TAskCaseCase {
    const char* Word;
    std::array<const char*, 3> Forms; // empty when no dialog is expected
};

void PrintTo(const TAskCaseCase& c, std::ostream* os) {
    *os << c.Word;
}

class AskCaseTest : public LanguageTest, public ::testing::WithParamInterface<TAskCaseCase> {};

TEST_P(AskCaseTest, OffersLowerCapitalisedAndUpperForms) {
    TLanguage lang("Plain");
    // An empty first form in the case data means AskCase must not call the chooser at all.
    const bool dialog = GetParam().Forms[0][0] != 0;
    // A pick of -1 makes the chooser return an empty string, as a cancelled dialog would, and
    // AskCase passes that on. Picks 0 to 2 must return the chosen form unchanged.
    for (int pick = -1; pick < 3; ++pick) {
        std::vector<std::string> offered;
        // The forms are offered in the order lowercase, capitalised, uppercase. Only the first
        // character is raised for the capitalised form, so "1a" gives "1a" twice and "1A".
        TLanguage::SetCaseChooser([&](const std::array<std::string, 3>& forms) {
            offered.assign(forms.begin(), forms.end());
            return pick < 0 ? std::string() : forms[pick];
        });
        const std::string result = lang.AskCase(GetParam().Word);
        // Empty and all-lowercase words skip the dialog and come back as they were.
        if (!dialog) {
            EXPECT_TRUE(offered.empty());
            EXPECT_EQ(GetParam().Word, result);
            continue;
        }
        std::vector<std::string> expected(GetParam().Forms.begin(), GetParam().Forms.end());
        EXPECT_EQ(Join(expected), Join(offered));
        EXPECT_EQ(pick < 0 ? std::string() : expected[pick], result) << "pick " << pick;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, AskCaseTest,
    ::testing::Values(TAskCaseCase{"", {"", "", ""}}, TAskCaseCase{"house", {"", "", ""}},
                      TAskCaseCase{"House", {"house", "House", "HOUSE"}},
                      TAskCaseCase{"mcDonald", {"mcdonald", "Mcdonald", "MCDONALD"}},
                      TAskCaseCase{"x-Ray", {"x-ray", "X-ray", "X-RAY"}},
                      TAskCaseCase{"1a", {"1a", "1a", "1A"}}),
    [](const auto& info) { return CaseName(info.param.Word); });

TEST_F(LanguageTest, AskCaseWithoutChooserCancels) {
    TLanguage lang("Plain");
    // With no chooser set, a word that would need the dialog is cancelled to "", but a lowercase
    // word still passes straight through.
    EXPECT_EQ("", lang.AskCase("House"));
    EXPECT_EQ("house", lang.AskCase("house"));
}

} // namespace
