#include "core/WordCut.h"

#include "core/LangUnit.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters and digits by Unicode, whatever the process's locale; without the
// C.UTF-8 locale only ASCII is known, and every other character counts as one.
bool IsAlphanumeric(char32_t c) {
    if (c < 0x80) return IsAsciiAlnum(c);
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (utf8 == locale_t(0)) return true;
    return iswalnum_l(static_cast<wint_t>(c), utf8) != 0;
}

bool IsQuoteOrBracket(char32_t c) {
    switch (c) {
    case '"':
    case '\'':
    case '(':
    case '[':
    case '{':
    case '<':
    case '*':
    case '_':
    case 0x00AB:
    case 0x00BB: // guillemets
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2039:
    case 0x203A:
        return true;
    default:
        return false;
    }
}

bool IsClosingPunctuation(char32_t c) {
    switch (c) {
    case ')':
    case ']':
    case '}':
    case '>':
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
        return true;
    default:
        return IsQuoteOrBracket(c);
    }
}

bool StartsWithWww(std::string_view s) {
    if (s.size() < 5) return false;
    for (int i = 0; i < 3; ++i)
        if (s[i] != 'w' && s[i] != 'W') return false;
    return s[3] == '.';
}

// scheme "://" and something: the scheme an ASCII letter, then letters,
// digits, "+", "-" or ".".
bool IsUrl(std::string_view s) {
    const std::size_t sep = s.find("://");
    if (sep == std::string_view::npos || sep == 0 || sep + 3 >= s.size()) return false;
    if (!IsAsciiAlnum(static_cast<unsigned char>(s[0])) || (s[0] >= '0' && s[0] <= '9'))
        return false; // a scheme begins with a letter
    for (std::size_t i = 1; i < sep; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!IsAsciiAlnum(b) && b != '+' && b != '-' && b != '.') return false;
    }
    return true;
}

// local "@" domain, the domain with a dot between two non-empty labels.
bool IsMailAddress(std::string_view s) {
    const std::size_t at = s.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = s.substr(at + 1);
    if (domain.find('@') != std::string_view::npos) return false;
    const std::size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

// Two or more non-empty parts between slashes.
bool IsPath(std::string_view s) {
    int parts = 0;
    std::size_t i = 0;
    while (i < s.size() && parts < 2) {
        while (i < s.size() && s[i] == '/')
            ++i;
        if (i == s.size()) break;
        ++parts;
        while (i < s.size() && s[i] != '/')
            ++i;
    }
    return parts >= 2;
}

} // namespace

TWordCutter::TWordCutter(const TLanguage* lang, TKnown known) : FKnown(std::move(known)) {
    const TCodePage& codePage = TCodePage::ForCharSet(lang ? lang->CharSet : 1);
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<unsigned char>(i);
        const char32_t c = codePage.Decode(b);
        const bool letter = lang && lang->IsLetter(b);
        FLetter[b] = letter;
        FEdgeMark[b] = letter && lang->LoMap[b] == b && lang->UpMap[b] == b && !IsAlphanumeric(c);
        FBlank[b] = b <= ' ' || b == 0x7F || c == 0x00A0;
        FOpening[b] = IsQuoteOrBracket(c);
        FClosing[b] = IsClosingPunctuation(c);
    }
}

bool TWordCutter::IsAddress(std::string_view token) const {
    std::size_t a = 0, b = token.size();
    while (a < b && FOpening[static_cast<unsigned char>(token[a])])
        ++a;
    while (b > a && FClosing[static_cast<unsigned char>(token[b - 1])])
        --b;
    const std::string_view core = token.substr(a, b - a);
    return StartsWithWww(core) || IsUrl(core) || IsMailAddress(core) || IsPath(core);
}

std::size_t TWordCutter::TokenEnd(std::string_view text, std::size_t pos, bool& address) const {
    std::size_t end = pos;
    bool marked = false; // a byte that every kind of address but www. holds
    while (end < text.size() && !FBlank[static_cast<unsigned char>(text[end])]) {
        marked = marked || text[end] == '/' || text[end] == '@';
        ++end;
    }
    if (!marked) {
        std::size_t a = pos;
        while (a < end && FOpening[static_cast<unsigned char>(text[a])])
            ++a;
        if (a == end || (text[a] != 'w' && text[a] != 'W')) {
            address = false;
            return end;
        }
    }
    address = IsAddress(text.substr(pos, end - pos));
    return end;
}

std::size_t TWordCutter::SkipAddress(std::string_view text, std::size_t pos) const {
    if (pos >= text.size()) return pos;
    std::size_t start = pos;
    while (start > 0 && !FBlank[static_cast<unsigned char>(text[start - 1])])
        --start;
    if (start == pos) return pos;
    bool address = false;
    const std::size_t end = TokenEnd(text, start, address);
    return address ? end : pos;
}

bool TWordCutter::Holds(std::string_view text, std::size_t start, std::size_t end) const {
    if (!FKnown) return false;
    FCandidate.assign(text.data() + start, end - start);
    return FKnown(FCandidate);
}

bool TWordCutter::CutRun(std::string_view text, std::size_t start, std::size_t end,
                         TWordSpan& word) const {
    std::size_t a = start, b = end;
    while (a < b && FEdgeMark[static_cast<unsigned char>(text[a])])
        ++a;
    if (a == b) return false;
    while (FEdgeMark[static_cast<unsigned char>(text[b - 1])])
        --b;
    word.Start = a;
    word.End = b;
    // Marks kept back, most first: two at each end are enough for any
    // listed form ("'n'") and keep a long row of quotes cheap.
    const std::size_t leading = std::min<std::size_t>(a - start, 2);
    const std::size_t trailing = std::min<std::size_t>(end - b, 2);
    for (std::size_t kept = leading + trailing; kept > 0; --kept) {
        for (std::size_t i = std::min(leading, kept); i + trailing >= kept; --i) {
            if (Holds(text, a - i, b + kept - i)) {
                word = {a - i, b + kept - i, true};
                return true;
            }
            if (i == 0) break;
        }
    }
    word.Known = Holds(text, a, b);
    return true;
}

bool TWordCutter::NextWord(std::string_view text, std::size_t& pos, TWordSpan& word) const {
    const std::size_t n = text.size();
    while (pos < n) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (FBlank[b]) {
            ++pos;
            continue;
        }
        if (pos == 0 || FBlank[static_cast<unsigned char>(text[pos - 1])]) {
            bool address = false;
            const std::size_t end = TokenEnd(text, pos, address);
            if (address) {
                pos = end;
                continue;
            }
        }
        if (!FLetter[b]) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < n && FLetter[static_cast<unsigned char>(text[pos])])
            ++pos;
        if (CutRun(text, start, pos, word)) return true;
    }
    return false;
}
