#include "settings/Transl.h"

#include "settings/MyIniFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

namespace {

const std::string FixtureDir = LEXORA_DIALOGS_TEST_DATA "/";

// Bytes as the cp1251 fixture holds them.
const std::string Start = "&\xD1\xF2\xE0\xF0\xF2";                // &Старт
const std::string Continue = "&\xCF\xF0\xEE\xE4\xFA\xEB\xE6\xE8"; // &Продължи
const std::string Ok = "\xC4\xEE\xE1\xF0\xE5";                    // Добре

} // namespace

// Runs first: nothing is loaded yet.
TEST(TranslTable, EveryKeyIsItsOwnTextBeforeAnyLoad) {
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

TEST_P(TranslLookup, GivesTheSectionTextOrTheKey) {
    LoadTranslation(GetParam().language);
    EXPECT_EQ(Translate(GetParam().key), GetParam().expected);
}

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
    TTempDir empty;
    AppDir = empty.Path;
    LoadTranslation("Bulgarian");
    EXPECT_EQ(Translate("&Start"), "&Start");
    EXPECT_EQ(Translate("OK"), "OK");
}
