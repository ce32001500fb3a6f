#include "core/Suggest.h"

#include "core/DictionaryCache.h"
#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Costs in tenths of an edit. A letter left out is the commonest slip, so
// it costs less than one written wrong.
const int EditCost = 10;
const int LeftOutCost = 8;
const int DoubledCost = 4;
const int SwapCost = 6;
const int VowelCost = 7;
const int SoundCost = 6;
const int AccentCost = 3;
// Each edit between the sound codes of the word and a suggestion.
const int SoundCodeCost = 1;
// An error at the first letter is rarer than one further on, but not so
// rare that a word sharing the first letter and little else should beat it.
const int FirstLetterCost = 2;
// A split ranks after the words one edit away.
const int SplitCost = 12;
const std::size_t MinSplitWord = 4;
// One edit is searched first; two only when one gives too few words, and
// never for words this short, where two edits reach almost anything.
const int OneEdit = 10;
const int TwoEdits = 20;
const std::size_t ShortWord = 2;
// The second edit is looked for only after the first letters, which people
// seldom get wrong twice: this keeps the search of a large list short (two
// edits in reach from the second letter on would find a slip there followed
// by another, but make the walk two to three times as long).
const std::size_t SureDepth = 4;
// A long word that nothing two edits away matches gets a third pass, three
// edits wide and two in the first letters, as far-off spellings of long
// words ("maintainence") still have one obvious answer.
const int ThreeEdits = 30;
const int SureInThirdPass = 20;
const std::size_t ThirdPassWord = 7;
// Entries that sound like the word are scored up to four edits, with any
// first letters ("pheromone" for "feromone"). When the walk found fewer
// than a top five for a long word, so are those whose sound code has a
// sound more or less, as far as the third pass reaches. A code shared by more entries than
// MaxSoundAlikes says too little to score them all.
const int SoundAlikeBudget = 40;
const std::size_t NearSoundsBelow = 5;
const std::size_t MaxSoundAlikes = 200;
// Longer words get no suggestions: no dictionary entry is that long.
const std::size_t LongestWord = 100;
// A node of the trie with this many entries below it keeps a list of its
// children; smaller ones are read from the entries themselves.
const int ForkSize = 16;
// A cost beyond any budget: a cell of a row that the walk leaves out,
// too far from the diagonal; cells hold at most this.
const int Unreachable = 255;
// Words this short have their rows scored whole, sixteen cells at once.
const std::size_t NarrowWord = 15;
const std::uint32_t NoFork = 0xFFFFFFFFu;
// Entries of the pass over the list done by a suggestion (some 20 ms).
const int SuggestSlice = 1 << 16;

// The base letters of U+00C0..U+017F ('*' where there is none).
constexpr std::u32string_view LatinBases = U"AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTs"
                                           U"aaaaaaaceeeeiiiidnooooo*ouuuuyty"
                                           U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJj"
                                           U"KkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSs"
                                           U"SsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(LatinBases.size() == 0x180 - 0xC0);

// Letters of one sound whose base differs only by a mark.
const std::u32string_view CyrillicVariants = U"ґгїійиёеўу";
const std::u32string_view Vowels = U"aeiouyаеиоуъыэюяёєіїѝ";
// Pairs of letters that sound alike: voiced and voiceless consonants, and
// the usual spelling traps.
const std::u32string_view SoundPairs = U"ckcsszfvgjiykqóuбпвфгкдтжшзсъа";

char32_t BaseLetter(char32_t c) {
    if (c >= 0xC0 && c <= 0x17F && LatinBases[c - 0xC0] != U'*') c = LatinBases[c - 0xC0];
    for (std::size_t i = 0; i < CyrillicVariants.size(); i += 2) {
        if (CyrillicVariants[i] == c) return CyrillicVariants[i + 1];
    }
    return c;
}

bool IsVowel(char32_t base) {
    return Vowels.find(base) != std::u32string_view::npos;
}

bool SoundAlike(char32_t a, char32_t b) {
    for (std::size_t i = 0; i < SoundPairs.size(); i += 2) {
        if ((SoundPairs[i] == a && SoundPairs[i + 1] == b) ||
            (SoundPairs[i] == b && SoundPairs[i + 1] == a))
            return true;
    }
    return false;
}

// The sound class of a base letter: letters that sound alike share one,
// vowels and silent letters have none.
char SoundClass(char32_t c) {
    static const std::u32string_view Classes[] = {U"pbpбп",   U"ffvфв", U"kkcqgкгх", U"ttdтд",
                                                  U"sszxзсц", U"xжшчщ", U"llл",      U"rrр",
                                                  U"mmм",     U"nnн",   U"jj",       U"ww"};
    for (const std::u32string_view group : Classes) {
        if (group.find(c, 1) != std::u32string_view::npos) return static_cast<char>(group[0]);
    }
    return 0;
}

// Up to this many items a helper below keeps on the stack.
const std::size_t OnStack = 128;

// Edits between two short strings, one each.
int Distance(const std::string& a, const std::string& b) {
    std::array<int, OnStack> cells;
    std::vector<int> more(b.size() < OnStack ? 0 : b.size() + 1);
    int* row = b.size() < OnStack ? cells.data() : more.data();
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

const unsigned char* Bytes(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

// Letter pairs the two words share, with the word's ends as letters.
int CommonPairs(const std::string& a, const std::string& b) {
    std::array<std::uint16_t, 2 * OnStack> cells;
    std::vector<std::uint16_t> more(
        a.size() + b.size() + 2 <= cells.size() ? 0 : a.size() + b.size() + 2);
    std::uint16_t* const pa = more.empty() ? cells.data() : more.data();
    std::uint16_t* const pb = pa + a.size() + 1;
    auto pairs = [](const std::string& s, std::uint16_t* v) {
        unsigned prev = 0;
        std::size_t k = 0;
        for (unsigned char c : s) {
            v[k++] = static_cast<std::uint16_t>(prev << 8 | c);
            prev = c;
        }
        v[k++] = static_cast<std::uint16_t>(prev << 8);
        std::sort(v, v + k);
    };
    pairs(a, pa);
    pairs(b, pb);
    int common = 0;
    for (std::size_t i = 0, j = 0; i <= a.size() && j <= b.size();) {
        if (pa[i] == pb[j]) {
            ++common;
            ++i;
            ++j;
        } else if (pa[i] < pb[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return common;
}

} // namespace

// The state of one search: the folded word, one row of costs per prefix
// length, and the candidates found so far.
struct TSuggester::TWalk {
    std::string Word;
    // Row d holds the costs of the walked prefix of length d against each
    // prefix of Word, at most Unreachable; only its cells Lo[d]..Hi[d] are
    // meant (Lo > Hi when none), the others are out of reach. Rows of a
    // narrow word are scored whole: all their cells are right, those
    // beyond the word Unreachable.
    bool Narrow = false;
    std::size_t Stride = 0;
    std::vector<std::uint8_t> Cells;
    std::uint8_t* Row(std::size_t d) { return Cells.data() + d * Stride; }
    const std::uint8_t* Row(std::size_t d) const { return Cells.data() + d * Stride; }
    std::size_t Rows = 0;
    std::vector<int> Lo;
    std::vector<int> Hi;
    // The bytes of the prefix being walked.
    std::vector<unsigned char> Path;
    // The cost of leaving out each letter of Word, and the least such cost
    // from each letter on.
    std::vector<int> DropCost;
    std::vector<int> LeastDrop;
    // For entries that lack some letters: each letter's class (FClass),
    // those of the whole word, and for each letter the classes of the
    // letters that cost less than an edit to write for it, cheapest first.
    std::uint32_t WordClasses = 0;
    std::vector<std::uint32_t> ClassAt;
    struct TNearClasses {
        std::uint32_t Classes = 0;
        int Cost = Unreachable;
    };
    std::vector<std::array<TNearClasses, 3>> NearAt;
    // For each letter and each cost under an edit, the bytes that cost at
    // most that to write for it, as one set.
    std::vector<std::array<std::array<std::uint64_t, 4>, EditCost>> NearUpTo;
    // Into cells 0 to n, the least cost of Word's letters from each cell on
    // becoming a rest made of letters of the classes given: one whose class
    // is not there is left out or written as another.
    void LeastWithout(std::uint32_t classes, std::uint8_t* out) const {
        const std::size_t n = Word.size();
        int sum = 0;
        out[n] = 0;
        for (std::size_t j = n; j-- > 0;) {
            if ((classes & ClassAt[j]) == 0) {
                int cost = std::min(DropCost[j], EditCost);
                for (const TNearClasses& near : NearAt[j]) {
                    if (near.Cost >= cost) break;
                    if ((classes & near.Classes) != 0) {
                        cost = near.Cost;
                        break;
                    }
                }
                sum += cost;
            }
            out[j] = static_cast<std::uint8_t>(std::min(sum, Unreachable));
        }
    }
    // The words found within one edit and within two, gathered in one walk
    // (a set is off once the other decides), each with its budget; the walk
    // leaves prefixes that are out of reach of both.
    struct TSet {
        bool On = false;
        int Budget = 0;
        std::vector<TCandidate> Found;
    };
    std::array<TSet, 2> Sets;
    int Budget = 0;
    int SureBudget = OneEdit + FirstLetterCost;
    std::size_t Keep = 0;
    std::vector<TCandidate> Found;
    // The cost of writing each letter of Word as a given byte, made the
    // first time the byte comes up: cell i (1 to n) of row byte is that of
    // Word[i - 1], the others Unreachable.
    std::unique_ptr<std::uint8_t[]> Sub;
    std::array<bool, 256> HasSub{};
    // For a word of fewer than 64 letters, the cells i where a swap can end
    // by byte: Word[i - 2] is it (SwapFrom) or Word[i - 1] is it (SwapAfter).
    bool ShortEnough = false;
    std::array<std::uint64_t, 256> SwapFrom{};
    std::array<std::uint64_t, 256> SwapAfter{};
#if defined(__SSE2__)
    // For a narrow word: each cell's letter (Word[i - 1]) and the one before
    // (Word[i - 2]), 0 where there is none; the cost of leaving out the
    // letters from each cell on; all bits in the cells beyond the word.
    __m128i LetterAt;
    __m128i LetterBefore;
    __m128i DropFrom;
    __m128i Beyond;
    // Each cell's letters left in Word, and LeastDrop, 0 beyond the word.
    __m128i Rest;
    __m128i LeastFrom;
    // The least cost of each cell's rest of Word becoming an entry's rest
    // of at most (OverBy) or at least (UnderBy) a given length, made once a
    // word: letters left out at LeastFrom, or added at a doubled letter's
    // cost. A longer "at most" costs nothing, a longer "at least" as much
    // as the last one, Unreachable.
    static constexpr int OverLengths = NarrowWord + 1;
    static constexpr int UnderLengths = NarrowWord + Unreachable / DoubledCost + 2;
    __m128i OverBy[OverLengths];
    __m128i UnderBy[UnderLengths];
    void MakeLengthCosts();
    // LeastWithout over a whole row: each letter's class in four rows of
    // four cells, all bits beyond the word; the classes of each tier of
    // NearAt and their costs (none and Unreachable beyond the word); the
    // cost of leaving each letter out or writing another (0 beyond).
    __m128i ClassRows[4];
    __m128i NearRows[3][4];
    __m128i NearCosts[3];
    __m128i AnyCosts;
    void MakeClassRows();
    __m128i LeastWithoutWhole(std::uint32_t classes) const;
    // The least cost of each cell's rest of Word becoming a rest of these
    // lengths, given the least cost of its letters (LeastWithoutWhole):
    // letters left out for a shorter rest may be those, but letters added
    // for a longer one are edits of their own.
    __m128i RestCosts(int shortest, int longest, __m128i letters) const {
        return _mm_adds_epu8(_mm_max_epu8(OverBy[std::clamp(longest, 0, OverLengths - 1)], letters),
                             UnderBy[std::clamp(shortest, 0, UnderLengths - 1)]);
    }
    // Whether any of the cells is within the budget.
    bool AnyInReach(__m128i cells) const {
        if (Budget < 0) return false;
        const __m128i most = _mm_set1_epi8(static_cast<char>(std::min(Budget, Unreachable - 1)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(cells, most), cells)) != 0;
    }
    // Score for a narrow word, given the byte, the one before it and its
    // row of costs.
    bool ScoreWhole(std::size_t depth, unsigned char c, unsigned char prev,
                    const std::uint8_t* sub);
    // What the rows after a prefix share, for a narrow word: its length,
    // its last byte, and the parts of its row (and of the one before) that
    // every next row is made of; taken once for all of a large node's
    // children.
    struct TForkRow {
        std::size_t Depth;
        unsigned char Prev;
        std::uint64_t SwapAfterPrev;
        // The row a cell on, to add the cost of each letter written for
        // the child's; plus a letter added (a doubled Prev or another).
        __m128i Shifted;
        __m128i Added;
        __m128i Doubled;
        // A swap of Prev with the child's letter from the row before,
        // where Prev is the word's letter; a swap of the child's letter
        // with the next one, from this row.
        __m128i PrevAt;
        __m128i SwappedBefore;
        __m128i SwappedNext;
    };
    TForkRow ForkRow(std::size_t depth, unsigned char prev) const;
    // The row of the child of folded byte c, given its row of costs, and
    // the cells a swap of c with the next letter reaches; whether either
    // is within the row's budget.
    bool RowInReach(const TForkRow& fork, unsigned char c, const std::uint8_t* sub, __m128i& out,
                    __m128i& swapped) const;
    // Scores the child of folded byte c, given its row of costs, as Score
    // and RestInReach together would, and keeps its row only when both
    // would be true.
    bool ScoreChild(const TForkRow& fork, unsigned char c, const std::uint8_t* sub,
                    const TChild& child);
    // A row from its cells before letters of the word are left out: the
    // cost of a cell reached that way is a running minimum of each cell
    // plus the cost of the word's letters after it, less that cost. Sums
    // stop at Unreachable; the cells beyond the word are out of reach.
    __m128i LeaveOut(__m128i cell) const {
        const __m128i far = _mm_set1_epi8(-1);
        __m128i least = _mm_adds_epu8(cell, DropFrom);
        least =
            _mm_min_epu8(least, _mm_or_si128(_mm_slli_si128(least, 1), _mm_srli_si128(far, 15)));
        least =
            _mm_min_epu8(least, _mm_or_si128(_mm_slli_si128(least, 2), _mm_srli_si128(far, 14)));
        least =
            _mm_min_epu8(least, _mm_or_si128(_mm_slli_si128(least, 4), _mm_srli_si128(far, 12)));
        least = _mm_min_epu8(least, _mm_or_si128(_mm_slli_si128(least, 8), _mm_srli_si128(far, 8)));
        return _mm_or_si128(_mm_subs_epu8(least, DropFrom), Beyond);
    }
    // The cells at most limit, one bit each.
    static int Within(__m128i cells, int limit) {
        if (limit < 0) return 0;
        const __m128i most = _mm_set1_epi8(static_cast<char>(std::min(limit, Unreachable - 1)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(cells, most), cells));
    }
    // Keeps the row after depth and the cells of it in reach.
    void KeepRow(std::size_t depth, __m128i out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Row(depth + 1)), out);
        const int cells = Within(out, Budget);
        Lo[depth + 1] = cells != 0 ? std::countr_zero(static_cast<unsigned>(cells))
                                   : static_cast<int>(Word.size()) + 1;
        Hi[depth + 1] = cells != 0 ? 31 - std::countl_zero(static_cast<unsigned>(cells))
                                   : static_cast<int>(Word.size());
    }
#endif
    template <class TCost> const std::uint8_t* SubRow(unsigned char c, TCost cost) {
        const std::size_t n = Word.size();
        std::uint8_t* out = Sub.get() + c * Stride;
        if (!HasSub[c]) {
            HasSub[c] = true;
            std::fill(out, out + Stride, Unreachable);
            for (std::size_t i = 0; i < n; ++i)
                out[i + 1] = cost(i);
        }
        return out;
    }
    // Sets the budgets of the sets (far 0: the second is off) and the first
    // row, with its cells in reach (a walk before may have marked the
    // others out of reach).
    void Start(int near, int far) {
        Sets[0] = {true, near, {}};
        Sets[1] = {far > 0, far, {}};
        Budget = std::max(near, far);
        const std::size_t n = Word.size();
        std::uint8_t* first = Row(0);
        int cost = 0;
        first[0] = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            cost = std::min(cost + DropCost[i - 1], Unreachable);
            first[i] = static_cast<std::uint8_t>(cost);
        }
        Lo[0] = 0;
        Hi[0] = 0;
        while (Hi[0] < static_cast<int>(n) && first[Hi[0] + 1] <= Budget)
            ++Hi[0];
    }
    // Room for the row after depth.
    void Grow(std::size_t depth) {
        if (Rows < depth + 2) GrowTo(depth + 2);
    }
    void GrowTo(std::size_t rows) {
        if (Rows < rows) {
            Rows = rows;
            Cells.resize(rows * Stride, Unreachable);
            Lo.resize(rows, 1);
            Hi.resize(rows, 0);
        }
        Path.resize(rows - 1);
    }
};

TSuggester::TSuggester(TLangWordList& list) : FList(list), FSounds(list, FBase, FSound) {
    FList.Observer = this;
    const TLanguage& lang = list.Lang;
    const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
    std::array<char32_t, 256> base{};
    for (int b = 0; b < 256; ++b) {
        FFold[b] = lang.LoMap[b];
        base[b] = BaseLetter(codePage.Decode(FFold[b]));
        FBase[b] = base[b];
        FSound[b] = SoundClass(base[b]);
    }
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            int cost = EditCost;
            const char32_t x = base[a];
            const char32_t y = base[b];
            const bool letters = lang.IsLetter(static_cast<unsigned char>(a)) &&
                                 lang.IsLetter(static_cast<unsigned char>(b));
            if (a == b)
                cost = 0;
            else if (!letters)
                cost = EditCost;
            else if (x == y)
                cost = AccentCost;
            else if (SoundAlike(x, y))
                cost = SoundCost;
            else if (IsVowel(x) && IsVowel(y))
                cost = VowelCost;
            FSubCost[a][b] = static_cast<std::uint8_t>(cost);
            if (cost < EditCost)
                FNear[a].push_back(
                    {static_cast<unsigned char>(b), static_cast<std::uint8_t>(cost)});
        }
        std::stable_sort(FNear[a].begin(), FNear[a].end(),
                         [](const TNear& x, const TNear& y) { return x.Cost < y.Cost; });
    }
    // Bases met first from the top of the code page get classes of their
    // own; the rest share the last one with the other bytes.
    const std::size_t last = 31;
    std::vector<char32_t> bases;
    for (int b = 256; b-- > 0;) {
        std::size_t k = last;
        if (lang.IsLetter(FFold[b])) {
            k = std::find(bases.begin(), bases.end(), base[b]) - bases.begin();
            if (k == bases.size() && k < last) bases.push_back(base[b]);
        }
        FClass[b] = std::uint32_t{1} << std::min(k, last);
    }
    OpenCache();
}

TSuggester::~TSuggester() {
    if (FList.Observer == this) FList.Observer = nullptr;
}

std::size_t TSuggester::MemoryBytes() const {
    std::size_t near = 0;
    for (const std::vector<TNear>& bytes : FNear)
        near += bytes.capacity() * sizeof(TNear);
    return sizeof(*this) + near + FForks.OwnBytes() + FForkChildren.OwnBytes() +
           FUnchecked.capacity() / 8 + FSounds.MemoryBytes();
}

void TSuggester::Prepare() {
    PrepareSome(std::numeric_limits<int>::max());
}

std::vector<std::string> TSuggester::Suggest(const std::string& word, std::size_t max) {
    const std::size_t n = word.size();
    if (n == 0 || n > LongestWord || max == 0) return {};
    TWalk walk;
    walk.Keep = max;
#if defined(__SSE2__)
    walk.Narrow = n <= NarrowWord;
#endif
    walk.Stride = walk.Narrow ? 16 : (n + 2 + 15) / 16 * 16;
    // Made row by row as bytes come up.
    walk.Sub.reset(new std::uint8_t[256 * walk.Stride]);
    for (unsigned char c : word)
        walk.Word += static_cast<char>(FFold[c]);
    const auto* q = Bytes(walk.Word.c_str());
    walk.DropCost.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        walk.DropCost[i] =
            (i > 0 && q[i] == q[i - 1] ? DoubledCost : EditCost) + (i == 0 ? FirstLetterCost : 0);
    walk.LeastDrop.resize(n + 1, Unreachable);
    for (std::size_t i = n; i-- > 0;)
        walk.LeastDrop[i] = std::min(walk.LeastDrop[i + 1], walk.DropCost[i]);
    walk.ClassAt.resize(n);
    walk.NearAt.resize(n);
    walk.NearUpTo.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::array<std::uint64_t, 4> bytes{};
        auto near = FNear[q[i]].begin();
        for (int left = 0; left < EditCost; ++left) {
            for (; near != FNear[q[i]].end() && near->Cost <= left; ++near)
                bytes[near->Byte >> 6] |= std::uint64_t{1} << (near->Byte & 63);
            walk.NearUpTo[i][left] = bytes;
        }
        walk.ClassAt[i] = FClass[q[i]];
        walk.WordClasses |= FClass[q[i]];
        // More costs than tiers: the last tier takes the dearer letters at
        // its cost, a bound still.
        std::size_t tier = 0;
        for (const TNear& near : FNear[q[i]]) {
            // One of its own class is missing with it.
            if (FClass[near.Byte] == FClass[q[i]]) continue;
            auto& tiers = walk.NearAt[i];
            if (tiers[tier].Cost != Unreachable && tiers[tier].Cost != near.Cost &&
                tier + 1 < tiers.size())
                ++tier;
            tiers[tier].Cost = std::min<int>(tiers[tier].Cost, near.Cost);
            tiers[tier].Classes |= FClass[near.Byte];
        }
    }
#if defined(__SSE2__)
    if (walk.Narrow) {
        std::array<std::uint8_t, 16> at{};
        std::array<std::uint8_t, 16> before{};
        std::array<std::uint8_t, 16> drop{};
        std::array<std::uint8_t, 16> beyond{};
        std::array<std::uint8_t, 16> left{};
        std::array<std::uint8_t, 16> least{};
        int rest = 0;
        for (std::size_t i = 16; i-- > 0;) {
            if (i > n) beyond[i] = 0xFF;
            if (i >= 1 && i <= n) at[i] = q[i - 1];
            if (i >= 2 && i <= n) before[i] = q[i - 2];
            if (i < n) rest += walk.DropCost[i];
            drop[i] = static_cast<std::uint8_t>(rest);
            if (i < n) {
                left[i] = static_cast<std::uint8_t>(n - i);
                least[i] = static_cast<std::uint8_t>(walk.LeastDrop[i]);
            }
        }
        auto load = [](const std::array<std::uint8_t, 16>& a) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
        };
        walk.LetterAt = load(at);
        walk.LetterBefore = load(before);
        walk.DropFrom = load(drop);
        walk.Beyond = load(beyond);
        walk.Rest = load(left);
        walk.LeastFrom = load(least);
        walk.MakeLengthCosts();
        walk.MakeClassRows();
    }
#endif
    walk.ShortEnough = n < 64;
    for (std::size_t i = 2; i <= n && walk.ShortEnough; ++i) {
        walk.SwapFrom[q[i - 2]] |= std::uint64_t{1} << i;
        walk.SwapAfter[q[i - 1]] |= std::uint64_t{1} << i;
    }
    // Rows for entries a little longer than the word; longer ones are out
    // of reach, each letter added costing at least a doubled letter.
    walk.GrowTo(n + ThreeEdits / DoubledCost + 2);
    // A walk gathering words within the budgets of the sets that are on.
    const int count = FList.GetCount();
    const std::uint32_t root = FForksBuilt ? FRoot : NoFork;
    auto walkList = [&](int near, int far) {
        walk.Start(near, far);
        Walk(walk, 0, count, 0, root);
    };
    // Words one edit away when there are enough of them, else those two
    // away; never two for words this short.
    walkList(OneEdit, n <= ShortWord ? 0 : TwoEdits);
    const bool oneEdit = walk.Sets[0].Found.size() >= max || !walk.Sets[1].On;
    walk.Found = std::move(walk.Sets[oneEdit ? 0 : 1].Found);
    if (walk.Found.empty() && n >= ThirdPassWord) {
        walk.SureBudget = SureInThirdPass;
        walkList(ThreeEdits, 0);
        walk.Found = std::move(walk.Sets[0].Found);
    }
    AddSplits(walk.Word, walk.Found);
    // A pass not yet done goes on by a slice, so that it ends even when
    // nobody drives it (after the list is read again, say).
    if (!FForksBuilt || !FSounds.Built()) PrepareSome(SuggestSlice);
    AddSoundAlikes(walk, max);
    // A walk came to a fork of the cache that does not fit the list: the
    // cache is dropped and the word asked again, as without it.
    if (FDamaged) {
        FDamaged = false;
        ListReloaded();
        return Suggest(word, max);
    }

    // Ties go to the entry in the word's own case, then to the one sharing
    // more letter pairs with the word, then to the one nearer in length.
    const bool lowerWord = FList.Lang.IsLowerWord(word);
    const std::string wordCode = SoundCode(walk.Word);
    struct TRanked {
        int Cost;
        int CaseMismatch;
        int Common;
        int LengthDiff;
        int Index;
        const TCandidate* Candidate;
    };
    std::vector<TRanked> ranked;
    for (TCandidate& c : walk.Found) {
        if (c.Text.empty()) c.Text = FList.EntryText(c.Index);
        const std::string folded = Folded(c.Text);
        const int caseMismatch = lowerWord && folded != c.Text ? 1 : 0;
        const int lengthDiff =
            std::abs(static_cast<int>(c.Text.size()) - static_cast<int>(word.size()));
        if (c.Sound < 0) c.Sound = Distance(wordCode, SoundCode(c.Text));
        const int sound = SoundCodeCost * c.Sound;
        ranked.push_back({c.Cost + sound, caseMismatch, CommonPairs(walk.Word, folded), lengthDiff,
                          c.Index, &c});
    }
    std::sort(ranked.begin(), ranked.end(), [](const TRanked& a, const TRanked& b) {
        if (a.Cost != b.Cost) return a.Cost < b.Cost;
        if (a.CaseMismatch != b.CaseMismatch) return a.CaseMismatch < b.CaseMismatch;
        if (a.Common != b.Common) return a.Common > b.Common;
        if (a.LengthDiff != b.LengthDiff) return a.LengthDiff < b.LengthDiff;
        if (a.Index != b.Index) return a.Index < b.Index;
        // Splits share no entry.
        return a.Candidate->Text < b.Candidate->Text;
    });

    // The word's case pattern, where the list accepts it.
    const TLanguage& language = FList.Lang;
    const bool upper = n > 1 && language.ToUpper(word) == word && language.ToLower(word) != word;
    const bool capital = !upper && language.UpLetterSet[static_cast<unsigned char>(word[0])];
    std::vector<std::string> result;
    for (const TRanked& r : ranked) {
        const std::string& text = r.Candidate->Text;
        std::string form = text;
        if (upper)
            form = language.ToUpper(text);
        else if (capital)
            form[0] = static_cast<char>(language.UpMap[static_cast<unsigned char>(form[0])]);
        if (form != text) {
            // A split's parts are checked one by one.
            bool accepted = true;
            std::size_t start = 0;
            while (accepted && start <= form.size()) {
                std::size_t end = form.find(' ', start);
                if (end == std::string::npos) end = form.size();
                accepted = FList.Contains(form.substr(start, end - start));
                start = end + 1;
            }
            if (!accepted) form = text;
        }
        if (form == word || std::find(result.begin(), result.end(), form) != result.end()) continue;
        result.push_back(form);
        if (result.size() == max) break;
    }
    return result;
}

std::string TSuggester::Folded(std::string text) const {
    for (char& ch : text)
        ch = static_cast<char>(FFold[static_cast<unsigned char>(ch)]);
    return text;
}

std::string TSuggester::SoundCode(const std::string& word) const {
    return FSounds.Code(word.c_str());
}

template <class TPred> int TSuggester::FirstWhere(int lo, int hi, TPred pred) const {
    // Gallop from lo, then halve: the answer is usually near.
    int step = 1;
    while (lo + step - 1 < hi && !pred(lo + step - 1))
        step *= 2;
    int in = lo + step / 2 - 1;
    int out = std::min(lo + step - 1, hi);
    while (out - in > 1) {
        const int mid = in + (out - in) / 2;
        if (pred(mid))
            out = mid;
        else
            in = mid;
    }
    return out;
}

#if defined(__SSE2__)
void TSuggester::TWalk::MakeLengthCosts() {
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    for (int longest = 0; longest < OverLengths; ++longest) {
        const __m128i over = _mm_subs_epu8(Rest, _mm_set1_epi8(static_cast<char>(longest)));
        const __m128i even = _mm_and_si128(_mm_mullo_epi16(over, LeastFrom), lowBytes);
        const __m128i odd = _mm_slli_epi16(
            _mm_mullo_epi16(_mm_srli_epi16(over, 8), _mm_srli_epi16(LeastFrom, 8)), 8);
        OverBy[longest] = _mm_or_si128(even, odd);
    }
    static_assert(DoubledCost == 4);
    for (int shortest = 0; shortest < UnderLengths; ++shortest) {
        __m128i under = _mm_subs_epu8(_mm_set1_epi8(static_cast<char>(shortest)), Rest);
        under = _mm_adds_epu8(under, under);
        UnderBy[shortest] = _mm_adds_epu8(under, under);
    }
}

void TSuggester::TWalk::MakeClassRows() {
    const std::size_t n = Word.size();
    auto rows = [](const std::array<std::uint32_t, 16>& cells, __m128i* out) {
        for (int k = 0; k < 4; ++k)
            out[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells.data() + 4 * k));
    };
    std::array<std::uint32_t, 16> classes;
    classes.fill(~std::uint32_t{0});
    std::copy(ClassAt.begin(), ClassAt.end(), classes.begin());
    rows(classes, ClassRows);
    for (std::size_t t = 0; t < 3; ++t) {
        std::array<std::uint32_t, 16> near{};
        std::array<std::uint8_t, 16> costs;
        costs.fill(Unreachable);
        for (std::size_t i = 0; i < n; ++i) {
            near[i] = NearAt[i][t].Classes;
            costs[i] = static_cast<std::uint8_t>(NearAt[i][t].Cost);
        }
        rows(near, NearRows[t]);
        NearCosts[t] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(costs.data()));
    }
    std::array<std::uint8_t, 16> any{};
    for (std::size_t i = 0; i < n; ++i)
        any[i] = static_cast<std::uint8_t>(std::min(DropCost[i], EditCost));
    AnyCosts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(any.data()));
}

inline __m128i TSuggester::TWalk::LeastWithoutWhole(std::uint32_t classes) const {
    const __m128i among = _mm_set1_epi32(static_cast<int>(classes));
    const __m128i zero = _mm_setzero_si128();
    // All bits in the cells whose classes are not among those given.
    auto lacking = [&](const __m128i* rows) {
        auto cells = [&](int k) { return _mm_cmpeq_epi32(_mm_and_si128(rows[k], among), zero); };
        return _mm_packs_epi16(_mm_packs_epi32(cells(0), cells(1)),
                               _mm_packs_epi32(cells(2), cells(3)));
    };
    auto tier = [&](int t) { return _mm_or_si128(NearCosts[t], lacking(NearRows[t])); };
    __m128i cost = _mm_min_epu8(_mm_min_epu8(AnyCosts, tier(0)), _mm_min_epu8(tier(1), tier(2)));
    cost = _mm_and_si128(cost, lacking(ClassRows));
    // Each cell the sum from it to the end.
    cost = _mm_adds_epu8(cost, _mm_srli_si128(cost, 1));
    cost = _mm_adds_epu8(cost, _mm_srli_si128(cost, 2));
    cost = _mm_adds_epu8(cost, _mm_srli_si128(cost, 4));
    return _mm_adds_epu8(cost, _mm_srli_si128(cost, 8));
}

inline bool TSuggester::TWalk::ScoreWhole(std::size_t depth, unsigned char c, unsigned char prev,
                                          const std::uint8_t* sub) {
    __m128i out;
    __m128i swapped;
    if (!RowInReach(ForkRow(depth, prev), c, sub, out, swapped)) return false;
    KeepRow(depth, out);
    return true;
}

TSuggester::TWalk::TForkRow TSuggester::TWalk::ForkRow(std::size_t depth,
                                                       unsigned char prev) const {
    const __m128i firstTwo = _mm_setr_epi8(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i swapCost = _mm_set1_epi8(SwapCost);
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(depth)));
    const int added = LeftOutCost + (depth == 0 ? FirstLetterCost : 0);
    TForkRow fork;
    fork.Depth = depth;
    fork.Prev = prev;
    fork.SwapAfterPrev = depth > 0 ? SwapAfter[prev] : 0;
    fork.Shifted = _mm_slli_si128(r, 1);
    fork.Added = _mm_adds_epu8(r, _mm_set1_epi8(static_cast<char>(added)));
    fork.Doubled = _mm_adds_epu8(r, _mm_set1_epi8(DoubledCost));
    fork.PrevAt = _mm_cmpeq_epi8(LetterAt, _mm_set1_epi8(static_cast<char>(prev)));
    fork.SwappedBefore = _mm_setzero_si128();
    if (depth > 0) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(depth - 1)));
        fork.SwappedBefore =
            _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(before, 2), firstTwo), swapCost);
    }
    fork.SwappedNext = _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(r, 2), firstTwo), swapCost);
    return fork;
}

inline bool TSuggester::TWalk::RowInReach(const TForkRow& fork, unsigned char c,
                                          const std::uint8_t* sub, __m128i& out,
                                          __m128i& swapped) const {
    // The first letter written wrong costs more.
    std::array<std::uint8_t, 16> firstSub;
    if (fork.Depth == 0) {
        std::memcpy(firstSub.data(), sub, firstSub.size());
        if (firstSub[1] > 0) firstSub[1] += FirstLetterCost;
        sub = firstSub.data();
    }
    const __m128i far = _mm_set1_epi8(-1);
    const __m128i letter = _mm_set1_epi8(static_cast<char>(c));
    // Cell i is the least of row[i - 1] + sub[i], row[i] plus a letter
    // added, a swap from two rows up, and next[i - 1] + drop[i - 1]
    // (LeaveOut). A letter is never 0, so at the root it is not Prev.
    __m128i cell = _mm_min_epu8(
        _mm_adds_epu8(fork.Shifted, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sub))),
        c == fork.Prev ? fork.Doubled : fork.Added);
    if (c != fork.Prev && (SwapFrom[c] & fork.SwapAfterPrev) != 0) {
        const __m128i at = _mm_and_si128(fork.PrevAt, _mm_cmpeq_epi8(LetterBefore, letter));
        cell = _mm_min_epu8(cell, _mm_or_si128(fork.SwappedBefore, _mm_andnot_si128(at, far)));
    }
    out = LeaveOut(cell);
    // A swap of this letter with the next one reaches past this row; it
    // can only where the letter is one of the word's after its first, so
    // this needs no test of that.
    swapped =
        _mm_or_si128(fork.SwappedNext, _mm_andnot_si128(_mm_cmpeq_epi8(LetterAt, letter), far));
    const int rowBudget = fork.Depth + 1 < SureDepth ? std::min(Budget, SureBudget) : Budget;
    return Within(_mm_min_epu8(out, swapped), rowBudget) != 0;
}

inline bool TSuggester::TWalk::ScoreChild(const TForkRow& fork, unsigned char c,
                                          const std::uint8_t* sub, const TChild& child) {
    __m128i out;
    __m128i swapped;
    if (!RowInReach(fork, c, sub, out, swapped)) return false;
    // As RestInReach, over whole rows: the entries' lengths and letters
    // (those with all the word's classes lack none of its letters).
    const bool lacking = (child.Below & WordClasses) != WordClasses;
    const __m128i letters = lacking ? LeastWithoutWhole(child.Below) : _mm_setzero_si128();
    const int d = static_cast<int>(fork.Depth) + 1;
    auto rest = [&](int prefix) {
        return RestCosts(child.Shortest - prefix, child.Longest - prefix, letters);
    };
    if (!AnyInReach(_mm_min_epu8(_mm_adds_epu8(out, rest(d)), _mm_adds_epu8(swapped, rest(d + 1)))))
        return false;
    KeepRow(fork.Depth, out);
    return true;
}
#endif

inline bool TSuggester::Score(TWalk& walk, std::size_t depth, unsigned char byte) const {
    const unsigned char c = FFold[byte];
    const unsigned char prev = depth > 0 ? FFold[walk.Path[depth - 1]] : 0;
#if defined(__SSE2__)
    if (walk.Narrow) {
        const auto* q = Bytes(walk.Word.c_str());
        return walk.ScoreWhole(depth, c, prev,
                               walk.SubRow(c, [&](std::size_t i) { return FSubCost[q[i]][c]; }));
    }
#endif
    return ScoreBanded(walk, depth, c, prev);
}

bool TSuggester::ScoreBanded(TWalk& walk, std::size_t depth, unsigned char c,
                             unsigned char prev) const {
    const auto* q = Bytes(walk.Word.c_str());
    const int n = static_cast<int>(walk.Word.size());
    std::uint8_t* row = walk.Row(depth);
    std::uint8_t* next = walk.Row(depth + 1);
    const int* drop = walk.DropCost.data();
    const int budget = walk.Budget;
    const std::uint8_t* sub = walk.SubRow(c, [&](std::size_t i) { return FSubCost[q[i]][c]; });
    // The first letter written wrong costs more.
    std::array<std::uint8_t, (LongestWord + 2 + 15) / 16 * 16> firstSub;
    if (depth == 0) {
        std::memcpy(firstSub.data(), sub, walk.Stride);
        if (firstSub[1] > 0) firstSub[1] += FirstLetterCost;
        sub = firstSub.data();
    }
    const int insert =
        (depth > 0 && c == prev ? DoubledCost : LeftOutCost) + (depth == 0 ? FirstLetterCost : 0);
    const int lo = walk.Lo[depth];
    const int hi = walk.Hi[depth];
    // The cells that a swap of the prefix's last letter with this one ends
    // in, when there can be any.
    bool swaps = depth > 0 && c != prev;
    if (swaps && walk.ShortEnough) swaps = (walk.SwapFrom[c] & walk.SwapAfter[prev]) != 0;
    const int rowBudget = depth + 1 < SureDepth ? std::min(budget, walk.SureBudget) : budget;
    // Whether a swap of this letter with the next one can still reach past
    // this row.
    const bool swapAhead = !walk.ShortEnough || walk.SwapAfter[c] != 0;

    // Only cells next to those in reach can be in reach, and those that
    // leave out letters after them.
    auto put = [](int cost) { return static_cast<std::uint8_t>(std::min(cost, Unreachable)); };
    int i = lo;
    int left = Unreachable;
    if (lo == 0) {
        left = row[0] + insert;
        next[0] = put(left);
        i = 1;
    }
    int best = left;
    int to = std::min(hi + 1, n);
    if (!swaps) {
        if (lo > 0) row[lo - 1] = Unreachable;
        if (hi < n) row[hi + 1] = Unreachable;
        for (; i <= to; ++i) {
            left = std::min({row[i - 1] + sub[i], row[i] + insert, left + drop[i - 1]});
            next[i] = put(left);
            best = std::min(best, left);
        }
    } else {
        const std::uint8_t* before = walk.Row(depth - 1);
        const int beforeLo = walk.Lo[depth - 1];
        const int beforeHi = walk.Hi[depth - 1];
        if (beforeLo <= beforeHi) {
            i = std::max(1, std::min(i, beforeLo + 2));
            to = std::max(to, std::min(beforeHi + 2, n));
        }
        for (; i <= to; ++i) {
            int cost = left + drop[i - 1];
            if (i - 1 >= lo && i - 1 <= hi) cost = std::min(cost, row[i - 1] + sub[i]);
            if (i >= lo && i <= hi) cost = std::min(cost, row[i] + insert);
            if (i >= 2 && q[i - 1] == prev && q[i - 2] == c && i - 2 >= beforeLo &&
                i - 2 <= beforeHi)
                cost = std::min(cost, before[i - 2] + SwapCost);
            next[i] = put(cost);
            left = cost;
            best = std::min(best, cost);
        }
    }
    // A swap of this letter with the next one reaches past this row.
    if (best > rowBudget && swapAhead) {
        for (int k = std::max(2, lo + 2); k <= std::min(n, hi + 2); ++k) {
            if (q[k - 1] == c) best = std::min(best, row[k - 2] + SwapCost);
        }
    }
    if (best > rowBudget) return false;
    // Letters left out after the last cell, and the cells in reach.
    for (; i <= n && left + drop[i - 1] <= budget; ++i) {
        left += drop[i - 1];
        next[i] = put(left);
    }
    const int end = i;
    int first = std::min(lo, end);
    if (swaps && walk.Lo[depth - 1] <= walk.Hi[depth - 1])
        first = std::max(0, std::min(first, walk.Lo[depth - 1] + 2));
    while (first < end && next[first] > budget)
        ++first;
    int last = end - 1;
    while (last >= first && next[last] > budget)
        --last;
    if (first > last) {
        first = n + 1;
        last = n;
    }
    walk.Lo[depth + 1] = first;
    walk.Hi[depth + 1] = last;
    return true;
}

bool TSuggester::EntryInReach([[maybe_unused]] const TWalk& walk,
                              [[maybe_unused]] int index) const {
#if defined(__SSE2__)
    if (!walk.Narrow) return true;
    std::uint32_t classes = 0;
    int length = 0;
    for (const unsigned char* e = Bytes(FList.EntryText(index)); *e != 0; ++e, ++length)
        classes |= FClass[*e];
    const __m128i letters = (classes & walk.WordClasses) != walk.WordClasses
                                ? walk.LeastWithoutWhole(classes)
                                : _mm_setzero_si128();
    return walk.AnyInReach(
        _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(walk.Row(0))),
                      walk.RestCosts(length, length, letters)));
#else
    return true;
#endif
}

bool TSuggester::RestInReach(const TWalk& walk, std::size_t depth, const TChild& child) const {
    // Each letter of the word's rest whose class the entries lack costs at
    // least its cheapest stand-in or its leaving out; and the rests of the
    // word and of an entry differ in length by letters left out (each at
    // least the cheapest of the word's rest; they may be those) or added
    // (each at least a doubled letter, on top). A narrow word's children
    // take the same test in ScoreChild.
    const bool lacking = (child.Below & walk.WordClasses) != walk.WordClasses;
    const int d = static_cast<int>(depth) + 1;
    const int n = static_cast<int>(walk.Word.size());
    const int* least = walk.LeastDrop.data();
    std::array<std::uint8_t, LongestWord + 1> letters{};
    if (lacking) walk.LeastWithout(child.Below, letters.data());
    auto extra = [&](int i, int prefix) {
        const int rest = n - i;
        const int shortest = child.Shortest - prefix;
        const int longest = child.Longest - prefix;
        int cost = letters[i];
        if (rest > longest) cost = std::max(cost, (rest - longest) * least[i]);
        if (rest < shortest) cost += (shortest - rest) * DoubledCost;
        return cost;
    };
    const std::uint8_t* row = walk.Row(depth + 1);
    for (int i = walk.Lo[depth + 1]; i <= walk.Hi[depth + 1]; ++i) {
        if (row[i] + extra(i, d) <= walk.Budget) return true;
    }
    // A swap of this letter with the next one reaches past this row.
    const auto* q = Bytes(walk.Word.c_str());
    const std::uint8_t* parent = walk.Row(depth);
    const unsigned char c = FFold[child.Byte];
    const int hi = std::min(n, walk.Hi[depth] + 2);
    for (int i = std::max(2, walk.Lo[depth] + 2); i <= hi; ++i) {
        if (q[i - 1] == c && parent[i - 2] + SwapCost + extra(i, d + 1) <= walk.Budget) return true;
    }
    return false;
}

void TSuggester::InReach(const TWalk& walk, std::size_t depth, TByteSet& out) const {
    out = TByteSet();
    // The first letter has costs of its own; the root is scored in full.
    if (depth == 0) {
        out.All = true;
        return;
    }
    const int n = static_cast<int>(walk.Word.size());
    const auto* q = Bytes(walk.Word.c_str());
    const std::uint8_t* row = walk.Row(depth);
    const int lo = walk.Lo[depth];
    const int hi = walk.Hi[depth];
    const int budget = depth + 1 < SureDepth ? std::min(walk.Budget, walk.SureBudget) : walk.Budget;
#if defined(__SSE2__)
    if (walk.Narrow) {
        InReachWhole(walk, depth, budget, out);
        return;
    }
#endif
    int least = Unreachable;
    for (int i = lo; i <= hi; ++i)
        least = std::min<int>(least, row[i]);
    // Any letter added: every child.
    if (least + LeftOutCost <= budget) {
        out.All = true;
        return;
    }
    const unsigned char prev = FFold[walk.Path[depth - 1]];
    if (least + DoubledCost <= budget) out.Add(prev);
    // A letter written for the word's i-th, or swapped with it.
    for (int i = std::max(1, lo + 1); i <= std::min(n, hi + 1); ++i) {
        const int left = budget - row[i - 1];
        if (left < 0) continue;
        if (left >= EditCost) {
            out.All = true;
            return;
        }
        out.AddAll(walk.NearUpTo[i - 1][left]);
    }
    for (int i = std::max(2, lo + 2); i <= std::min(n, hi + 2); ++i) {
        if (row[i - 2] + SwapCost <= budget) out.Add(q[i - 1]);
    }
    const std::uint8_t* before = walk.Row(depth - 1);
    const int beforeHi = std::min(n, walk.Hi[depth - 1] + 2);
    for (int i = std::max(2, walk.Lo[depth - 1] + 2); i <= beforeHi; ++i) {
        if (q[i - 1] == prev && before[i - 2] + SwapCost <= budget) out.Add(q[i - 2]);
    }
}

#if defined(__SSE2__)
void TSuggester::InReachWhole(const TWalk& walk, std::size_t depth, int budget,
                              TByteSet& out) const {
    // A narrow word's rows are right in every cell, and the cells out of
    // the range in reach were out of reach of a budget at least this one:
    // the cells within the budget are those of the range that are, taken
    // at once.
    const int n = static_cast<int>(walk.Word.size());
    const auto* q = Bytes(walk.Word.c_str());
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(walk.Row(depth)));
    const int letters = (1 << n) - 1;
    // Any letter added: every child; the least cell is one in reach.
    if (walk.Lo[depth] <= walk.Hi[depth]) {
        __m128i least = _mm_min_epu8(row, _mm_srli_si128(row, 8));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 4));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 2));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 1));
        const int cost = _mm_cvtsi128_si32(least) & 0xFF;
        if (cost + LeftOutCost <= budget) {
            out.All = true;
            return;
        }
        if (cost + DoubledCost <= budget) out.Add(FFold[walk.Path[depth - 1]]);
    }
    // A letter written for the word's letter after a cell, or swapped with
    // the one after that.
    for (int cells = TWalk::Within(row, budget) & letters; cells != 0; cells &= cells - 1) {
        const int j = std::countr_zero(static_cast<unsigned>(cells));
        const int left = budget - walk.Row(depth)[j];
        if (left >= EditCost) {
            out.All = true;
            return;
        }
        out.AddAll(walk.NearUpTo[j][left]);
    }
    for (int cells = TWalk::Within(row, budget - SwapCost) & (letters >> 1); cells != 0;
         cells &= cells - 1)
        out.Add(q[std::countr_zero(static_cast<unsigned>(cells)) + 1]);
    // The prefix's last letter swapped with the word's letter before it.
    const unsigned char prev = FFold[walk.Path[depth - 1]];
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(walk.Row(depth - 1)));
    const int prevAt =
        _mm_movemask_epi8(_mm_cmpeq_epi8(walk.LetterAt, _mm_set1_epi8(static_cast<char>(prev)))) >>
        2;
    for (int cells = TWalk::Within(before, budget - SwapCost) & (letters >> 1) & prevAt; cells != 0;
         cells &= cells - 1)
        out.Add(q[std::countr_zero(static_cast<unsigned>(cells))]);
}
#endif

void TSuggester::WalkEntries(TWalk& walk, int lo, int hi, std::size_t depth) const {
    const std::size_t n = walk.Word.size();
    // The rows of the entry before are good up to known; it left reach at
    // the byte failed (none when it was scored to its end).
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t known = depth;
    std::size_t failed = none;
    const unsigned char* prev = nullptr;
    for (int k = lo; k < hi; ++k) {
        const unsigned char* e = Bytes(FList.EntryText(k));
        std::size_t common = depth;
        if (prev) {
            // One that shares the prefix that left reach is out of reach
            // too; an equal entry counts once.
            const std::size_t limit = failed != none ? failed + 1 : none;
            while (common < limit && e[common] != 0 && e[common] == prev[common])
                ++common;
            if (common == limit || (e[common] == 0 && prev[common] == 0)) continue;
        }
        std::size_t d = std::min(common, known);
        failed = none;
        for (; e[d] != 0; ++d) {
            walk.Grow(d);
            if (!Score(walk, d, e[d])) {
                failed = d;
                break;
            }
            walk.Path[d] = e[d];
        }
        known = d;
        prev = e;
        if (failed != none) continue;
        if (walk.Lo[d] <= walk.Hi[d] && walk.Hi[d] == static_cast<int>(n) &&
            walk.Row(d)[n] <= walk.Budget)
            AddCandidate(walk, k, walk.Row(d)[n]);
    }
}

void TSuggester::Walk(TWalk& walk, int lo, int hi, std::size_t depth, std::uint32_t fork,
                      std::size_t shortest) const {
    if (fork == NoFork && hi - lo < ForkSize) {
        WalkEntries(walk, lo, hi, depth);
        return;
    }
    const std::size_t n = walk.Word.size();
    auto at = [this, depth](int k) { return Bytes(FList.EntryText(k))[depth]; };
    const bool endInReach = walk.Lo[depth] <= walk.Hi[depth] &&
                            walk.Hi[depth] == static_cast<int>(n) &&
                            walk.Row(depth)[n] <= walk.Budget;
    if (fork != NoFork) {
        // The children are fetched while the row's reach is taken.
        const TChild* children = FForkChildren.data() + FForks[fork].First;
        const std::size_t count = FForks[fork].Count;
        for (std::size_t k = 0; k < std::min<std::size_t>(count, 16); k += 4)
            __builtin_prefetch(children + k);
        // A fork from the cache is checked the first time a walk comes to
        // it, so that a start need not read the list for all of them.
        if (!FUnchecked.empty() && FUnchecked[fork]) {
            if (!ForkFits(fork, lo, hi, depth)) {
                FDamaged = true;
                return;
            }
            FUnchecked[fork] = false;
        }
        // An entry that ends here sorts first, before the children; none
        // does when the shortest is longer. It is read only when it would
        // be in reach, as it is seldom in the cache.
        if (shortest <= depth && endInReach && lo < hi && at(lo) == 0)
            AddCandidate(walk, lo, walk.Row(depth)[n]);
        walk.Grow(depth);
        TByteSet inReach;
        InReach(walk, depth, inReach);
        // Each child is scored first; only those in reach are walked.
#if defined(__SSE2__)
        const auto* q = Bytes(walk.Word.c_str());
        const TWalk::TForkRow row =
            walk.Narrow ? walk.ForkRow(depth, depth > 0 ? FFold[walk.Path[depth - 1]] : 0)
                        : TWalk::TForkRow{};
#endif
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char byte = children[k].Byte;
            const unsigned char c = FFold[byte];
            if (!inReach.Has(c)) continue;
#if defined(__SSE2__)
            if (walk.Narrow) {
                const std::uint8_t* sub =
                    walk.SubRow(c, [&](std::size_t i) { return FSubCost[q[i]][c]; });
                if (!walk.ScoreChild(row, c, sub, children[k])) continue;
            } else
#endif
                if (!Score(walk, depth, byte) || !RestInReach(walk, depth, children[k]))
                continue;
            const int end = k + 1 < count ? static_cast<int>(children[k + 1].Start) : hi;
            walk.Path[depth] = byte;
            Walk(walk, static_cast<int>(children[k].Start), end, depth + 1, children[k].Fork,
                 children[k].Shortest);
        }
        return;
    }
    // Entries that end here sort first; equal ones count once.
    if (lo < hi && at(lo) == 0) {
        if (endInReach) AddCandidate(walk, lo, walk.Row(depth)[n]);
        lo = FirstWhere(lo, hi, [&](int k) { return at(k) != 0; });
    }
    if (lo >= hi) return;
    walk.Grow(depth);
    while (lo < hi) {
        const unsigned char byte = at(lo);
        const int end = FirstWhere(lo, hi, [&](int e) { return at(e) != byte; });
        if (Score(walk, depth, byte)) {
            walk.Path[depth] = byte;
            Walk(walk, lo, end, depth + 1, NoFork);
        }
        lo = end;
    }
}

bool TSuggester::PrepareSome(int entries) {
    if (FForksBuilt) return FSounds.BuildSome(entries);
    if (!FBuild) {
        FBuild = std::make_unique<TBuild>();
        FBuild->Open.resize(1);
        FForks.Clear();
        FForkChildren.Clear();
    }
    std::vector<TOpen>& open = FBuild->Open;
    // Children close before their parent, which links them in.
    auto close = [&](std::size_t depth, int end) {
        const TOpen& node = open[depth];
        if (end - node.Start < ForkSize) return;
        FForks.Edit().push_back({static_cast<std::uint32_t>(FForkChildren.size()),
                                 static_cast<std::uint32_t>(node.Children.size())});
        std::vector<TChild>& pool = FForkChildren.Edit();
        pool.insert(pool.end(), node.Children.begin(), node.Children.end());
        if (depth > 0)
            open[depth - 1].Children.back().Fork = static_cast<std::uint32_t>(FForks.size() - 1);
    };
    const int count = FList.GetCount();
    const int end = count - FBuild->Next > entries ? FBuild->Next + entries : count;
    const unsigned char* prev = Bytes(FBuild->Prev.c_str());
    std::size_t depth = FBuild->Depth;
    for (int k = FBuild->Next; k < end; ++k) {
        const unsigned char* e = Bytes(FList.EntryText(k));
        std::size_t common = 0;
        while (common < depth && e[common] == prev[common])
            ++common;
        for (std::size_t d = depth; d > common; --d)
            close(d, k);
        std::size_t d = common;
        for (; e[d] != 0; ++d) {
            open[d].Children.push_back({static_cast<std::uint32_t>(k), NoFork, 0, e[d], 255, 0});
            if (open.size() < d + 2) open.emplace_back();
            open[d + 1].Start = k;
            open[d + 1].Children.clear();
        }
        const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(d, 255));
        std::uint32_t below = 0;
        for (std::size_t up = d; up-- > 0;) {
            TChild& child = open[up].Children.back();
            child.Below |= below;
            below |= FClass[e[up]];
            child.Shortest = std::min(child.Shortest, length);
            child.Longest = std::max(child.Longest, length);
        }
        depth = d;
        prev = e;
    }
    if (end < count) {
        FBuild->Next = end;
        FBuild->Depth = depth;
        FBuild->Prev = reinterpret_cast<const char*>(prev);
        return false;
    }
    for (std::size_t d = depth + 1; d-- > 0;)
        close(d, count);
    FRoot = FForks.empty() ? NoFork : static_cast<std::uint32_t>(FForks.size() - 1);
    // Grown by doubling: the room left would be half again as much.
    FForks.Edit().shrink_to_fit();
    FForkChildren.Edit().shrink_to_fit();
    FForksBuilt = true;
    FBuild.reset();
    return FSounds.BuildSome(entries);
}

void TSuggester::DropForks() {
    FUnchecked.clear();
    FForksBuilt = false;
    FBuild.reset();
    FForks.Clear();
    FForkChildren.Clear();
    FRoot = NoFork;
}

void TSuggester::ListReloaded() {
    // The forks index the old entries.
    DropForks();
    FSounds.Restart();
    FCache.reset();
    FCached = false;
}

void TSuggester::WordAdded(int index, const std::string& word) {
    FCached = false;
    FSounds.Added(index, word.c_str());
    // A pass half done has read entries that have moved: it starts again.
    if (FBuild) DropForks();
    const auto at = static_cast<std::uint32_t>(index);
    std::vector<TChild>& pool = FForkChildren.Edit();
    for (TChild& child : pool) {
        if (child.Start >= at) ++child.Start;
    }
    // The child on the new word's path starts at it at the latest; a fork
    // that lacks that child gets a new list, at the end of the pool.
    const std::int32_t* weight = FList.Lang.Weights.data();
    std::vector<std::uint32_t> below(word.size() + 1);
    for (std::size_t d = word.size(); d-- > 0;)
        below[d] = below[d + 1] | FClass[static_cast<unsigned char>(word[d])];
    std::uint32_t fork = FRoot;
    for (std::size_t d = 0; d < word.size() && fork != NoFork; ++d) {
        const auto byte = static_cast<unsigned char>(word[d]);
        TFork& node = FForks.Edit()[fork];
        const auto first = pool.begin() + node.First;
        const auto last = first + node.Count;
        const auto child =
            std::find_if(first, last, [byte](const TChild& c) { return c.Byte == byte; });
        const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(word.size(), 255));
        if (child != last) {
            child->Start = std::min(child->Start, at);
            child->Shortest = std::min(child->Shortest, length);
            child->Longest = std::max(child->Longest, length);
            child->Below |= below[d + 1];
            fork = child->Fork;
            continue;
        }
        std::vector<TChild> children(first, last);
        children.insert(
            std::find_if(children.begin(), children.end(),
                         [&](const TChild& c) { return weight[c.Byte] > weight[byte]; }),
            TChild{at, NoFork, below[d + 1], byte, length, length});
        node.First = static_cast<std::uint32_t>(FForkChildren.size());
        node.Count = static_cast<std::uint32_t>(children.size());
        pool.insert(pool.end(), children.begin(), children.end());
        break;
    }
}

void TSuggester::WordDeleted(int index) {
    FCached = false;
    FSounds.Deleted(index);
    if (FBuild) DropForks();
    // A child left empty starts where its next sibling does, and stays
    // there, which is where a word added to it again goes.
    const auto at = static_cast<std::uint32_t>(index);
    for (TChild& child : FForkChildren.Edit()) {
        if (child.Start > at) --child.Start;
    }
}

void TSuggester::AddCandidate(TWalk& walk, int index, int cost) const {
    for (TWalk::TSet& set : walk.Sets) {
        if (!set.On || cost > set.Budget) continue;
        set.Found.push_back({cost, index, {}});
        // Enough words this good: tighten the budget to the last one kept.
        if (set.Found.size() < walk.Keep * 2) continue;
        std::stable_sort(set.Found.begin(), set.Found.end(),
                         [](const TCandidate& a, const TCandidate& b) { return a.Cost < b.Cost; });
        const int worst = set.Found[walk.Keep - 1].Cost;
        std::size_t keep = walk.Keep;
        while (keep < set.Found.size() && set.Found[keep].Cost <= worst)
            ++keep;
        // Many ties: keep the first ones and look only for better words.
        if (keep >= walk.Keep * 4) {
            keep = walk.Keep * 2;
            set.Budget = worst - 1;
        } else {
            set.Budget = worst;
        }
        set.Found.resize(keep);
    }
    // Enough words one edit away: those two away are not wanted.
    if (walk.Sets[0].Found.size() >= walk.Keep) walk.Sets[1].On = false;
    walk.Budget =
        walk.Sets[1].On ? std::max(walk.Sets[0].Budget, walk.Sets[1].Budget) : walk.Sets[0].Budget;
}

void TSuggester::AddSplits(const std::string& lower, std::vector<TCandidate>& out) const {
    const std::size_t n = lower.size();
    if (n < MinSplitWord) return;
    // The longer part is looked up first: it is seldom a word. The lookups
    // of it as it is and capitalised, a cache miss each, are all started
    // before any is made.
    const std::string_view word = lower;
    auto longer = [&](std::size_t k) { return k > n - k ? word.substr(0, k) : word.substr(k); };
    std::string capital;
    for (std::size_t k = 1; k < n; ++k) {
        FList.Prefetch(longer(k));
        capital = longer(k);
        capital[0] = static_cast<char>(FList.Lang.UpMap[static_cast<unsigned char>(capital[0])]);
        FList.Prefetch(capital);
    }
    for (std::size_t k = 1; k < n; ++k) {
        const std::string left = lower.substr(0, k);
        const std::string right = lower.substr(k);
        const bool leftLonger = k > n - k;
        if (!FList.Contains(leftLonger ? left : right) ||
            !FList.Contains(leftLonger ? right : left))
            continue;
        out.push_back({SplitCost, -1, left + " " + right});
    }
}

void TSuggester::AddSoundAlikes(TWalk& walk, std::size_t max) const {
    const std::string code = SoundCode(walk.Word);
    // A hit sounds like the word, so it ranks by its cost alone: once the
    // walk holds a few more than max words, one that costs more than the
    // last of those cannot rank in. A few more, as forms that come out the
    // same are offered once.
    int budget = SoundAlikeBudget;
    const std::size_t enough = max + 2;
    if (walk.Found.size() >= enough) {
        std::vector<int> costs;
        for (TCandidate& c : walk.Found) {
            if (c.Text.empty()) c.Text = FList.EntryText(c.Index);
            c.Sound = Distance(code, SoundCode(c.Text));
            costs.push_back(c.Cost + SoundCodeCost * c.Sound);
        }
        std::nth_element(costs.begin(), costs.begin() + (enough - 1), costs.end());
        budget = std::min(budget, costs[enough - 1]);
    }
    const std::vector<int> same = FSounds.Find(code);
    const std::vector<int> near =
        walk.Found.size() < NearSoundsBelow && walk.Word.size() >= ThirdPassWord
            ? FSounds.FindNear(code)
            : std::vector<int>();
    // Scored on their own, so that the walk's budget, tightened to its own
    // words, does not keep them out.
    auto score = [&](const std::vector<int>& hits, int budget, int sureBudget) {
        if (hits.empty() || hits.size() > MaxSoundAlikes) return;
        walk.SureBudget = sureBudget;
        walk.Start(budget, 0);
        for (const int index : hits) {
            // A twin of an entry counts once, as in the walk.
            if (index > 0 && std::strcmp(FList.EntryText(index - 1), FList.EntryText(index)) == 0)
                continue;
            if (std::none_of(walk.Found.begin(), walk.Found.end(),
                             [index](const TCandidate& c) { return c.Index == index; }) &&
                EntryInReach(walk, index))
                Walk(walk, index, index + 1, 0, NoFork);
        }
        walk.Found.insert(walk.Found.end(), walk.Sets[0].Found.begin(), walk.Sets[0].Found.end());
    };
    score(same, budget, budget);
    score(near, ThreeEdits, SureInThirdPass);
}

namespace {

const char SuggestMagic[8] = {'L', 'E', 'X', 'S', 'U', 'G', 'G', '\n'};
const char* const SuggestCacheSuffix = ".suggest";

static_assert(sizeof(TSuggestCacheHeader) <= TSuggestCacheHeader::Size);

std::uint64_t HeaderChecksum(const TSuggestCacheHeader& header) {
    return DictionaryChecksum(&header, offsetof(TSuggestCacheHeader, HeaderChecksum));
}

std::uint64_t Align8(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t{7};
}

} // namespace

std::uint64_t TSuggester::LettersKey() const {
    TDictionaryChecksum key;
    key.Update(FFold.data(), sizeof FFold);
    key.Update(FBase.data(), sizeof FBase);
    key.Update(FSound.data(), sizeof FSound);
    key.Update(FClass.data(), sizeof FClass);
    // And the layouts, so that a build that changes them refuses the caches
    // of one before.
    const std::uint64_t layout[] = {sizeof(TFork), sizeof(TChild), ForkSize};
    key.Update(layout, sizeof layout);
    return key.Value();
}

bool TSuggester::WriteCache() {
    std::string dicFile;
    TDictionarySource source;
    if (!FList.AsRead(dicFile, source)) {
        // The structures hold changes made over the list as loaded, which
        // later starts apply to its cached ones: those are made aside, once.
        if (!FForksBuilt || !FSounds.Built() || !FList.LoadedAsRead(dicFile, source) ||
            source.Size < SmallestCachedDictionary())
            return false;
        TLangWordList loaded(FList.Lang, false, false);
        std::string path;
        TDictionarySource same;
        if (!loaded.AsRead(path, same) || path != dicFile || same != source) return false;
        TSuggester aside(loaded);
        if (aside.FCache) return false;
        aside.Prepare();
        return aside.WriteCache();
    }
    if (FCached || !FForksBuilt || !FSounds.Built() || !FList.AsRead(dicFile, source) ||
        source.Size < SmallestCachedDictionary())
        return false;
    const std::string path = DictionaryCachePath(dicFile, SuggestCacheSuffix);
    if (path.empty()) return false;
    const TSoundIndex::TArrays sounds = FSounds.Arrays();
    const TCachePiece sections[TSuggestCacheHeader::Sections] = {
        {FForks.data(), FForks.size() * sizeof(TFork)},
        {FForkChildren.data(), FForkChildren.size() * sizeof(TChild)},
        {sounds.Starts.data(), sounds.Starts.size_bytes()},
        {sounds.Slots.data(), sounds.Slots.size_bytes()},
        {sounds.Seen.data(), sounds.Seen.size_bytes()},
    };
    TSuggestCacheHeader header{};
    std::memcpy(header.Magic, SuggestMagic, sizeof SuggestMagic);
    header.ByteOrder = CacheByteOrderMark;
    header.Version = TSuggestCacheHeader::CurrentVersion;
    header.Source = source;
    header.Collation = FList.CollationKey();
    header.Letters = LettersKey();
    header.EntryCount = static_cast<std::uint64_t>(FList.GetCount());
    header.Counts[0] = FForks.size();
    header.Counts[1] = FForkChildren.size();
    header.Counts[2] = sounds.Starts.size();
    header.Counts[3] = sounds.Slots.size();
    header.Counts[4] = sounds.Seen.size();

    unsigned char head[TSuggestCacheHeader::Size] = {};
    const char zeros[8] = {};
    std::vector<TCachePiece> pieces{{head, sizeof head}};
    TDictionaryChecksum body;
    for (const TCachePiece& section : sections) {
        const TCachePiece padding{zeros, Align8(section.Size) - section.Size};
        for (const TCachePiece& piece : {section, padding}) {
            if (piece.Size == 0) continue;
            pieces.push_back(piece);
            body.Update(piece.Data, piece.Size);
        }
    }
    header.BodyChecksum = body.Value();
    header.HeaderChecksum = HeaderChecksum(header);
    std::memcpy(head, &header, sizeof header);
    FCached = WriteCacheFile(path, pieces);
    return FCached;
}

bool TSuggester::ForkFits(std::uint32_t fork, int lo, int hi, std::size_t depth) const {
    // Its parent's entries share one byte less and are as long as this
    // depth (or it is the root); if its first and last entries share the
    // one more, so do all (the list is sorted), and its children's entries,
    // which start at an entry longer than that, are one longer: so no read
    // of the walk passes the end of an entry.
    if (depth > 0 && lo < hi &&
        FList.EntryText(lo)[depth - 1] != FList.EntryText(hi - 1)[depth - 1])
        return false;
    const TChild* begin = FForkChildren.data() + FForks[fork].First;
    const TChild* end = begin + FForks[fork].Count;
    if (begin < end && static_cast<int>(begin->Start) < hi &&
        (static_cast<int>(begin->Start) < lo ||
         FList.EntryText(static_cast<int>(begin->Start))[depth] == 0))
        return false;
    return begin == end || static_cast<int>(end[-1].Start) <= hi;
}

bool TSuggester::OpenCache() {
    std::string dicFile;
    TDictionarySource source;
    // The structures of the list as loaded; its changes are applied after.
    if (!FList.LoadedAsRead(dicFile, source)) return false;
    const std::string path = DictionaryCachePath(dicFile, SuggestCacheSuffix);
    auto map = std::make_unique<TMappedFile>();
    if (path.empty() || !map->Open(path) || map->Size() < TSuggestCacheHeader::Size) return false;
    TSuggestCacheHeader header;
    std::memcpy(&header, map->Data(), sizeof header);
    const auto count = static_cast<std::uint64_t>(FList.LoadedCount());
    if (std::memcmp(header.Magic, SuggestMagic, sizeof SuggestMagic) != 0 ||
        header.ByteOrder != CacheByteOrderMark ||
        header.Version != TSuggestCacheHeader::CurrentVersion ||
        header.HeaderChecksum != HeaderChecksum(header) || header.Source != source ||
        header.Collation != FList.CollationKey() || header.Letters != LettersKey() ||
        header.EntryCount != count)
        return false;
    const std::uint64_t sizes[TSuggestCacheHeader::Sections] = {
        sizeof(TFork), sizeof(TChild), sizeof(std::uint32_t), 1, sizeof(std::uint64_t)};
    const unsigned char* at[TSuggestCacheHeader::Sections];
    std::uint64_t used = TSuggestCacheHeader::Size;
    for (std::size_t k = 0; k < TSuggestCacheHeader::Sections; ++k) {
        // Fork and entry numbers are 32 bits wide.
        if (header.Counts[k] > 0xFFFFFFFFull) return false;
        at[k] = map->Data() + used;
        used += Align8(header.Counts[k] * sizes[k]);
    }
    if (CacheFileSize(used) != map->Size() ||
        DictionaryChecksum(at[0], used - TSuggestCacheHeader::Size) != header.BodyChecksum)
        return false;

    // The walk stays inside the arrays and the list: each fork's children
    // follow the fork before's, start at entries in order, and lead only to
    // forks closed before it and not led to by another, so that no walk
    // goes round or twice through one. That a fork fits its entries is
    // checked when a walk first comes to it (ForkFits).
    const auto* forks = reinterpret_cast<const TFork*>(at[0]);
    const auto* children = reinterpret_cast<const TChild*>(at[1]);
    const std::uint64_t forkCount = header.Counts[0];
    std::uint64_t next = 0;
    std::vector<bool> linked(forkCount);
    for (std::uint64_t f = 0; f < forkCount; ++f) {
        if (forks[f].First != next || forks[f].Count > header.Counts[1] - next) return false;
        // Without branches: most caches are sound. NoFork + 1 is 0.
        std::uint32_t outside = 0;
        std::uint32_t before = 0;
        for (const TChild* c = children + next; c < children + next + forks[f].Count; ++c) {
            outside |= (c->Start > count) | (c->Start < before) |
                       (static_cast<std::uint32_t>(c->Fork + 1) > f);
            before = c->Start;
        }
        if (outside != 0) return false;
        for (const TChild* c = children + next; c < children + next + forks[f].Count; ++c) {
            if (c->Fork == NoFork) continue;
            if (linked[c->Fork]) return false;
            linked[c->Fork] = true;
        }
        next += forks[f].Count;
    }
    const auto* starts = reinterpret_cast<const std::uint32_t*>(at[2]);
    const auto* seen = reinterpret_cast<const std::uint64_t*>(at[4]);
    if (next != header.Counts[1] ||
        !FSounds.View(
            {{starts, header.Counts[2]}, {at[3], header.Counts[3]}, {seen, header.Counts[4]}}))
        return false;
    FForks.View(forks, forkCount);
    FForkChildren.View(children, header.Counts[1]);
    FUnchecked.assign(forkCount, true);
    FRoot = forkCount > 0 ? static_cast<std::uint32_t>(forkCount - 1) : NoFork;
    FForksBuilt = true;
    KeepCacheFile(path);
    FCache = std::move(map);
    FCached = true;
    FList.ReplayChanges(*this);
    return true;
}
