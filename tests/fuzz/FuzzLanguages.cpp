/*
 * Writes one Languages.ini in the program folder whose sections all point DicFile at the single
 * fuzz dictionary, then picks a section by one input byte. The fixed sections are built once; a
 * "Fuzz" section built from the input is appended when the byte asks for it. A static flag
 * remembers whether the file on disk holds that section, so the fixed file is rewritten only after
 * a custom run.
 */
#include "tests/fuzz/FuzzLanguages.h"

#include "tests/fuzz/FuzzInput.h"

#include "settings/MyIniFile.h"

#include <array>

namespace {

struct TFixedLanguage {
    // Name is the section header; Keys holds the section's raw INI lines, each ending in CR LF.
    const char* Name;
    const char* Keys;
};

// Alphabets as the staged Languages.ini has them (code pages 1252 and 1251),
// plus orders and alphabets that the shipped file does not use.
const std::array<TFixedLanguage, 5> FixedLanguages = {{
    {"English", "CharSet=0\r\nLoFirst=0\r\nMixCases=1\r\n"
                "UpLetters='A\xC0\xC1\xC2\xC3\xC4\xC5\xC6"
                "BC\xC7"
                "D\xD0"
                "E\xC8\xC9\xCA\xCB"
                "FGHI\xCC\xCD\xCE\xCF"
                "JKLMN\xD1O\xD2\xD3\xD4\xD5\xD6\xD8\x8CPQRS\x8A\xDFT\xDEU\xD9\xDA\xDB\xDC"
                "VWXY\xDD\x9FZ\x8E\r\n"
                "LoLetters='a\xE0\xE1\xE2\xE3\xE4\xE5\xE6"
                "bc\xE7"
                "d\xF0"
                "e\xE8\xE9\xEA\xEB"
                "fghi\xEC\xED\xEE\xEF"
                "jklmn\xF1o\xF2\xF3\xF4\xF5\xF6\xF8\x9Cpqrs\x9A\xDFt\xFEu\xF9\xFA\xFB\xFC"
                "vwxy\xFD\xFFz\x9E\r\n"},
    {"Bulgarian", "CharSet=204\r\nLoFirst=0\r\nMixCases=1\r\n"
                  "UpLetters=\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                  "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDC\xDE\xDF\r\n"
                  "LoLetters=\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                  "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFC\xFE\xFF\r\n"},
    {"Plain", "LoFirst=0\r\nMixCases=0\r\n"
              "UpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters=abcdefghijklmnopqrstuvwxyz\r\n"},
    {"LoFirst", "LoFirst=1\r\nMixCases=0\r\n"
                "UpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters=abcdefghijklmnopqrstuvwxyz\r\n"},
    // Fewer capitals than small letters, a digit and a byte in both alphabets.
    {"Odd", "LoFirst=1\r\nMixCases=1\r\nUpLetters=AB1\xDF\r\nLoLetters=ab1\xDF"
            "cd\xFF\r\n"},
}};

std::string FixedSections() {
    std::string text;
    // Each section ends with a blank line, which keeps the next header on a line of its own.
    for (const TFixedLanguage& language : FixedLanguages)
        text += std::string("[") + language.Name + "]\r\nDicFile=" + FuzzDictionaryPath() + "\r\n" +
                language.Keys + "\r\n";
    return text;
}

// An INI value cannot hold a line break.
std::string OneLine(std::string s) {
    // Replacing CR and LF keeps an input alphabet from starting a new key or section.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

} // namespace

std::string FuzzDictionaryPath() {
    return FuzzFolder() + "/fuzz.dic";
}

std::string PickFuzzLanguage(TFuzzInput& in) {
    // Runs once, on the first call, before anything writes Languages.ini.
    static const std::string fixed = [] {
        InitMyIniFile(FuzzFolder() + "/lexora");
        return FixedSections();
    }();
    // It starts as true, so the very first call writes the file whichever language is picked.
    static bool custom = true; // whether Languages.ini now holds a section "Fuzz"
    const std::uint8_t choice = in.Byte();
    // Values below 0xC0 pick a fixed language by modulo 5. For example, choice 7 gives 7 % 5 = 2,
    // which is "Plain".
    if (choice < 0xC0) {
        if (custom) WriteFuzzFile(AppDir + "Languages.ini", fixed);
        custom = false;
        return FixedLanguages[choice % FixedLanguages.size()].Name;
    }
    // For 0xC0 .. 0xFF, bit 0 sets LoFirst and bit 1 sets MixCases; for example, 0xC3 sets both to
    // 1. Each alphabet is up to 64 bytes taken from the input.
    std::string keys = "LoFirst=" + std::to_string(choice & 1) +
                       "\r\nMixCases=" + std::to_string((choice >> 1) & 1) +
                       "\r\nUpLetters=" + OneLine(in.String(64)) +
                       "\r\nLoLetters=" + OneLine(in.String(64)) + "\r\n";
    // The fixed sections stay in front, so the file always holds all five and the custom one.
    WriteFuzzFile(AppDir + "Languages.ini",
                  fixed + "[Fuzz]\r\nDicFile=" + FuzzDictionaryPath() + "\r\n" + keys);
    custom = true;
    return "Fuzz";
}
