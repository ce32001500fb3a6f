#pragma once

#include "TestFiles.h"
#include "core/LangUnit.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A temporary program folder holding Languages.ini with one language "Test"
// (Latin alphabets), whose dictionary is words.dic there unless a test names
// another file. Each test writes the dictionary it needs.
class TLanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = FDir.Path() + "/";
        UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        LoLetters = "abcdefghijklmnopqrstuvwxyz";
        SetLanguage("");
    }
    void TearDown() override {
        AppDir = FSavedAppDir;
        TLanguage::SetCaseChooser(nullptr);
    }

    std::string DicPath() const { return FDir.File("words.dic"); }

    // Rewrites the section with these further lines and reads the language again.
    void SetLanguage(const std::string& extra, const std::string& dicFile) {
        WriteFile(FDir.File("Languages.ini"), "[Test]\r\nDicFile=" + dicFile + "\r\n" + extra);
        FLang = std::make_unique<TLanguage>("Test");
    }
    void SetLanguage(const std::string& extra) { SetLanguage(extra, DicPath()); }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
};
