// Files a user or another program may leave in the program folder: the
// loaders take them or refuse them with the system's error, never crash.
#include "core/LangUnit.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Letter lists for a language section. They are appended to the Languages.ini of every test except
// the hostile-alphabet cases, which bring their own.
const char* const Latin = "UpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                          "LoLetters=abcdefghijklmnopqrstuvwxyz\r\n";

// Copies the entries in index order, so a list can be compared with its reload after both are
// gone.
std::vector<std::string> Entries(const TLangWordList& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.Get(i));
    return entries;
}

// The first place where the list is out of collation order, or -1.
int FirstDisorder(const TLanguage& lang, const TLangWordList& list) {
    // Returns the index of the second word of the first pair out of order. For example, "b", "a"
    // gives 1, and a list of zero or one entries gives -1.
    for (int i = 1; i < list.GetCount(); ++i)
        if (lang.CompareWords(list.Get(i - 1), list.Get(i)) > 0) return i;
    return -1;
}

// A fixed seed gives the same bytes on every run, so a failing seed can be reproduced. The mask
// keeps the low byte of each 32-bit output.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A program folder of its own whose Languages.ini the test writes.
class ProgramFolderTest : public ::testing::Test {
protected:
    // TLanguage finds Languages.ini through AppDir, so AppDir is redirected to this test's folder.
    // TearDown puts it back for later tests.
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = FDir.Path;
    }
    void TearDown() override { AppDir = FSavedAppDir; }

    void WriteLanguages(const std::string& text) { FDir.Write("Languages.ini", text); }

    TTempDir FDir;
    std::string FSavedAppDir;
};

struct TDictionaryCase {
    const char* Name;
    std::function<std::string()> Bytes;
    // Counted by the rules the cases show: CR, LF and CRLF each end a line, and a last line
    // without an end still counts.
    int Count; // entries the file holds by the reading rules
};

void PrintTo(const TDictionaryCase& c, std::ostream* os) {
    *os << c.Name;
}

class HostileDictionaryTest : public ProgramFolderTest,
                              public ::testing::WithParamInterface<TDictionaryCase> {};

// Besides count and order, the loaded list must report the empty word as present. A word added in
// lower case must be found in another case. The entries, written back and read by a second list,
// must come back unchanged.
TEST_P(HostileDictionaryTest, LoadsSortedAddsAndWritesBackEveryEntry) {
    const std::string path = FDir.Write("words.dic", GetParam().Bytes());
    WriteLanguages("[Test]\r\nDicFile=" + path + "\r\n" + Latin);
    TLanguage lang("Test");
    std::vector<std::string> loaded;
    {
        TLangWordList list(lang);
        ASSERT_EQ(GetParam().Count, list.GetCount());
        EXPECT_EQ(-1, FirstDisorder(lang, list));
        EXPECT_TRUE(list.Contains(""));
        EXPECT_FALSE(list.Contains("zebra"));
        EXPECT_GE(list.Add("zebra"), 0);
        EXPECT_TRUE(list.Contains("Zebra"));
        loaded = Entries(list);
        list.WriteBack();
    }
    // A fresh list reads the file WriteBack produced, so the comparison covers the disk and not
    // the memory of the first list.
    const TLangWordList reloaded(lang, false);
    EXPECT_EQ(loaded, Entries(reloaded));
}

// Bytes 1 to 255 minus CR and LF make 253 values. Each becomes a three-byte line ended by LF,
// giving the 253 expected entries. NUL is left out because the BinaryAfterNul case shows that
// input stops at the first NUL.
std::string EveryByteOnItsOwnLine() {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += std::string(3, static_cast<char>(b)) + "\n";
    return bytes;
}

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Counts traced from the bytes. Ten thousand "\r\n" or ten thousand lone "\r" each give 10000
// empty lines. The sequence "\n\r" repeated 5000 times reads as one lone LF, 4999 CRLF pairs
// formed across repeats, and one final lone CR, giving 5001 lines.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileDictionaryTest,
    ::testing::Values(
        TDictionaryCase{"TenThousandByteLines",
                        [] {
                            // Five entries: the q line ended by CRLF, the a line by LF, the 0xFF
                            // line by a lone CR, "word" by CRLF, and 2000 × "abc1 " = 10,000 bytes
                            // with no line end.
                            return std::string(10000, 'q') + "\r\n" + std::string(10000, 'a') +
                                   "\n" + std::string(10000, '\xFF') + "\rword\r\n" +
                                   Repeat("abc1 ", 2000); // 10,000 bytes, no line end
                        },
                        5},
        TDictionaryCase{"EveryByteValue", EveryByteOnItsOwnLine, 253},
        TDictionaryCase{
            "BinaryAfterNulIsIgnored",
            [] { return "word\r\nother\r\n" + std::string(1, '\0') + RandomBytes(65536, 11); }, 2},
        TDictionaryCase{"OnlyEmptyLinesCrLf", [] { return Repeat("\r\n", 10000); }, 10000},
        TDictionaryCase{"OnlyEmptyLinesCr", [] { return Repeat("\r", 10000); }, 10000},
        TDictionaryCase{"OnlyEmptyLinesLfCr", [] { return Repeat("\n\r", 5000); }, 5001},
        TDictionaryCase{"EmptyFile", [] { return std::string(); }, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Random bytes with a NUL here and there: whatever the file holds before its
// first NUL is loaded, kept in order and written back.
TEST_F(ProgramFolderTest, RandomBinaryDictionaryRoundTrips) {
    // NULs are turned into 0x01 so that all 20,000 bytes are read. The seed also varies LoFirst
    // (seed % 2) and MixCases (seed / 2 % 2). Seeds 1, 2, 3 and 4 give 1/0, 0/1, 1/1 and 0/0, so
    // every combination of the two flags is covered.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string bytes = RandomBytes(20000, seed);
        for (char& c : bytes)
            if (c == '\0') c = '\x01';
        const std::string path = FDir.Write("words.dic", bytes);
        WriteLanguages("[Test]\r\nDicFile=" + path + "\r\nLoFirst=" + std::to_string(seed % 2) +
                       "\r\nMixCases=" + std::to_string(seed / 2 % 2) + "\r\n" + Latin);
        TLanguage lang("Test");
        std::vector<std::string> loaded;
        {
            TLangWordList list(lang);
            EXPECT_EQ(-1, FirstDisorder(lang, list)) << "seed " << seed;
            loaded = Entries(list);
        }
        const TLangWordList reloaded(lang, false);
        EXPECT_EQ(loaded, Entries(reloaded)) << "seed " << seed;
    }
}

// Ten thousand sections check that ReadSections keeps file order and that keys in the last section
// are still reached. The relative DicFile is expected back with AppDir in front.
TEST_F(ProgramFolderTest, LanguagesIniWithTenThousandSections) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "[Lang" + std::to_string(i) + "]\r\nDicFile=lang" + std::to_string(i) +
                ".dic\r\nCharSet=204\r\n" + Latin + "\r\n";
    WriteLanguages(text);
    TMyIniFile ini(AppDir + "Languages.ini");
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    ASSERT_EQ(10000u, sections.size());
    EXPECT_EQ("Lang0", sections.front());
    EXPECT_EQ("Lang9999", sections.back());
    TLanguage last("Lang9999");
    EXPECT_EQ(AppDir + "lang9999.dic", last.DicFile);
    EXPECT_EQ(204, last.CharSet);
    EXPECT_TRUE(last.IsWord("Word"));
}

struct TLanguageCase {
    const char* Name;
    // Raw text placed in the section after its DicFile line, with nothing escaped.
    std::string Keys;
};

void PrintTo(const TLanguageCase& c, std::ostream* os) {
    *os << c.Name;
}

class HostileLanguageTest : public ProgramFolderTest,
                            public ::testing::WithParamInterface<TLanguageCase> {};

// Every byte value except CR and LF, 254 in all, NUL included.
std::string AllBytesButLineEnds() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    return bytes;
}

// Whatever the section holds, different bytes never compare equal, so the
// dictionary's order and its identity test agree; and the dictionary that
// a language built from it writes reads back whole.
TEST_P(HostileLanguageTest, KeepsCollationStrictAndTheDictionaryWhole) {
    // All 65,536 ordered pairs of one-byte words are checked. Compare gives zero only for equal
    // bytes, and swapping the arguments must give exactly the negated value, for example 3 and -3,
    // not just the opposite sign.
    const std::string path = FDir.Write("words.dic", "word\r\nWORD\r\nabc\r\n");
    WriteLanguages("[Hostile]\r\nDicFile=" + path + "\r\n" + GetParam().Keys + "\r\n");
    TLanguage lang("Hostile");
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string sa(1, static_cast<char>(a));
            const std::string sb(1, static_cast<char>(b));
            ASSERT_EQ(a == b, lang.CompareWords(sa, sb) == 0) << a << " " << b;
            ASSERT_EQ(lang.CompareWords(sa, sb), -lang.CompareWords(sb, sa)) << a << " " << b;
        }
    std::vector<std::string> expected;
    {
        TLangWordList list(lang);
        // Every letter as a word of its own, NUL included where it is a letter.
        for (int b = 0; b < 256; ++b)
            list.Add(std::string(2, static_cast<char>(b)));
        // The two-byte words are added one by one, so order must come from Add itself.
        EXPECT_EQ(-1, FirstDisorder(lang, list));
        expected = Entries(list);
        list.WriteBack();
    }
    const TLangWordList reloaded(lang, false);
    EXPECT_EQ(expected, Entries(reloaded));
}

// Each section is built to strain collation: overlong alphabets, every byte a letter, capitals
// mapped in reverse, letters listed twice, empty alphabets, and numeric keys holding non-numbers.
INSTANTIATE_TEST_SUITE_P(
    Sections, HostileLanguageTest,
    ::testing::Values(
        TLanguageCase{"TenThousandLetterAlphabets",
                      "UpLetters=" + Repeat("ABC\xC0\xC1", 2000) +
                          "\r\nLoLetters=" + Repeat("abc\xE0\xE1", 2000) + "\r\nMixCases=1"},
        TLanguageCase{"EveryByteALetter", "UpLetters=" + AllBytesButLineEnds() +
                                              "\r\nLoLetters=" + AllBytesButLineEnds()},
        TLanguageCase{"CapitalsAreSmallLettersReversed",
                      "UpLetters=zyxwvutsrqponmlkjihgfedcba\r\n"
                      "LoLetters=abcdefghijklmnopqrstuvwxyz\r\nLoFirst=1"},
        TLanguageCase{"RepeatedLetters", "UpLetters=AAAAB\r\nLoLetters=ababa\r\nLoFirst=1\r\n"
                                         "MixCases=1"},
        TLanguageCase{"EmptyAlphabets", "UpLetters=\r\nLoLetters="},
        TLanguageCase{"JunkNumbers",
                      "CharSet=junk\r\nLoFirst=yes\r\nMixCases=-0x\r\n" + std::string(Latin)}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
