#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, CharSetMap) {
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
    EXPECT_EQ("Здравей, свят", cp.ToUtf8(bytes));
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks) {
    EXPECT_EQ("a?b", TCodePage::Get(1251).FromUtf8("aéb"));
    EXPECT_EQ("caf\xE9 ?", TCodePage::Get(1252).FromUtf8("café 日"));
    EXPECT_EQ("x?", TCodePage::Get(1252).FromUtf8("x\xF0\x9F\x98\x80"));
}

TEST(CodePage, InvalidUtf8BecomesQuestionMarks) {
    const TCodePage& cp = TCodePage::Get(1252);
    EXPECT_EQ("a?b", cp.FromUtf8("a\xFF"
                                 "b"));
    EXPECT_EQ("?", cp.FromUtf8("\xE2\x82"));       // cut short at the end
    EXPECT_EQ("??", cp.FromUtf8("\xC0\xAF"));      // overlong slash
    EXPECT_EQ("???", cp.FromUtf8("\xED\xA0\x80")); // surrogate
    // Two-byte leads without their second byte.
    const TCodePage& cyrillic = TCodePage::Get(1251);
    EXPECT_EQ("\xE0?", cyrillic.FromUtf8("\xD0\xB0\xD0"));
    EXPECT_EQ("?a\xE0", cyrillic.FromUtf8("\xD0"
                                          "a\xD0\xB0"));
}

TEST(CodePage, UndefinedBytesDecodeToReplacement) {
    EXPECT_EQ(U'\uFFFD', TCodePage::Get(1252).Decode(0x81));
    EXPECT_EQ(U'\u20AC', TCodePage::Get(1252).Decode(0x80));
    EXPECT_EQ(U'\u0416', TCodePage::Get(1251).Decode(0xC6));
}

} // namespace

namespace {

// Converters that hold a character back for a following combining mark must
// still give every single byte.
TEST(CodePage, CombiningCodePagesDecodeEveryLetter) {
    EXPECT_EQ(U'A', TCodePage::Get(1258).Decode('A'));
    EXPECT_EQ(U'\u05D0', TCodePage::Get(1255).Decode(0xE0));
    EXPECT_EQ(U'\u0103', TCodePage::Get(1258).Decode(0xE3));
}

} // namespace
