/*
 * These tests check TIniFile against the behaviour of profile functions. A fixture with irregular
 * lines exercises the reads: names in any letter case, the first occurrence of a key or section
 * wins, integers read in decimal and hexadecimal with range limits, and booleans read through
 * integers. Other tests cover listing sections and merging section values into a list. The writes
 * keep lines they do not parse, end every line with CRLF, strip line breaks from values, and leave
 * the old file intact when a write fails. Further cases match names by letter case in the current
 * code page, read past a leading byte-order mark, and read floats.
 */
#include "platform/IniFile.h"

#include "platform/FileError.h"
#include "platform/SystemLowerCase.h"
#include "tests/RestrictFileSize.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixture holds a key repeated in another case, a section repeated in another case, an LF-only
// line and a header ended by a lone CR. It also holds integer text at and beyond the 32-bit
// limits.
const char* const Fixture = "; a comment\r\n"
                            "[Main]\r\n"
                            "Name=Lexora\r\n"
                            "Empty=\r\n"
                            "  Spaced  =  value with blanks  \r\n"
                            "Eq=a=b=c\r\n"
                            "Twice=first\r\n"
                            "TWICE=second\n"
                            "junk line without equals\r\n"
                            "Hex1=0x96\r\n"
                            "Hex2=$96\r\n"
                            "HexBig=0xFFFFFFFF\r\n"
                            "Dec=  -42\r\n"
                            "Plus=+7\r\n"
                            "Big=2147483648\r\n"
                            "Max=2147483647\r\n"
                            "Min=-2147483648\r\n"
                            "Junk=12abc\r\n"
                            "Word=true\r\n"
                            "Zero=0\r\n"
                            "Two=2\r\n"
                            "Neg=-1\r\n"
                            "Short=0x\r\n"
                            "Dollar=$\r\n"
                            "HexZeros=$000000FF\r\n"
                            "HexZerosX=0x000000096\r\n"
                            "HexAllZeros=0x0000000000\r\n"
                            "HexNineDigits=$1FFFFFFFF\r\n"
                            "[main]\r\n"
                            "Name=second section\r\n"
                            "Extra=only in the repeat\r\n"
                            "[Other]\r"
                            "Name=other\r\n";

class IniFileTest : public ::testing::Test {
protected:
    // Dir is declared before Ini, so it is built first and the file exists when Ini opens it.
    // Members initialize in declaration order, not in the order they are written in an initializer
    // list.
    IniFileTest() : Ini(Dir.Write("test.ini", Fixture)) {}
    TTempDir Dir;
    TIniFile Ini;
};

struct StringCase {
    const char* name;
    const char* section;
    const char* ident;
    const char* expected;
};

class IniReadString : public IniFileTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(IniReadString, ReadsAsProfileFunctions) {
    const StringCase& c = GetParam();
    EXPECT_EQ(c.expected, Ini.ReadString(c.section, c.ident, "<default>"));
}

// The [main] header repeats Main in another case. Only the first section is searched, so its Extra
// key, present only in the repeat, reads as the default.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReadString,
    ::testing::Values(StringCase{"Plain", "Main", "Name", "Lexora"},
                      StringCase{"SectionCaseIgnored", "MAIN", "name", "Lexora"},
                      StringCase{"EmptyValueIsNotMissing", "Main", "Empty", ""},
                      StringCase{"MissingKey", "Main", "Nothing", "<default>"},
                      StringCase{"MissingSection", "Nowhere", "Name", "<default>"},
                      StringCase{"BlanksAroundTrimmed", "Main", "Spaced", "value with blanks"},
                      StringCase{"EqualsInsideValue", "Main", "Eq", "a=b=c"},
                      StringCase{"FirstOccurrenceWins", "Main", "twice", "first"},
                      StringCase{"FirstSectionWins", "Main", "Extra", "<default>"},
                      StringCase{"LoneCrEndsLine", "Other", "Name", "other"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegerCase {
    const char* ident;
    int expected;
};

class IniReadInteger : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniReadInteger, HexDecimalRangeAndJunk) {
    EXPECT_EQ(GetParam().expected, Ini.ReadInteger("Main", GetParam().ident, 99));
}

// HexBig 0xFFFFFFFF wraps to -1, while decimal 2147483648 is out of range and gives the default
// 99. Leading zeros do not count toward the eight hex digits: $000000FF is 255 and 0x000000096 is
// 150. $1FFFFFFFF has nine significant digits and gives 99.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReadInteger,
    ::testing::Values(IntegerCase{"Hex1", 150}, IntegerCase{"Hex2", 150}, IntegerCase{"HexBig", -1},
                      IntegerCase{"Dec", -42}, IntegerCase{"Plus", 7}, IntegerCase{"Big", 99},
                      IntegerCase{"Max", 2147483647}, IntegerCase{"Min", -2147483647 - 1},
                      IntegerCase{"Junk", 99}, IntegerCase{"Word", 99}, IntegerCase{"Empty", 99},
                      IntegerCase{"Short", 99}, IntegerCase{"Dollar", 99}, IntegerCase{"Name", 99},
                      IntegerCase{"Missing", 99}, IntegerCase{"HexZeros", 255},
                      IntegerCase{"HexZerosX", 150}, IntegerCase{"HexAllZeros", 0},
                      IntegerCase{"HexNineDigits", 99}),
    [](const auto& info) { return std::string(info.param.ident); });

// Any nonzero integer is true, 2 and -1 included. "true" is not an integer, so the default comes
// back whichever it is.
TEST_F(IniFileTest, ReadBoolGoesThroughReadInteger) {
    EXPECT_TRUE(Ini.ReadBool("Main", "Two", false));
    EXPECT_TRUE(Ini.ReadBool("Main", "Neg", false));
    EXPECT_FALSE(Ini.ReadBool("Main", "Zero", true));
    EXPECT_TRUE(Ini.ReadBool("Main", "Word", true));
    EXPECT_FALSE(Ini.ReadBool("Main", "Word", false));
}

// The vector is cleared first, so "stale" disappears. Main is listed once although [main] repeats
// it, and a missing file yields an empty list.
TEST_F(IniFileTest, ReadSectionsInFileOrderOnceEach) {
    std::vector<std::string> sections{"stale"};
    Ini.ReadSections(sections);
    EXPECT_EQ((std::vector<std::string>{"Main", "Other"}), sections);

    TIniFile missing(Dir.File("missing.ini"));
    missing.ReadSections(sections);
    EXPECT_TRUE(sections.empty());
}

// Keys already in the list are updated in place, as Name at index 0 shows. Unrelated entries such
// as Keep stay, and a key whose file value is empty is removed, matched in any case. New keys are
// appended in file order.
TEST_F(IniFileTest, ReadSectionValuesMergesFirstValues) {
    std::vector<std::string> values{"Name=old", "Keep=me", "empty=to be removed"};
    Ini.ReadSectionValues("Main", values);
    ASSERT_GE(values.size(), 5u);
    EXPECT_EQ("Name=Lexora", values[0]);
    EXPECT_EQ("Keep=me", values[1]);
    EXPECT_EQ("Spaced=value with blanks", values[2]);
    EXPECT_EQ("Eq=a=b=c", values[3]);
    // The repeated key appears once, with the value of its first line.
    EXPECT_EQ("TWICE=first", values[4]);
    EXPECT_EQ(0, std::count_if(values.begin(), values.end(),
                               [](const std::string& v) { return v.rfind("empty=", 0) == 0; }));
}

TEST(IniRepeatedKey, EmptyFirstValueMeansNoEntry) {
    TTempDir dir;
    // Key's first value is empty, so KEY=B does not bring it back. Other's first value A wins over
    // B, and the surviving entry is spelled as the later line spells it.
    TIniFile ini(dir.Write("t.ini", "[S]\r\nKey=\r\nKEY=B\r\nOther=A\r\nOTHER=B\r\n"));
    std::vector<std::string> values;
    ini.ReadSectionValues("s", values);
    EXPECT_EQ((std::vector<std::string>{"OTHER=A"}), values);
}

TEST(IniWrite, CreatesFileSectionAndKeysInOrder) {
    TTempDir dir;
    TIniFile ini(dir.File("new.ini"));
    // The file does not exist yet and is created on the first write. The last write, in other
    // letter case, updates Top in place and keeps the spelling of the name from the file. Booleans
    // are written as 1, and every line ends with CRLF.
    ini.WriteInteger("MainWindow", "WindowState", 0);
    ini.WriteInteger("MainWindow", "Top", -5);
    ini.WriteBool("MainWindow", "ClipboardAuto", true);
    ini.WriteString("Second", "Language", "Bulgarian");
    ini.WriteInteger("mainwindow", "top", 214);
    EXPECT_EQ("[MainWindow]\r\nWindowState=0\r\nTop=214\r\nClipboardAuto=1\r\n"
              "[Second]\r\nLanguage=Bulgarian\r\n",
              TTempDir::Read(dir.File("new.ini")));
}

TEST(IniWrite, KeepsLinesItDoesNotUnderstand) {
    TTempDir dir;
    // The file uses LF endings and is rewritten with CRLF. The new key z goes after the section's
    // last nonblank line, junk included, and before the blank line that precedes [B].
    std::string path = dir.Write("keep.ini", "; comment\n[A]\nx=1\n\njunk\n\n[B]\ny=2\n");
    TIniFile ini(path);
    ini.WriteString("A", "X", "new");
    ini.WriteString("A", "z", "3");
    EXPECT_EQ("; comment\r\n[A]\r\nx=new\r\n\r\njunk\r\nz=3\r\n\r\n[B]\r\ny=2\r\n",
              TTempDir::Read(path));
}

TEST(IniWrite, LineBreaksInValueCannotAddKeys) {
    TTempDir dir;
    TIniFile ini(dir.File("inject.ini"));
    // The value's CR and LF are stripped, so the text stays on one line. No ClipboardAuto key is
    // created, and ReadBool returns its default.
    ini.WriteString("MainWindow", "Language", "x\r\nClipboardAuto=0");
    EXPECT_EQ("xClipboardAuto=0", ini.ReadString("MainWindow", "Language", ""));
    EXPECT_TRUE(ini.ReadBool("MainWindow", "ClipboardAuto", true));
}

TEST(IniWrite, FailedWriteRaisesAndKeepsOldFile) {
    TTempDir dir;
    const std::string old = "[A]\r\nkey=old value\r\n";
    std::string path = dir.Write("full.ini", old);
    TIniFile ini(path);
    {
        // The 8-byte limit lasts only for this block, so the old content can then be read back
        // without limit.
        TRestrictFileSize fullDisk(8);
        try {
            ini.WriteString("A", "key", "new value");
            FAIL() << "the write should fail";
        } catch (const EFileError& e) {
            EXPECT_EQ("Unable to write to " + path, std::string(e.what()));
        }
    }
    EXPECT_EQ(old, TTempDir::Read(path));

    // full.ini is a regular file, so a path that uses it as a folder cannot be created, and the
    // write must raise.
    TIniFile nowhere(dir.File("full.ini/not-a-folder.ini"));
    EXPECT_THROW(nowhere.WriteString("A", "key", "v"), EFileError);
}

// Names in other letter case match by the system's code page (the current
// language's), not only for ASCII letters.
struct NameCase {
    const char* name;
    int codePage;
    const char* inFile; // section name and key name as the file spells them
    const char* asked;
};

class IniNameCase : public ::testing::TestWithParam<NameCase> {
protected:
    // Restores the 1252 page the other tests assume. TearDown also runs when an assertion ends the
    // test early.
    void TearDown() override { SetSystemAnsiCodePage(1252); }
};

// A second section spelled as asked is placed after the first. Reads, listings, merges and writes
// must all reach only the first section, which proves that the names matched across case.
TEST_P(IniNameCase, MatchesInTheCodePage) {
    const NameCase& c = GetParam();
    SetSystemAnsiCodePage(c.codePage);
    TTempDir dir;
    const std::string inFile = c.inFile, asked = c.asked;
    TIniFile ini(dir.Write("t.ini", "[" + inFile + "]\r\n" + inFile + "=found\r\n[" + asked +
                                        "]\r\nOther=second section\r\n"));
    EXPECT_EQ("found", ini.ReadString(asked, asked, "<default>"));

    std::vector<std::string> sections;
    ini.ReadSections(sections);
    // The second header folds to the same name as the first, so it is not listed again.
    EXPECT_EQ((std::vector<std::string>{inFile}), sections);

    std::vector<std::string> values{asked + std::string("=old")};
    ini.ReadSectionValues(asked, values);
    // The entry spelled as asked is replaced by one spelled as the file spells the key.
    EXPECT_EQ((std::vector<std::string>{inFile + "=found"}), values);

    ini.WriteString(asked, asked, "written");
    EXPECT_EQ("[" + inFile + "]\r\n" + inFile + "=written\r\n[" + asked +
                  "]\r\nOther=second section\r\n",
              TTempDir::Read(dir.File("t.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniNameCase,
    ::testing::Values(
        // ЧЕРНОГОРСКИ / черногорски: Ч has no case in 1252.
        NameCase{"Cyrillic1251", 1251, "\xD7\xC5\xD0\xCD\xCE\xC3\xCE\xD0\xD1\xCA\xC8",
                 "\xF7\xE5\xF0\xED\xEE\xE3\xEE\xF0\xF1\xEA\xE8"},
        // БЪЛГАРСКИ / Български, with Ё / ё and Я / я.
        NameCase{"BulgarianWithYoYa1251", 1251, "\xC1\xDA\xCB\xC3\xC0\xD0\xD1\xCA\xC8 \xA8\xDF",
                 "\xC1\xFA\xEB\xE3\xE0\xF0\xF1\xEA\xE8 \xB8\xFF"},
        // ŁACIŃSKI / łaciński
        NameCase{"Polish1250", 1250,
                 "\xA3"
                 "ACI\xD1SKI",
                 "\xB3"
                 "aci\xF1ski"},
        // ΕΛΛΗΝΙΚΑ / ελληνικα
        NameCase{"Greek1253", 1253, "\xC5\xCB\xCB\xC7\xCD\xC9\xCA\xC1",
                 "\xE5\xEB\xEB\xE7\xED\xE9\xEA\xE1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniNameCase1252, CyrillicOnlyLettersDoNotMatchInWesternPage) {
    SetSystemAnsiCodePage(1252);
    TTempDir dir;
    // Ч and ч are the multiplication and division signs in 1252.
    TIniFile ini(dir.Write("t.ini", "[\xD7]\r\nk=v\r\n"));
    // In this code page the two bytes are not an upper and lower case pair, so the section is not
    // found.
    EXPECT_EQ("<default>", ini.ReadString("\xF7", "k", "<default>"));
}

// A byte-order mark before the first section is read past and kept.
TEST(IniByteOrderMark, FirstSectionIsFoundAndMarkKept) {
    // The mark is skipped when reading the first header, and it stays at the start of the file
    // after writes. A new key is appended after the last key of the section.
    TTempDir dir;
    std::string path = dir.Write("bom.ini", "\xEF\xBB\xBF[MainWindow]\r\nTop=5\r\n");
    TIniFile ini(path);
    EXPECT_EQ(5, ini.ReadInteger("MainWindow", "Top", 0));
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    EXPECT_EQ((std::vector<std::string>{"MainWindow"}), sections);
    ini.WriteInteger("MainWindow", "Top", 7);
    ini.WriteInteger("MainWindow", "Left", 3);
    EXPECT_EQ("\xEF\xBB\xBF[MainWindow]\r\nTop=7\r\nLeft=3\r\n", TTempDir::Read(path));
}

TEST(IniFloat, BaseReadsDotAndRefusesJunk) {
    TTempDir dir;
    TIniFile ini(dir.Write("f.ini", "[S]\r\nA=3.25\r\nB=x\r\nC=\r\n"));
    // ReadFloat reads a dot as the decimal point and returns the default for an empty value.
    // Unlike ReadInteger, it raises EConvertError on text that is not a number.
    EXPECT_DOUBLE_EQ(3.25, ini.ReadFloat("S", "A", 0));
    EXPECT_DOUBLE_EQ(1.5, ini.ReadFloat("S", "C", 1.5));
    EXPECT_THROW(ini.ReadFloat("S", "B", 0), EConvertError);
}

} // namespace
