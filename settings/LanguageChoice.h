#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which language a command line or the user's locale asks for, among the
// sections of Languages.ini. A language names its locale with the key
// "Locale" (bg_BG, en_US); a section without it is found by name only.

struct TLanguageInfo {
    // The section name, in the code page of the section's CharSet.
    std::string Name;
    // The same in UTF-8, for the terminal.
    std::string Utf8Name;
    // The Locale key as written, or "".
    std::string Locale;
    // A name beginning with "$": a language the menu does not offer.
    bool Hidden = false;
};

// The sections of the file in file order. A missing file gives none.
std::vector<TLanguageInfo> ReadLanguages(const std::string& languagesFile);

// "en_US.UTF-8@euro", "en-us" -> "en_US": the codeset and modifier dropped,
// the language part in small letters and the territory in capitals; "" for
// the C and POSIX locales and for no locale at all.
std::string NormalLocaleTag(const std::string& locale);

// The language a locale tag names: the first the menu offers whose Locale
// is the same tag, else the first whose Locale has the same language part
// (en_AU -> en_US); "" when none. Letter case and the codeset are ignored.
std::string LanguageOfLocale(const std::vector<TLanguageInfo>& languages,
                             const std::string& locale);

// The language a user's argument names: a section name (letter case
// ignored, in the file's code page or in UTF-8), else a locale tag as above;
// "" when none.
std::string FindLanguage(const std::vector<TLanguageInfo>& languages, const std::string& arg);

// The locale of the user's messages: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty, as the C library picks it; "" when none is.
std::string MessagesLocale();

// The language to start with when no setting names one: the locale's, else
// "Bulgarian".
std::string DefaultLanguage(const std::vector<TLanguageInfo>& languages);

// The languages the menu offers, one a line, the locale tags in a second column.
std::string LanguageTable(const std::vector<TLanguageInfo>& languages,
                          const std::string& indent = "");
