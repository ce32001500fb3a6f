/*
 * Checks CodePageOfCharSet and TCodePage. Charset numbers map to code pages, and UTF-8 converts to
 * a single-byte code page and back. Characters the page lacks and invalid UTF-8 come out as '?',
 * and undefined bytes decode to U+FFFD. A table of cases pins WordViewFromUtf8 to exact bytes and
 * requires one byte wherever FromUtf8 writes one. A last test reads the list of original
 * characters it reports with their offsets.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(CodePage, CharSetMap) {
    // Several charset numbers share 1252, including 0, 1 and 77.
    EXPECT_EQ(1251, CodePageOfCharSet(204));
    EXPECT_EQ(1252, CodePageOfCharSet(0));
    EXPECT_EQ(1252, CodePageOfCharSet(1));
    EXPECT_EQ(1250, CodePageOfCharSet(238));
    EXPECT_EQ(1253, CodePageOfCharSet(161));
    EXPECT_EQ(874, CodePageOfCharSet(222));
    EXPECT_EQ(1252, CodePageOfCharSet(77));
}

TEST(CodePage, CyrillicRoundTrip) {
    const TCodePage& cp = TCodePage::Get(1251);
    std::string bytes = cp.FromUtf8("Здравей, свят");
    EXPECT_EQ("\xC7\xE4\xF0\xE0\xE2\xE5\xE9, \xF1\xE2\xFF\xF2", bytes);
    // ToUtf8 of the converted bytes must give back the original text exactly.
    EXPECT_EQ("Здравей, свят", cp.ToUtf8(bytes));
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks) {
    // A missing character gives one '?', whatever its UTF-8 length, as the three-byte and
    // four-byte cases show.
    EXPECT_EQ("a?b", TCodePage::Get(1251).FromUtf8("aéb"));
    EXPECT_EQ("caf\xE9 ?", TCodePage::Get(1252).FromUtf8("café 日"));
    EXPECT_EQ("x?", TCodePage::Get(1252).FromUtf8("x\xF0\x9F\x98\x80"));
}

TEST(CodePage, InvalidUtf8BecomesQuestionMarks) {
    const TCodePage& cp = TCodePage::Get(1252);
    EXPECT_EQ("a?b", cp.FromUtf8("a\xFF"
                                 "b"));
    // A sequence cut short at the end gives a single '?', while an overlong or surrogate sequence
    // gives one '?' for each of its bytes.
    EXPECT_EQ("?", cp.FromUtf8("\xE2\x82"));       // cut short at the end
    EXPECT_EQ("??", cp.FromUtf8("\xC0\xAF"));      // overlong slash
    EXPECT_EQ("???", cp.FromUtf8("\xED\xA0\x80")); // surrogate
    // Two-byte leads without their second byte.
    const TCodePage& cyrillic = TCodePage::Get(1251);
    // A lead byte at the end, or one followed by ASCII, becomes '?'. The byte after it is still
    // converted.
    EXPECT_EQ("\xE0?", cyrillic.FromUtf8("\xD0\xB0\xD0"));
    EXPECT_EQ("?a\xE0", cyrillic.FromUtf8("\xD0"
                                          "a\xD0\xB0"));
}

TEST(CodePage, UndefinedBytesDecodeToReplacement) {
    // Decode maps a single byte to its character: 0x81 is undefined in 1252, while its neighbour
    // 0x80 is defined.
    EXPECT_EQ(U'\uFFFD', TCodePage::Get(1252).Decode(0x81));
    EXPECT_EQ(U'\u20AC', TCodePage::Get(1252).Decode(0x80));
    EXPECT_EQ(U'\u0416', TCodePage::Get(1251).Decode(0xC6));
}

} // namespace

namespace {

// Converters that hold a character back for a following combining mark must
// still give every single byte.
TEST(CodePage, CombiningCodePagesDecodeEveryLetter) {
    // Each byte on its own must decode to a character, with none held back for a mark that could
    // follow.
    EXPECT_EQ(U'A', TCodePage::Get(1258).Decode('A'));
    EXPECT_EQ(U'\u05D0', TCodePage::Get(1255).Decode(0xE0));
    EXPECT_EQ(U'\u0103', TCodePage::Get(1258).Decode(0xE3));
}

} // namespace

// One WordViewFromUtf8 case: the code page, the UTF-8 input and the exact bytes expected. Name is
// used as the test name.
struct TWordViewCase {
    const char* Name;
    int CodePage;
    std::string Utf8;
    std::string Bytes;
};

void PrintTo(const TWordViewCase& c, std::ostream* os) {
    *os << c.Name;
}

class WordViewTest : public ::testing::TestWithParam<TWordViewCase> {};

TEST_P(WordViewTest, StandsInForWhatTheCodePageLacks) {
    const TCodePage& page = TCodePage::Get(GetParam().CodePage);
    EXPECT_EQ(GetParam().Bytes, page.WordViewFromUtf8(GetParam().Utf8));
    // A byte wherever the plain conversion writes one.
    EXPECT_EQ(page.FromUtf8(GetParam().Utf8).size(), GetParam().Bytes.size());
}

// Each case name states the behaviour it covers, and the expected bytes are matched exactly.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordViewTest,
    ::testing::Values(
        TWordViewCase{"StressedLetterIsItsBase", 1251, "промѐни ѝ",
                      "\xEF\xF0\xEE\xEC\xE5\xED\xE8 \xE8"},
        TWordViewCase{"CombiningMark", 1251, "гра\u0300фа", "\xE3\xF0\xE0\x07\xF4\xE0"},
        TWordViewCase{"LetterAndMarkMakeALetter", 1251, "и\u0306 e\u0301", "\xE9\x07 e\x07"},
        TWordViewCase{"LetterAndMarkIn1252", 1252, "e\u0301 e\u0301\u0301",
                      "\xE9\x07 \xE9\x07\x07"},
        TWordViewCase{"MarkAtTheStart", 1252, "\u0301e",
                      "\x07"
                      "e"},
        TWordViewCase{"DottedCapitalAndLigatures", 1252, "İ ĳ Ĳ ﬁ ﬃ", "I \x01 \x02 \x04 \x06"},
        TWordViewCase{"RareLigatureIsALetterTheCodePageLacks", 1252, "ﬆ", "\x08"},
        TWordViewCase{"ModifierApostrophe", 1251, "пʼ", "\xEF\x92"},
        TWordViewCase{"CommaBelowAsCedilla", 1250, "știință S\u0326", "\xBAtiin\xFE\xE3 \xAA\x07"},
        TWordViewCase{"CommaBelowWithoutCedilla", 1252, "ș", "s"},
        TWordViewCase{"CapitalSharpS", 1252, "STRAẞE",
                      "STRA\xDF"
                      "E"},
        TWordViewCase{"OtherLettersAndNumbers", 1252, "Ωmega 中 ½ ₂ 😀", "\x08mega \x08 \xBD 0 ?"},
        TWordViewCase{"JoinersInsideAndSpacesBetween", 1252, "x\u200By\u00ADz\u200Dw",
                      "x?y\xADz\x07w"},
        TWordViewCase{"ControlCharactersThatAreMarkersAreBlanks", 1252,
                      "a\x01"
                      "b\x07"
                      "c\x08"
                      "d\te\x1A"
                      "f",
                      "a b c d\te\x1A"
                      "f"},
        TWordViewCase{"LongAsciiRunWithAControlCharacter", 1252, "abcdefgh\x02ijklmnopqrstuvwx\n",
                      "abcdefgh ijklmnopqrstuvwx\n"},
        TWordViewCase{"InvalidUtf8", 1252,
                      "a\xC3(\xE2\x82\xED\xA0\x80"
                      "b",
                      "a?(????b"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CodePage, WordViewNamesTheCharactersItStandsInFor) {
    // Each TOriginal gives the output byte offset and the code point of a character the view did
    // not write as itself.
    std::vector<TOriginal> originals;
    const std::string utf8 = "гра\u0300фа и\u0306 ʼ ж";
    // The buffer is sized to the UTF-8 length, then cut to the byte count the call returns.
    std::string bytes(utf8.size(), '\0');
    bytes.resize(TCodePage::Get(1251).WordViewFromUtf8(utf8, bytes.data(), &originals));
    std::string named;
    // Formats the entries as "offset:codepoint ", in the order they were reported.
    for (const TOriginal& o : originals)
        named +=
            std::to_string(o.Offset) + ":" + std::to_string(static_cast<unsigned>(o.Char)) + " ";
    // The mark, the letter the next mark joined and that mark, the apostrophe.
    EXPECT_EQ("3:768 7:1080 8:774 10:700 ", named);
}
