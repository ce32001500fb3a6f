/*
 * Checks the table that LoadTranslation fills from Translation.ini in AppDir and that Translate
 * reads. The table and AppDir are shared by the whole process, so the first test must run before
 * any load, and every later test sets AppDir and loads a language itself. The switch tests show
 * that a new load replaces the table rather than adding to it.
 */
#include "settings/Transl.h"

#include "platform/SystemLowerCase.h"
#include "settings/MyIniFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The slash stays at the end because file names are joined to AppDir by plain concatenation, as in
// AppDir + "Languages.ini" in the fuzz helpers.
const std::string FixtureDir = LEXORA_DIALOGS_TEST_DATA "/";

// Bytes as the cp1251 fixture holds them.
const std::string Start = "&\xD1\xF2\xE0\xF0\xF2";                // &Старт
const std::string Continue = "&\xCF\xF0\xEE\xE4\xFA\xEB\xE6\xE8"; // &Продължи
const std::string Ok = "\xC4\xEE\xE1\xF0\xE5";                    // Добре

} // namespace

// Runs first: nothing is loaded yet.
TEST(TranslTable, EveryKeyIsItsOwnTextBeforeAnyLoad) {
    // With an empty table, a lookup gives back its key unchanged, ampersand and full stop
    // included.
    EXPECT_EQ(Translate("&Start"), "&Start");
    EXPECT_EQ(Translate("End of document."), "End of document.");
}

struct TTranslCase {
    const char* name;
    std::string language;
    std::string key;
    std::string expected;
};

class TranslLookup : public testing::TestWithParam<TTranslCase> {
protected:
    void SetUp() override { AppDir = FixtureDir; }
};

// Each case loads its own language, so the result does not depend on which case ran before it.
TEST_P(TranslLookup, GivesTheSectionTextOrTheKey) {
    LoadTranslation(GetParam().language);
    EXPECT_EQ(Translate(GetParam().key), GetParam().expected);
}

// The name of each case becomes the generated test's name. An ampersand is part of the key, so
// "&Ok" does not find "OK". An empty first value, a missing key or a missing section gives back
// the key.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslLookup,
    testing::Values(TTranslCase{"Translated", "Bulgarian", "&Start", Start},
                    TTranslCase{"KeyInOtherCase", "Bulgarian", "&START", Start},
                    TTranslCase{"LineWithLowerCaseKey", "Bulgarian", "&Continue", Continue},
                    TTranslCase{"SectionNameInOtherCase", "bULGARIAN", "OK", Ok},
                    TTranslCase{"FirstOfRepeatedKeyWins", "Bulgarian", "&start", Start},
                    TTranslCase{"EmptyFirstValueMeansNoTranslation", "Bulgarian", "Yes", "Yes"},
                    TTranslCase{"AmpersandBelongsToKey", "Bulgarian", "&Ok", "&Ok"},
                    TTranslCase{"KeyWithoutAmpersandServesOnlyItself", "Bulgarian", "Start",
                                "\xC3\xF0\xE5\xF8\xED\xEE"},
                    TTranslCase{"EqualsSignInsideText", "Bulgarian", "InCheck",
                                "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0\xF2\xE0 \xED\xE5 \xE5 "
                                "\xF1\xE2\xFA\xF0\xF8\xE8\xEB\xE0. \xCD\xEE\xE2\xE0 "
                                "\xEF\xF0\xEE\xE2\xE5\xF0\xEA\xE0 = \xE7\xE0\xE3\xF3\xE1\xE0?"},
                    TTranslCase{"KeyMissingFromSection", "Bulgarian", "&Help", "&Help"},
                    TTranslCase{"KeyHoldingEquals", "Bulgarian", "OK=", "OK="},
                    TTranslCase{"EmptyKey", "Bulgarian", "", ""},
                    TTranslCase{"OtherSection", "English", "&Add", "&Add word"},
                    TTranslCase{"MissingSection", "Klingon", "&Start", "&Start"}),
    [](const testing::TestParamInfo<TTranslCase>& info) { return std::string(info.param.name); });

TEST(TranslSwitch, NewLanguageDropsTheTextsOfThePreviousOne) {
    AppDir = FixtureDir;
    LoadTranslation("Bulgarian");
    // ASSERT rather than EXPECT, because if the Bulgarian load found nothing, the fallbacks
    // checked below would pass without proving anything.
    ASSERT_EQ(Translate("OK"), Ok);
    LoadTranslation("English");
    EXPECT_EQ(Translate("OK"), "OK");
    EXPECT_EQ(Translate("&Start"), "&Start");
    EXPECT_EQ(Translate("WhichCase"), "In which case?");
}

TEST(TranslSwitch, MissingFileEmptiesTheTable) {
    AppDir = FixtureDir;
    LoadTranslation("Bulgarian");
    ASSERT_EQ(Translate("&Start"), Start);
    // A fresh temporary folder has no Translation.ini, so the second load must clear the table
    // instead of keeping the Bulgarian texts.
    TTempDir empty;
    AppDir = empty.Path;
    LoadTranslation("Bulgarian");
    EXPECT_EQ(Translate("&Start"), "&Start");
    EXPECT_EQ(Translate("OK"), "OK");
}

// A section written in other letter case serves the language in its own code
// page: [БЪЛГАРСКИ] for Български, and a Cyrillic key ЧАО for чао.
TEST(TranslSwitch, SectionAndKeyMatchInTheLanguageCodePage) {
    TTempDir dir;
    dir.Write("Translation.ini", "[\xC1\xDA\xCB\xC3\xC0\xD0\xD1\xCA\xC8]\r\n"
                                 "OK=\xC4\xEE\xE1\xF0\xE5\r\n"
                                 "\xD7\xC0\xCE=\xD7\xE0\xEE!\r\n");
    AppDir = dir.Path;
    // The letter-case match of the section name and the keys follows this code page, so it is set
    // before the load.
    SetSystemAnsiCodePage(1251);
    LoadTranslation("\xC1\xFA\xEB\xE3\xE0\xF0\xF1\xEA\xE8");
    EXPECT_EQ(Translate("OK"), Ok);
    EXPECT_EQ(Translate("\xF7\xE0\xEE"), "\xD7\xE0\xEE!");
    // EXPECT does not stop the test, so this line is reached even after a failure and later tests
    // run under 1252 again.
    SetSystemAnsiCodePage(1252);
}
