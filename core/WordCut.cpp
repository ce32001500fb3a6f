/*
 * Cuts a text in a language's code page into words and decides whether each is known. The
 * constructor fills per-byte tables once: blanks, opening and closing marks, a fold to the lookup
 * byte, and a class with flags for folded bytes and for bytes that are no letter of the language.
 * It also sorts the language's elisions by the side their apostrophe is on. NextWord skips blanks,
 * addresses and bytes outside words, gathers a run of in-word bytes and hands it to Cut. Cut trims
 * the run, tries keeping up to two trimmed marks at each end, and falls back to splitting off
 * elisions. Each lookup goes through Holds, which tries the raw bytes, the folded form, then
 * capital spellings and digraph variants, reusing the buffers FCandidate and FVariant.
 */
#include "core/WordCut.h"

#include "core/LangUnit.h"
#include "platform/CharFold.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Marks that may open a token; stripped from the front of an address. Each one also counts as
// closing punctuation below.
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

// Stripped from the end of an address, so "x.org)." loses both ")" and ".".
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
    // Counting stops at two; a run of slashes is one separator, so "a//b" passes and "/a/" does
    // not.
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

TWordCutter::TWordCutter(const TLanguage* lang, TKnown known)
    : FLang(lang), FKnown(std::move(known)) {
    const TCodePage& codePage = TCodePage::ForCharSet(lang ? lang->CharSet : 1);
    const auto isLetter = [lang](unsigned char b) { return lang && lang->IsLetter(b); };
    // The right single quotation mark is looked up as the apostrophe where
    // that is a letter.
    const char quote = codePage.Encode(0x2019);
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<unsigned char>(i);
        const char32_t c = codePage.Decode(b);
        // Control bytes, space, DEL and no-break space separate tokens, but bytes
        // WordView::IsMarker accepts do not, so they stay inside words.
        FBlank[b] = ((b <= ' ' && !WordView::IsMarker(b)) || b == 0x7F || c == 0x00A0);
        FOpening[b] = IsQuoteOrBracket(c);
        FClosing[b] = IsClosingPunctuation(c);
        FFold[b] = b;
        if (!lang) continue;
        if (const char* letters = WordView::LigatureLetters(b)) {
            bool all = true;
            for (const char* l = letters; *l; ++l)
                all = all && isLetter(static_cast<unsigned char>(*l));
            // A ligature is a letter only when every letter it spells out is one of the language;
            // Folded sends lookups through Fold, which writes them out, and Stranger skips the raw
            // lookup.
            FClass[b] = (all ? Letter : Foreign) | Folded | Stranger;
            continue;
        }
        if (b == WordView::MarkByte) {
            FClass[b] = Mark | Folded | Stranger;
            continue;
        }
        if (b == WordView::ForeignLetterByte) {
            // Which letter it was is lost: looked up as a character no
            // dictionary holds, and shown as the editor's '?' is.
            FClass[b] = Foreign | Folded | Stranger;
            FFold[b] = '?';
            continue;
        }
        if (quote != '?' && b == static_cast<unsigned char>(quote) && isLetter('\''))
            FFold[b] = '\'';
        const unsigned char f = FFold[b];
        const TCharKind kind = KindOf(codePage.Decode(f));
        std::uint8_t cls = 0;
        if (isLetter(f)) {
            // A language letter with no case whose Unicode kind is neither letter nor number
            // becomes Edge; an unknown run holding an Edge byte may then be split at elisions in
            // Cut.
            const bool caseless = lang->LoMap[f] == f && lang->UpMap[f] == f;
            cls =
                caseless && kind != TCharKind::Letter && kind != TCharKind::Number ? Edge : Letter;
        } else if (kind == TCharKind::Letter) {
            cls = Foreign;
        } else if (kind == TCharKind::Number) {
            cls = Digit;
        } else if (kind == TCharKind::Mark) {
            cls = Mark | Folded;
        }
        // Folded marks a byte whose lookup byte differs; Stranger marks a class-bearing byte that
        // is not itself a language letter, so its raw form is not looked up first.
        if (f != b) cls |= Folded;
        if (cls != 0 && !isLetter(b)) cls |= Stranger;
        FClass[b] = cls;
        // Only bytes whose class is exactly Letter or Edge, with no flag, take NextWord's fast
        // path.
        FPlain[b] = cls == Letter || cls == Edge;
    }
    if (!lang) return;
    for (const std::string& e : lang->Elisions) {
        std::string form = LookupForm(e);
        // Filed by apostrophe side: a form ending in one, such as "l'", stands before a word, one
        // starting with it after; forms with both, neither, or one byte are dropped.
        const bool before = form.size() > 1 && form.back() == '\'';
        const bool after = form.size() > 1 && form.front() == '\'';
        if (before != after) (before ? FElidedBefore : FElidedAfter).push_back(std::move(form));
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
    // Backs up to the start of the token pos lies in; when pos already starts a token, NextWord
    // makes the address test itself.
    while (start > 0 && !FBlank[static_cast<unsigned char>(text[start - 1])])
        --start;
    if (start == pos) return pos;
    bool address = false;
    const std::size_t end = TokenEnd(text, start, address);
    return address ? end : pos;
}

void TWordCutter::Fold(std::string_view text, std::size_t start, std::size_t end,
                       std::string& out) const {
    out.clear();
    for (std::size_t p = start; p < end; ++p) {
        const auto b = static_cast<unsigned char>(text[p]);
        // Mark bytes are dropped and ligatures written out, so the form's length can differ from
        // the text's.
        if (FClass[b] & Mark) continue;
        if (const char* letters = WordView::LigatureLetters(b))
            out += letters;
        else
            out += static_cast<char>(FFold[b]);
    }
}

bool TWordCutter::IsWord(std::string_view s) const {
    unsigned flags = 0;
    for (unsigned char b : s)
        flags |= FClass[b] | (FClass[b] & InWord ? 0 : 0x80);
    return (flags & Letter) && !(flags & (Digit | 0x80));
}

std::string TWordCutter::LookupForm(std::string_view word) const {
    std::string form;
    Fold(word, 0, word.size(), form);
    return form;
}

bool TWordCutter::Holds(std::string_view text, std::size_t start, std::size_t end,
                        unsigned flags) const {
    if (!FKnown) return false;
    if (flags & Folded) return HoldsFolded(text, start, end, flags);
    SetCandidate(text.data() + start, end - start);
    return FKnown(FCandidate) || HoldsOtherForm();
}

bool TWordCutter::HoldsFolded(std::string_view text, std::size_t start, std::size_t end,
                              unsigned flags) const {
    // As it stands too, where all its bytes are letters: a list may hold a
    // word with the right single quotation mark only.
    if (!(flags & Stranger)) {
        SetCandidate(text.data() + start, end - start);
        if (FKnown(FCandidate)) return true;
    }
    Fold(text, start, end, FCandidate);
    return FKnown(FCandidate) || HoldsOtherForm();
}

bool TWordCutter::HoldsOtherForm() const {
    if (!FLang || FCandidate.size() < 2) return false;
    const TLanguage& lang = *FLang;
    if (!lang.CapitalSpellings.empty()) {
        bool capital = false, small = false;
        for (unsigned char b : FCandidate) {
            // capital: some byte has a lower-case mapping; small: some byte has an upper-case one.
            // Only all-capital candidates try the spellings.
            capital = capital || lang.LoMap[b] != b;
            small = small || lang.UpMap[b] != b;
        }
        if (capital && !small && HoldsSpelling(FCandidate)) return true;
    }
    const auto first = static_cast<unsigned char>(FCandidate[0]);
    const auto second = static_cast<unsigned char>(FCandidate[1]);
    for (const std::string& digraph : lang.CapitalDigraphs) {
        // IJSLAND and ijsland, not Ijsland.
        if (lang.UpMap[first] != static_cast<unsigned char>(digraph[0]) ||
            lang.UpMap[second] != static_cast<unsigned char>(digraph[1]) ||
            (lang.LoMap[first] == first) != (lang.LoMap[second] == second))
            continue;
        // The variant is the digraph as listed followed by the rest in lower case, looked up only
        // when it differs from the candidate.
        FVariant = digraph;
        for (std::size_t i = 2; i < FCandidate.size(); ++i)
            FVariant += static_cast<char>(lang.LoMap[static_cast<unsigned char>(FCandidate[i])]);
        if (FVariant != FCandidate && FKnown(FVariant)) return true;
    }
    return false;
}

bool TWordCutter::HoldsSpelling(const std::string& word) const {
    // Where a written form stands, left to right; each may be meant or not.
    struct TAt {
        std::size_t Pos;
        const std::pair<std::string, std::string>* Spelling;
    };
    constexpr std::size_t MostPlaces = 4;
    std::array<TAt, MostPlaces> at{};
    std::size_t places = 0;
    // Places are found left to right without overlap, four at most; where several spellings match
    // at one place the last in the list is kept.
    for (std::size_t pos = 0; pos < word.size() && places < MostPlaces;) {
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto& spelling : FLang->CapitalSpellings)
            if (word.compare(pos, spelling.first.size(), spelling.first) == 0) found = &spelling;
        if (!found) {
            ++pos;
            continue;
        }
        at[places++] = {pos, found};
        pos += found->first.size();
    }
    // Each non-empty subset of the places is tried, replacing first by second there: two places
    // give masks 1, 2 and 3, four give 15 lookups.
    for (unsigned mask = 1; mask < (1u << places); ++mask) {
        FVariant.clear();
        std::size_t from = 0;
        for (std::size_t k = 0; k < places; ++k) {
            if (!(mask & (1u << k))) continue;
            FVariant.append(word, from, at[k].Pos - from);
            FVariant += at[k].Spelling->second;
            from = at[k].Pos + at[k].Spelling->first.size();
        }
        FVariant.append(word, from);
        if (FKnown(FVariant)) return true;
    }
    return false;
}

bool TWordCutter::Listed(const std::vector<std::string>& list, std::string_view text,
                         std::size_t start, std::size_t end) const {
    for (const std::string& form : list) {
        // Compared after FFold and the lower-case map, byte for byte, so lengths are in text bytes
        // and ligatures are not written out.
        if (form.size() != end - start) continue;
        std::size_t i = 0;
        while (i < form.size() &&
               FLang->LoMap[FFold[static_cast<unsigned char>(text[start + i])]] ==
                   static_cast<unsigned char>(form[i]))
            ++i;
        if (i == form.size()) return true;
    }
    return false;
}

bool TWordCutter::HasLetter(std::string_view text, std::size_t start, std::size_t end) const {
    for (std::size_t p = start; p < end; ++p)
        if (FClass[static_cast<unsigned char>(text[p])] & Letter) return true;
    return false;
}

bool TWordCutter::CutElision(std::string_view text, std::size_t start, std::size_t end,
                             unsigned flags, TWordSpan& word) const {
    // first and last are the first and last bytes folding to an apostrophe; end stands for none.
    std::size_t first = end, last = end;
    for (std::size_t p = start; p < end; ++p) {
        if (FFold[static_cast<unsigned char>(text[p])] != '\'') continue;
        if (first == end) first = p;
        last = p;
    }
    if (first == end) return false;
    // The word after an elided one, the word before one, or both.
    std::size_t from = start, to = end;
    // before: the run up to and including the first apostrophe is listed, as "l'" is; after: the
    // run from the last apostrophe on is listed. What lies between is the core.
    const bool before = Listed(FElidedBefore, text, start, first + 1);
    const bool after = Listed(FElidedAfter, text, last, end);
    if (before) from = first + 1;
    if (after) to = last;
    if (!before && !after) return false;
    const std::size_t fromBefore = from, toAfter = to;
    Trim(text, from, to);
    const bool core = HasLetter(text, from, to);
    if (core && Holds(text, from, to, flags)) {
        // A known core makes the whole run, elisions included, a known word.
        word = {start, end, true};
        return true;
    }
    // With both, each alone: "l'" may join a word that ends in a listed form.
    if (before && after) {
        std::size_t a = fromBefore, b = end;
        Trim(text, a, b);
        if (HasLetter(text, a, b) && Holds(text, a, b, flags)) {
            word = {start, end, true};
            return true;
        }
        a = start, b = toAfter;
        Trim(text, a, b);
        if (HasLetter(text, a, b) && Holds(text, a, b, flags)) {
            word = {start, end, true};
            return true;
        }
    }
    if (!core) return false;
    // An unknown core is reported alone: in "l'arbre" with "l'" listed the span becomes "arbre".
    word = {from, to, false};
    return true;
}

bool TWordCutter::CutRun(std::string_view text, std::size_t start, std::size_t end,
                         TWordSpan& word) const {
    unsigned flags = 0;
    for (std::size_t p = start; p < end; ++p)
        flags |= FClass[static_cast<unsigned char>(text[p])];
    if ((flags & Digit) || !(flags & Letter)) return false;
    return Cut(text, start, end, flags, word);
}

bool TWordCutter::Cut(std::string_view text, std::size_t start, std::size_t end, unsigned flags,
                      TWordSpan& word) const {
    std::size_t a = start, b = end;
    Trim(text, a, b);
    if (a == b) return false;
    word.Start = a;
    word.End = b;
    // Marks kept back, most first: two at each end are enough for any
    // listed form ("'n'") and keep a long row of quotes cheap.
    const std::size_t leading = std::min<std::size_t>(a - start, 2);
    const std::size_t trailing = std::min<std::size_t>(end - b, 2);
    for (std::size_t kept = leading + trailing; kept > 0; --kept) {
        for (std::size_t i = std::min(leading, kept); i + trailing >= kept; --i) {
            if (Holds(text, a - i, b + kept - i, flags)) {
                word = {a - i, b + kept - i, true};
                return true;
            }
            if (i == 0) break;
        }
    }
    // Cut still returns true for an unknown word; callers read Known.
    word.Known = Holds(text, a, b, flags);
    // CutElision overwrites word only where it returns true; otherwise the trimmed unknown span
    // stands.
    if (!word.Known && (flags & Edge) && (!FElidedBefore.empty() || !FElidedAfter.empty()))
        CutElision(text, a, b, flags, word);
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
        if (!(FClass[b] & InWord)) {
            ++pos;
            continue;
        }
        // Letters and edge marks as they stand first, one lookup a byte;
        // a run of them alone is a word unless only marks (Cut sees that).
        const std::size_t start = pos;
        while (pos < n && FPlain[static_cast<unsigned char>(text[pos])])
            ++pos;
        unsigned flags = Letter | Edge;
        std::uint8_t cls = 0;
        // When the plain run is followed by another in-word byte, the whole run is gathered with
        // its real classes; a pure plain run keeps Letter | Edge without a second pass.
        if (pos < n && ((cls = FClass[static_cast<unsigned char>(text[pos])]) & InWord)) {
            flags = 0;
            for (std::size_t p = start; p < pos; ++p)
                flags |= FClass[static_cast<unsigned char>(text[p])];
            while (pos < n && ((cls = FClass[static_cast<unsigned char>(text[pos])]) & InWord)) {
                flags |= cls;
                ++pos;
            }
            // Numbers and codes with digits, and words of other scripts, are
            // no words of the language.
            if ((flags & Digit) || !(flags & Letter)) continue;
        }
        // A run that Cut rejects (nothing left after trimming) is passed, and the search goes on
        // from its end.
        if (Cut(text, start, pos, flags, word)) return true;
    }
    return false;
}
