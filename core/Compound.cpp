#include "core/Compound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Lookups one word may cost at most; beyond them it counts as no compound.
constexpr int LookupBudget = 4096;

long ValueOf(std::string_view words, std::string_view key) {
    for (std::size_t pos = 0; pos < words.size();) {
        std::size_t end = words.find(' ', pos);
        if (end == std::string_view::npos) end = words.size();
        const std::string_view word = words.substr(pos, end - pos);
        pos = end + 1;
        if (word.size() > key.size() && word.substr(0, key.size()) == key &&
            word[key.size()] == '=') {
            long value = 0;
            for (char c : word.substr(key.size() + 1)) {
                if (c < '0' || c > '9') return -1;
                value = value * 10 + (c - '0');
                if (value > 1000000) return -1;
            }
            return value;
        }
    }
    return -1;
}

} // namespace

std::string TCompoundRule::SettingsLine(const TCompoundSettings& s, std::size_t longest) {
    return std::string(1, SettingsMark) + "COMPOUNDMIN=" + std::to_string(s.Min) +
           " COMPOUNDWORDMAX=" + std::to_string(s.WordMax) +
           " CHECKCOMPOUNDDUP=" + (s.CheckDup ? "1" : "0") +
           " CHECKCOMPOUNDCASE=" + (s.CheckCase ? "1" : "0") +
           " CHECKCOMPOUNDTRIPLE=" + (s.CheckTriple ? "1" : "0") +
           " CHECKCOMPOUNDREP=" + (s.CheckRep ? "1" : "0") + " LONGEST=" + std::to_string(longest);
}

bool TCompoundRule::ParseSettings(std::string_view line, TCompoundSettings& s,
                                  std::size_t& longest) {
    if (line.empty() || line[0] != SettingsMark) return false;
    line.remove_prefix(1);
    const long min = ValueOf(line, "COMPOUNDMIN");
    const long wordMax = ValueOf(line, "COMPOUNDWORDMAX");
    const long dup = ValueOf(line, "CHECKCOMPOUNDDUP");
    const long checkCase = ValueOf(line, "CHECKCOMPOUNDCASE");
    const long triple = ValueOf(line, "CHECKCOMPOUNDTRIPLE");
    const long parts = ValueOf(line, "LONGEST");
    // Absent in a file that has no REP table.
    const long rep = ValueOf(line, "CHECKCOMPOUNDREP");
    if (min < 1 || wordMax < 0 || dup < 0 || checkCase < 0 || triple < 0 || parts < 0) return false;
    s.Compounds = true;
    s.Min = static_cast<int>(min);
    s.WordMax = static_cast<int>(wordMax);
    s.CheckDup = dup != 0;
    s.CheckCase = checkCase != 0;
    s.CheckTriple = triple != 0;
    s.CheckRep = rep > 0;
    longest = static_cast<std::size_t>(parts);
    return true;
}

std::string TCompoundRule::ReplacementLine(std::string_view from, std::string_view to) {
    return std::string(1, ReplacementMark) + std::string(from) + ReplacementSeparator +
           std::string(to);
}

std::string TCompoundRule::PatternLine(std::string_view end, std::string_view begin) {
    return std::string(1, PatternMark) + std::string(end) + ReplacementSeparator +
           std::string(begin);
}

TCompoundRule::TCompoundRule(const TLanguage& lang, const std::string& partsPath)
    : FLang(lang), FPartsLang(lang) {
    // The parts file as it stands: no journal and no personal words.
    FPartsLang.DicFile = partsPath;
    FPartsLang.DicSaveFile = partsPath;
    FPartsLang.PersonalFile.clear();
    FParts = std::make_unique<TLangWordList>(FPartsLang, false, false);
    const std::string mark(1, SettingsMark);
    const int k = FParts->Find(mark);
    // Without its settings the file is no parts file; it knows no compound.
    FActive = k < FParts->GetCount() && ParseSettings(FParts->EntryText(k), FSettings, FLongest) &&
              FParts->GetCount() > 1;
    if (!FActive) {
        FParts.reset();
        return;
    }
    // A pair anchored at the word's ends ("^altsammen$") serves suggestions
    // only, as in hunspell, and one with a blank ("alt_sammen") never gives a
    // word of the list.
    for (int i = FParts->Find(std::string(1, ReplacementMark)); i < FParts->GetCount(); ++i) {
        const std::string_view line = FParts->EntryText(i);
        if (line.empty() || line[0] != ReplacementMark) break;
        const std::size_t separator = line.find(ReplacementSeparator);
        if (separator == std::string_view::npos) continue;
        const std::string_view from = line.substr(1, separator - 1);
        const std::string_view to = line.substr(separator + 1);
        if (from.empty() || from.front() == '^' || from.back() == '$' ||
            to.find('_') != std::string_view::npos || to.size() > MaxWord)
            continue;
        FReplacements.push_back({std::string(from), std::string(to)});
    }
    for (int i = FParts->Find(std::string(1, PatternMark)); i < FParts->GetCount(); ++i) {
        const std::string_view line = FParts->EntryText(i);
        if (line.empty() || line[0] != PatternMark) break;
        const std::size_t separator = line.find(ReplacementSeparator);
        if (separator == std::string_view::npos || separator == 1 || separator + 1 == line.size())
            continue;
        FPatterns.emplace_back(line.substr(1, separator - 1), line.substr(separator + 1));
    }
}

TCompoundRule::~TCompoundRule() = default;

// One form of a word and the state of its split.
class TCompoundRule::TSearch {
public:
    // words: the list that CHECKCOMPOUNDREP asks, or none.
    TSearch(const TCompoundRule& rule, const unsigned char* w, std::size_t n,
            const TLangWordList* words)
        : FRule(rule), FSet(rule.FSettings), W(w), N(n),
          FMin(static_cast<std::size_t>(rule.FSettings.Min)), FWords(words) {}

    // Whether the form splits; then FBound[0..FParts] are where its parts
    // begin, and N.
    bool Splits() {
        FBound[0] = 0;
        for (std::size_t len = FMin; len + FMin <= N && len <= FRule.FLongest; ++len) {
            if (!Has(0, len, PartBegin)) continue;
            bool cut = false;
            if (Rest(len, 1, 0, len, cut)) return true;
        }
        return false;
    }

    // Whether the whole form is one REP replacement away from a word.
    bool WholeIsTypo() { return TypoOfAWord(0, N); }

    bool Forbidden() { return Has(0, N, PartForbidden); }

private:
    // Whether W[pos..N) splits into middle parts and an end part, after
    // parts parts of which the last is W[prevStart..prevStart+prevLen).
    // cut tells that a limit (parts, a repeated part, the budget) rather
    // than the parts alone decided a failure, which then is not remembered.
    bool Rest(std::size_t pos, int parts, std::size_t prevStart, std::size_t prevLen, bool& cut) {
        if (Failed(pos) || !Boundary(pos)) return false;
        FBound[parts] = pos;
        bool localCut = false;
        const std::size_t left = N - pos;
        const int wordMax = FSet.WordMax;
        if (wordMax > 0 && parts + 1 > wordMax) {
            localCut = true;
        } else if (left <= FRule.FLongest) {
            if (Repeats(pos, left, prevStart, prevLen)) {
                localCut = true;
            } else if (Has(pos, left, PartEnd)) {
                FParts = parts + 1;
                FBound[FParts] = N;
                // Another split may have no run that is a typo.
                if (!FWords || !RunIsTypo()) return true;
                localCut = true;
            }
        }
        if (wordMax > 0 && parts + 2 > wordMax) {
            localCut = true;
        } else {
            for (std::size_t len = FMin; pos + len + FMin <= N && len <= FRule.FLongest; ++len) {
                if (FLookups > LookupBudget) {
                    localCut = true;
                    break;
                }
                if (!Has(pos, len, PartMiddle)) continue;
                bool subCut = false;
                if (Rest(pos + len, parts + 1, pos, len, subCut)) return true;
                localCut = localCut || subCut;
            }
        }
        if (localCut)
            cut = true;
        else
            FFailed[pos / 64] |= std::uint64_t{1} << (pos % 64);
        return false;
    }

    bool Failed(std::size_t pos) const { return (FFailed[pos / 64] >> (pos % 64)) & 1; }

    // Only the last part may not repeat the one before it, as hunspell checks.
    bool Repeats(std::size_t pos, std::size_t len, std::size_t prevStart,
                 std::size_t prevLen) const {
        return FSet.CheckDup && len == prevLen && std::memcmp(W + pos, W + prevStart, len) == 0;
    }

    // Whether parts may meet between W[pos - 1] and W[pos].
    bool Boundary(std::size_t pos) const {
        const TLanguage& lang = FRule.FLang;
        const unsigned char a = W[pos - 1], b = W[pos];
        if (FSet.CheckCase && (lang.UpLetterSet[a] || lang.UpLetterSet[b])) return false;
        for (const auto& [end, begin] : FRule.FPatterns)
            if (end.size() <= pos && begin.size() <= N - pos &&
                std::memcmp(W + pos - end.size(), end.data(), end.size()) == 0 &&
                std::memcmp(W + pos, begin.data(), begin.size()) == 0)
                return false;
        if (FSet.CheckTriple) {
            const unsigned char la = lang.LoMap[a], lb = lang.LoMap[b];
            if (la == lb && ((pos >= 2 && lang.LoMap[W[pos - 2]] == la) ||
                             (pos + 1 < N && lang.LoMap[W[pos + 1]] == lb)))
                return false;
        }
        return true;
    }

    // Whether a run of two or more parts of the split, short of the whole
    // form (which WholeIsTypo asks once), is a REP typo of a word.
    bool RunIsTypo() {
        for (int a = 0; a + 2 <= FParts; ++a)
            for (int b = a + 2; b <= FParts; ++b)
                if ((a > 0 || b < FParts) && TypoOfAWord(FBound[a], FBound[b])) return true;
        return false;
    }

    bool TypoOfAWord(std::size_t start, std::size_t end) {
        const unsigned char* s = W + start;
        const std::size_t n = end - start;
        for (const TReplacement& r : FRule.FReplacements) {
            const std::size_t m = r.From.size();
            for (std::size_t i = 0; i + m <= n; ++i) {
                if (std::memcmp(s + i, r.From.data(), m) != 0) continue;
                unsigned char* out = FTypo;
                std::memcpy(out, s, i);
                std::memcpy(out + i, r.To.data(), r.To.size());
                std::memcpy(out + i + r.To.size(), s + i + m, n - i - m);
                const std::size_t size = n - m + r.To.size();
                ++FLookups;
                if (FWords->HasExact(std::string_view(reinterpret_cast<const char*>(out), size)))
                    return true;
            }
        }
        return false;
    }

    bool Has(std::size_t pos, std::size_t len, char mark) {
        ++FLookups;
        std::memcpy(FPart, W + pos, len);
        FPart[len] = static_cast<unsigned char>(mark);
        return FRule.FParts->HasExact(
            std::string_view(reinterpret_cast<const char*>(FPart), len + 1));
    }

    const TCompoundRule& FRule;
    const TCompoundSettings& FSet;
    const unsigned char* W;
    const std::size_t N;
    const std::size_t FMin;
    const TLangWordList* FWords;
    int FLookups = 0;
    std::uint64_t FFailed[(MaxWord + 63) / 64 + 1] = {};
    unsigned char FPart[MaxWord + 1];
    // Parts have one letter at least.
    std::size_t FBound[MaxWord + 1];
    int FParts = 0;
    unsigned char FTypo[2 * MaxWord];
};

bool TCompoundRule::Known(std::string_view word, const TLangWordList* words) const {
    const std::size_t n = word.size();
    const auto min = static_cast<std::size_t>(FSettings.Min);
    if (!FActive || n > MaxWord || n < 2 * min) return false;
    const auto* w = reinterpret_cast<const unsigned char*>(word.data());
    // As written; a capitalised word also in lower case, a word in capitals
    // also capitalised. A lower-case word is never taken as a capitalised
    // one, since "gangbart" would then pass as "Gang" + "bart", nor a word in
    // mixed case as another: hunspell does the same.
    bool upperFirst = FLang.UpLetterSet[w[0]], upperRest = false, lowerRest = false;
    for (std::size_t i = 1; i < n; ++i) {
        upperRest = upperRest || FLang.UpLetterSet[w[i]];
        lowerRest = lowerRest || FLang.LoLetterSet[w[i]];
    }
    unsigned char lower[MaxWord], capital[MaxWord];
    const unsigned char* forms[3] = {w, nullptr, nullptr};
    int count = 1;
    if (upperFirst && !(upperRest && lowerRest)) {
        for (std::size_t i = 0; i < n; ++i)
            lower[i] = FLang.LoMap[w[i]];
        forms[count++] = lower;
        if (upperRest) {
            std::memcpy(capital, lower, n);
            capital[0] = FLang.UpMap[lower[0]];
            forms[count++] = capital;
        }
    }
    const TLangWordList* rep = FSettings.CheckRep && !FReplacements.empty() ? words : nullptr;
    for (int k = 0; k < count; ++k)
        if (TSearch(*this, forms[k], n, nullptr).Forbidden()) return false;
    for (int k = 0; k < count; ++k) {
        TSearch search(*this, forms[k], n, rep);
        if ((!rep || !search.WholeIsTypo()) && search.Splits()) return true;
    }
    return false;
}
