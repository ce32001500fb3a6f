/*
 * Does three lookups by binary search over the included tables, which must be sorted by their
 * keys. It finds a code point's kind by range, a letter's base, and the letter composed of a base
 * and a mark. Entries not found give None or 0.
 */
#include "platform/CharFold.h"

#include <algorithm>
#include <iterator>

namespace {

struct TKindRange {
    char32_t First;
    char32_t Last;
    TCharKind Kind;
};

struct TBaseOf {
    char16_t Letter;
    char16_t Base;
};

struct TComposition {
    char16_t Base;
    char16_t Mark;
    char16_t Letter;
};

#include "CharFoldTables.inc"

} // namespace

TCharKind KindOf(char32_t c) {
    // The first range that starts after c leaves only the range before it able to hold c.
    const auto* it = std::upper_bound(std::begin(KindRanges), std::end(KindRanges), c,
                                      [](char32_t x, const TKindRange& r) { return x < r.First; });
    if (it == std::begin(KindRanges)) return TCharKind::None;
    --it;
    return c <= it->Last ? it->Kind : TCharKind::None;
}

char32_t BaseLetter(char32_t c) {
    if (c > 0xFFFF) return 0;
    const auto* it = std::lower_bound(std::begin(BaseLetters), std::end(BaseLetters), c,
                                      [](const TBaseOf& e, char32_t x) { return e.Letter < x; });
    return it != std::end(BaseLetters) && it->Letter == c ? it->Base : 0;
}

char32_t Composed(char32_t base, char32_t mark) {
    if (base > 0xFFFF || mark > 0xFFFF) return 0;
    // The base goes in the high 16 bits, so keys sort by base, then mark; 0x41 with 0x301 gives
    // 0x00410301.
    const auto key = [](char32_t b, char32_t m) { return b << 16 | m; };
    const auto* it = std::lower_bound(
        std::begin(Compositions), std::end(Compositions), key(base, mark),
        [&](const TComposition& e, char32_t k) { return key(e.Base, e.Mark) < k; });
    return it != std::end(Compositions) && it->Base == base && it->Mark == mark ? it->Letter : 0;
}
