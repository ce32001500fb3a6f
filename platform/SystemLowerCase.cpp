/*
 * Builds a lower-case byte table for each code page: each byte is decoded to Unicode, lowered, and
 * encoded back. The system code page comes from the locale environment until SetSystemAnsiCodePage
 * sets one. SystemAnsiCodePage fills one atomic lazily on its first call. LowerCaseTable builds
 * each table once under a mutex. The tables are heap-allocated and never erased, so a returned
 * reference stays valid. CharLowerBuffA joins the two.
 */
#include "platform/SystemLowerCase.h"

#include "platform/CodePage.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Unicode lower case for the scripts the 8-bit code pages hold: Latin,
// Greek and Cyrillic. Other scripts of those code pages have no case.
char32_t UnicodeToLower(char32_t c) {
    // Shifts by 0x20: U'A' becomes U'a', and 0xC0 to 0xDE, skipping 0xD7, become 0xE0 to 0xFE.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return U'i';
        if (c == 0x178) return 0xFF;
        // In this block capitals and small letters alternate, and which parity is the capital
        // depends on the subrange: 0x100 (even) maps to 0x101, while 0x139 (odd) maps to 0x13A.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        if (oddUpper && c % 2 == 1) return c + 1;
        if (evenUpper && c % 2 == 0) return c + 1;
        return c;
    }
    if (c == 0x1A0 || c == 0x1AF) return c + 1;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0) return c + 1;
    return c;
}

// Cuts at the first '_', '.' or '@': "sr_RS@latin" gives "sr", and "C" stays "C" since npos takes
// the rest.
std::string LanguageOf(const std::string& locale) {
    auto end = locale.find_first_of("_.@");
    return locale.substr(0, end);
}

} // namespace

int AnsiCodePageOfLocale(const std::string& locale) {
    static const std::map<std::string, int> pages = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"bg", 1251}, {"ru", 1251}, {"uk", 1251},
        {"sr", 1251}, {"mk", 1251}, {"be", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251},
        {"mn", 1251}, {"ba", 1251}, {"tg", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
        {"uz", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"lt", 1257},
        {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874}};
    std::string language = LanguageOf(locale);
    // Serbian in Latin letters uses the Central European page, as on Windows.
    if (language == "sr" && locale.find("@latin") != std::string::npos) return 1250;
    // Any language not listed, "C" and "POSIX" included, falls back to 1252.
    auto it = pages.find(language);
    return it == pages.end() ? 1252 : it->second;
}

namespace {

int LocaleAnsiCodePage() {
    // Checked in POSIX precedence order; an unset or empty variable is skipped.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return AnsiCodePageOfLocale(value);
    }
    return 1252;
}

// 0 until the locale is read or a language sets it.
std::atomic<int> CurrentCodePage{0};

} // namespace

int SystemAnsiCodePage() {
    int page = CurrentCodePage.load();
    // Threads may read the locale at once; compare_exchange keeps only the first value stored, so
    // a page set by SetSystemAnsiCodePage meanwhile wins over the locale.
    if (page == 0) {
        int fromLocale = LocaleAnsiCodePage();
        CurrentCodePage.compare_exchange_strong(page, fromLocale);
        page = CurrentCodePage.load();
    }
    return page;
}

void SetSystemAnsiCodePage(int codePage) {
    // Stores the number of the page TCodePage::Get returns rather than the argument as given.
    CurrentCodePage.store(TCodePage::Get(codePage).Number());
}

const std::array<unsigned char, 256>& LowerCaseTable(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<std::array<unsigned char, 256>>> tables;
    const TCodePage& page = TCodePage::Get(codePage);
    std::lock_guard<std::mutex> guard(lock);
    // Keyed by the resolved page number, so requests that resolve to the same page share one
    // table.
    auto& table = tables[page.Number()];
    if (!table) {
        table = std::make_unique<std::array<unsigned char, 256>>();
        for (int b = 0; b < 256; ++b) {
            auto byte = static_cast<unsigned char>(b);
            (*table)[b] = byte;
            char32_t c = page.Decode(byte);
            char32_t lower = UnicodeToLower(c);
            // A byte that decodes to the replacement character, or has no lower case, keeps
            // mapping to itself.
            if (c == 0xFFFD || lower == c) continue;
            auto mapped = static_cast<unsigned char>(page.Encode(lower));
            // Accepted only when the encoded byte decodes back to exactly the lower-case
            // character, so a substitute byte from Encode is never used.
            if (page.Decode(mapped) == lower) (*table)[b] = mapped;
        }
    }
    return *table;
}

std::size_t CharLowerBuffA(char* text, std::size_t length) {
    // The page is read on every call, so a later SetSystemAnsiCodePage changes the calls after it.
    const std::array<unsigned char, 256>& table = LowerCaseTable(SystemAnsiCodePage());
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
    return length;
}
