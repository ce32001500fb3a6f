/*
 * Reads the sections of a languages file into TLanguageInfo records and matches command-line
 * arguments and locale strings against them. Both the user's locale and each section's Locale key
 * go through NormalLocaleTag before any comparison. Matching tries the exact tag first, then only
 * the language part. Hidden sections never match a locale and are left out of the table, but
 * FindLanguage's name match still finds them.
 */
#include "settings/LanguageChoice.h"

#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Only ASCII letters change, so bytes of UTF-8 or of an 8-bit code page pass through whatever the
// C locale is.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAscii(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The text before the first '_', or the whole tag when there is none: "en_US" and "en" both give
// "en".
std::string LanguagePart(const std::string& tag) {
    return tag.substr(0, tag.find('_'));
}

} // namespace

std::vector<TLanguageInfo> ReadLanguages(const std::string& languagesFile) {
    const TMyIniFile file(languagesFile);
    std::vector<std::string> sections;
    file.ReadSections(sections);
    std::vector<TLanguageInfo> languages;
    for (const std::string& name : sections) {
        const auto charSet = static_cast<std::uint8_t>(file.ReadInteger(name, "CharSet", 1));
        languages.push_back({name, TCodePage::ForCharSet(charSet).ToUtf8(name),
                             file.ReadString(name, "Locale", ""), name.starts_with('$')});
    }
    return languages;
}

std::string NormalLocaleTag(const std::string& locale) {
    // "en-us.UTF-8" is cut to "en-us", becomes "en_us", and with split 2 ends as "en_US". Without
    // '_', split is npos, so the whole tag is lowered: "POSIX" becomes "posix".
    std::string tag = locale.substr(0, locale.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '-', '_');
    const std::size_t split = tag.find('_');
    for (std::size_t i = 0; i < tag.size(); ++i)
        tag[i] = i < split ? AsciiLower(tag[i]) : AsciiUpper(tag[i]);
    if (tag == "c" || tag == "posix") return "";
    return tag;
}

std::string LanguageOfLocale(const std::vector<TLanguageInfo>& languages,
                             const std::string& locale) {
    const std::string tag = NormalLocaleTag(locale);
    if (tag.empty()) return "";
    for (const TLanguageInfo& l : languages)
        if (!l.Hidden && !l.Locale.empty() && NormalLocaleTag(l.Locale) == tag) return l.Name;
    const std::string part = LanguagePart(tag);
    for (const TLanguageInfo& l : languages)
        if (!l.Hidden && !l.Locale.empty() && LanguagePart(NormalLocaleTag(l.Locale)) == part)
            return l.Name;
    return "";
}

std::string FindLanguage(const std::vector<TLanguageInfo>& languages, const std::string& arg) {
    if (arg.empty()) return "";
    for (const TLanguageInfo& l : languages)
        if (SameIniName(l.Name, arg) || SameAscii(l.Utf8Name, arg)) return l.Name;
    return LanguageOfLocale(languages, arg);
}

std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

std::string DefaultLanguage(const std::vector<TLanguageInfo>& languages) {
    const std::string language = LanguageOfLocale(languages, MessagesLocale());
    // The locale names no offered language, or no locale is set.
    return language.empty() ? "Bulgarian" : language;
}

std::string LanguageTable(const std::vector<TLanguageInfo>& languages, const std::string& indent) {
    // Widths in characters, not bytes: names may be UTF-8.
    auto width = [](const std::string& s) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte letter
        // counts as one.
        return std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
    };
    std::ptrdiff_t widest = 0;
    for (const TLanguageInfo& l : languages)
        if (!l.Hidden) widest = std::max(widest, width(l.Utf8Name));
    std::string table;
    for (const TLanguageInfo& l : languages) {
        if (l.Hidden) continue;
        table += indent + l.Utf8Name;
        // Pads to two spaces past the widest name: with widest 9, a seven-character name gets 4
        // spaces.
        if (!l.Locale.empty()) table += std::string(widest - width(l.Utf8Name) + 2, ' ') + l.Locale;
        table += '\n';
    }
    return table;
}
