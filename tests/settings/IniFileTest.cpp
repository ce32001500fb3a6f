#include "platform/IniFile.h"

#include "platform/FileError.h"
#include "tests/RestrictFileSize.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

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
                            "[main]\r\n"
                            "Name=second section\r\n"
                            "Extra=only in the repeat\r\n"
                            "[Other]\r"
                            "Name=other\r\n";

class IniFileTest : public ::testing::Test {
protected:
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

INSTANTIATE_TEST_SUITE_P(
    Table, IniReadInteger,
    ::testing::Values(IntegerCase{"Hex1", 150}, IntegerCase{"Hex2", 150}, IntegerCase{"HexBig", -1},
                      IntegerCase{"Dec", -42}, IntegerCase{"Plus", 7}, IntegerCase{"Big", 99},
                      IntegerCase{"Max", 2147483647}, IntegerCase{"Min", -2147483647 - 1},
                      IntegerCase{"Junk", 99}, IntegerCase{"Word", 99}, IntegerCase{"Empty", 99},
                      IntegerCase{"Short", 99}, IntegerCase{"Dollar", 99}, IntegerCase{"Name", 99},
                      IntegerCase{"Missing", 99}),
    [](const auto& info) { return std::string(info.param.ident); });

TEST_F(IniFileTest, ReadBoolGoesThroughReadInteger) {
    EXPECT_TRUE(Ini.ReadBool("Main", "Two", false));
    EXPECT_TRUE(Ini.ReadBool("Main", "Neg", false));
    EXPECT_FALSE(Ini.ReadBool("Main", "Zero", true));
    EXPECT_TRUE(Ini.ReadBool("Main", "Word", true));
    EXPECT_FALSE(Ini.ReadBool("Main", "Word", false));
}

TEST_F(IniFileTest, ReadSectionsInFileOrderOnceEach) {
    std::vector<std::string> sections{"stale"};
    Ini.ReadSections(sections);
    EXPECT_EQ((std::vector<std::string>{"Main", "Other"}), sections);

    TIniFile missing(Dir.File("missing.ini"));
    missing.ReadSections(sections);
    EXPECT_TRUE(sections.empty());
}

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
    TIniFile ini(dir.Write("t.ini", "[S]\r\nKey=\r\nKEY=B\r\nOther=A\r\nOTHER=B\r\n"));
    std::vector<std::string> values;
    ini.ReadSectionValues("s", values);
    EXPECT_EQ((std::vector<std::string>{"OTHER=A"}), values);
}

TEST(IniWrite, CreatesFileSectionAndKeysInOrder) {
    TTempDir dir;
    TIniFile ini(dir.File("new.ini"));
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
        TRestrictFileSize fullDisk(8);
        try {
            ini.WriteString("A", "key", "new value");
            FAIL() << "the write should fail";
        } catch (const EFileError& e) {
            EXPECT_EQ("Unable to write to " + path, std::string(e.what()));
        }
    }
    EXPECT_EQ(old, TTempDir::Read(path));

    TIniFile nowhere(dir.File("full.ini/not-a-folder.ini"));
    EXPECT_THROW(nowhere.WriteString("A", "key", "v"), EFileError);
}

TEST(IniFloat, BaseReadsDotAndRefusesJunk) {
    TTempDir dir;
    TIniFile ini(dir.Write("f.ini", "[S]\r\nA=3.25\r\nB=x\r\nC=\r\n"));
    EXPECT_DOUBLE_EQ(3.25, ini.ReadFloat("S", "A", 0));
    EXPECT_DOUBLE_EQ(1.5, ini.ReadFloat("S", "C", 1.5));
    EXPECT_THROW(ini.ReadFloat("S", "B", 0), EConvertError);
}

} // namespace
