#include "core/Suggest.h"

#include "core/LangUnit.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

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
// An error at the first letter is rarer than one further on.
const int FirstLetterCost = 3;
// A split ranks after the words one edit away.
const int SplitCost = 12;
const std::size_t MinSplitWord = 4;
// One edit is searched first; two only when one gives too few words, and
// never for words this short, where two edits reach almost anything.
const int OneEdit = 10;
const int TwoEdits = 20;
const std::size_t ShortWord = 2;
// The second edit is looked for only after the first letters, which people
// seldom get wrong twice: this keeps the search of a large list short.
const std::size_t SureDepth = 4;
// A long word that nothing two edits away matches gets a third pass, three
// edits wide and two in the first letters, as far-off spellings of long
// words ("maintainence") still have one obvious answer.
const int ThreeEdits = 30;
const int SureInThirdPass = 20;
const std::size_t ThirdPassWord = 7;
// Longer words get no suggestions: no dictionary entry is that long.
const std::size_t LongestWord = 100;
// A node of the trie with this many entries below it keeps a list of its
// children; smaller ones are read from the entries themselves.
const int ForkSize = 16;
// A cell of a row that the walk leaves out, too far from the diagonal.
const int Unreachable = 1 << 20;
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

// Edits between two short strings, one each.
int Distance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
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
    auto pairs = [](const std::string& s) {
        std::vector<std::uint16_t> v;
        unsigned prev = 0;
        for (unsigned char c : s) {
            v.push_back(static_cast<std::uint16_t>(prev << 8 | c));
            prev = c;
        }
        v.push_back(static_cast<std::uint16_t>(prev << 8));
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::uint16_t> pa = pairs(a);
    const std::vector<std::uint16_t> pb = pairs(b);
    int common = 0;
    for (std::size_t i = 0, j = 0; i < pa.size() && j < pb.size();) {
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
    std::vector<std::vector<int>> Rows;
    // The bytes of the prefix being walked.
    std::vector<unsigned char> Path;
    // The cost of leaving out each letter of Word.
    std::vector<int> DropCost;
    int Budget = 0;
    int SureBudget = OneEdit + FirstLetterCost;
    std::size_t Keep = 0;
    std::vector<TCandidate> Found;
    // The cost of writing each letter of Word as a given byte, made the
    // first time the byte comes up.
    std::vector<std::uint8_t> Sub;
    std::array<bool, 256> HasSub{};
    template <class TCost> const std::uint8_t* SubRow(unsigned char c, TCost cost) {
        const std::size_t n = Word.size();
        std::uint8_t* out = Sub.data() + c * n;
        if (!HasSub[c]) {
            HasSub[c] = true;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = cost(i);
        }
        return out;
    }
};

TSuggester::TSuggester(TLangWordList& list) : FList(list) {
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
        }
    }
}

TSuggester::~TSuggester() {
    if (FList.Observer == this) FList.Observer = nullptr;
}

std::size_t TSuggester::MemoryBytes() const {
    return sizeof(*this) + FForks.capacity() * sizeof(TFork) +
           FForkChildren.capacity() * sizeof(TChild);
}

void TSuggester::Prepare() {
    PrepareSome(std::numeric_limits<int>::max());
}

std::vector<std::string> TSuggester::Suggest(const std::string& word, std::size_t max) {
    const std::size_t n = word.size();
    if (n == 0 || n > LongestWord || max == 0) return {};
    TWalk walk;
    walk.Keep = max;
    walk.Sub.resize(256 * n);
    for (unsigned char c : word)
        walk.Word += static_cast<char>(FFold[c]);
    const auto* q = Bytes(walk.Word.c_str());
    walk.DropCost.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        walk.DropCost[i] =
            (i > 0 && q[i] == q[i - 1] ? DoubledCost : EditCost) + (i == 0 ? FirstLetterCost : 0);
    std::vector<int> first(n + 1);
    for (std::size_t i = 1; i <= n; ++i)
        first[i] = first[i - 1] + walk.DropCost[i - 1];
    walk.Rows.push_back(first);

    const int count = FList.GetCount();
    const std::uint32_t root = FForksBuilt ? FRoot : NoFork;
    for (const int budget : {OneEdit, TwoEdits}) {
        if (budget > OneEdit && n <= ShortWord) break;
        walk.Budget = budget;
        walk.Found.clear();
        Walk(walk, 0, count, 0, root);
        if (walk.Found.size() >= max) break;
    }
    if (walk.Found.empty() && n >= ThirdPassWord) {
        walk.Budget = ThreeEdits;
        walk.SureBudget = SureInThirdPass;
        Walk(walk, 0, count, 0, root);
    }
    AddSplits(walk.Word, walk.Found);
    // A pass not yet done goes on by a slice, so that it ends even when
    // nobody drives it (after the list is read again, say).
    if (!FForksBuilt) PrepareSome(SuggestSlice);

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
        std::string folded = c.Text;
        for (char& ch : folded)
            ch = static_cast<char>(FFold[static_cast<unsigned char>(ch)]);
        const int caseMismatch = lowerWord && folded != c.Text ? 1 : 0;
        const int lengthDiff =
            std::abs(static_cast<int>(c.Text.size()) - static_cast<int>(word.size()));
        const int sound = SoundCodeCost * Distance(wordCode, SoundCode(folded));
        ranked.push_back({c.Cost + sound, caseMismatch, CommonPairs(walk.Word, folded), lengthDiff,
                          c.Index, &c});
    }
    std::sort(ranked.begin(), ranked.end(), [](const TRanked& a, const TRanked& b) {
        if (a.Cost != b.Cost) return a.Cost < b.Cost;
        if (a.CaseMismatch != b.CaseMismatch) return a.CaseMismatch < b.CaseMismatch;
        if (a.Common != b.Common) return a.Common > b.Common;
        if (a.LengthDiff != b.LengthDiff) return a.LengthDiff < b.LengthDiff;
        return a.Index < b.Index;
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

std::string TSuggester::SoundCode(const std::string& folded) const {
    std::string code;
    char last = 0;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const char32_t letter = FBase[static_cast<unsigned char>(folded[i])];
        const char32_t next =
            i + 1 < folded.size() ? FBase[static_cast<unsigned char>(folded[i + 1])] : 0;
        char sound = FSound[static_cast<unsigned char>(folded[i])];
        if (letter == U'c' && (next == U'e' || next == U'i' || next == U'y')) sound = 's';
        if (letter == U'p' && next == U'h') {
            sound = 'f';
            ++i;
        }
        if (i == 0 && sound == 0) sound = 'a';
        if (sound != 0 && sound != last) code += sound;
        last = sound;
    }
    return code;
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

bool TSuggester::Score(TWalk& walk, std::size_t depth, unsigned char byte) const {
    const std::size_t n = walk.Word.size();
    const auto* q = Bytes(walk.Word.c_str());
    const unsigned char c = FFold[byte];
    const unsigned char prev = depth > 0 ? FFold[walk.Path[depth - 1]] : 0;
    const int* row = walk.Rows[depth].data();
    int* next = walk.Rows[depth + 1].data();
    const int* before = depth > 0 ? walk.Rows[depth - 1].data() : nullptr;
    const std::uint8_t* sub = walk.SubRow(c, [&](std::size_t i) { return FSubCost[q[i]][c]; });
    const int insert =
        (depth > 0 && c == prev ? DoubledCost : LeftOutCost) + (depth == 0 ? FirstLetterCost : 0);
    // Only the cells near the diagonal can be in reach: each step off it
    // costs at least a doubled letter.
    const std::size_t reach = static_cast<std::size_t>(walk.Budget / DoubledCost);
    const std::size_t lo = depth + 1 > reach + 1 ? depth + 1 - reach : 1;
    const std::size_t hi = std::min(n, depth + 1 + reach);
    next[0] = row[0] + insert;
    int best = next[0];
    if (lo > 1) next[lo - 1] = Unreachable;
    for (std::size_t i = lo; i <= hi; ++i) {
        int change = sub[i - 1];
        if (change > 0 && i == 1 && depth == 0) change += FirstLetterCost;
        int cost =
            std::min({row[i - 1] + change, row[i] + insert, next[i - 1] + walk.DropCost[i - 1]});
        if (before && i >= 2 && q[i - 1] == prev && q[i - 2] == c && c != prev)
            cost = std::min(cost, before[i - 2] + SwapCost);
        next[i] = cost;
        best = std::min(best, cost);
    }
    if (hi < n) next[hi + 1] = Unreachable;
    const int budget = depth + 1 < SureDepth ? std::min(walk.Budget, walk.SureBudget) : walk.Budget;
    // A swap of this letter with the next one reaches past this row.
    for (std::size_t i = std::max<std::size_t>(2, lo + 1); i <= hi + 1 && i <= n && best > budget;
         ++i) {
        if (q[i - 1] == c) best = std::min(best, row[i - 2] + SwapCost);
    }
    return best <= budget;
}

void TSuggester::Walk(TWalk& walk, int lo, int hi, std::size_t depth, std::uint32_t fork) const {
    const std::size_t n = walk.Word.size();
    auto at = [this, depth](int k) { return Bytes(FList.EntryText(k))[depth]; };
    // Entries that end here sort first; equal ones count once.
    if (lo < hi && at(lo) == 0) {
        // The last cell is filled only when near the diagonal.
        const bool near = n <= depth + static_cast<std::size_t>(walk.Budget / DoubledCost) &&
                          depth <= n + static_cast<std::size_t>(walk.Budget / DoubledCost);
        const int cost = near ? walk.Rows[depth][n] : Unreachable;
        if (cost <= walk.Budget) AddCandidate(walk, lo, cost);
        lo = FirstWhere(lo, hi, [&](int k) { return at(k) != 0; });
    }
    if (lo >= hi) return;
    if (walk.Rows.size() < depth + 2) walk.Rows.emplace_back(n + 1);
    if (walk.Path.size() < depth + 1) walk.Path.push_back(0);

    if (fork != NoFork) {
        // Each child is scored first; only those in reach are walked.
        const TChild* children = FForkChildren.data() + FForks[fork].First;
        const std::size_t count = FForks[fork].Count;
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char byte = children[k].Byte;
            if (!Score(walk, depth, byte)) continue;
            const int end = k + 1 < count ? static_cast<int>(children[k + 1].Start) : hi;
            walk.Path[depth] = byte;
            Walk(walk, static_cast<int>(children[k].Start), end, depth + 1, children[k].Fork);
        }
        return;
    }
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
    if (FForksBuilt) return true;
    if (!FBuild) {
        FBuild = std::make_unique<TBuild>();
        FBuild->Open.resize(1);
        FForks.clear();
        FForkChildren.clear();
    }
    std::vector<TOpen>& open = FBuild->Open;
    // Children close before their parent, which links them in.
    auto close = [&](std::size_t depth, int end) {
        const TOpen& node = open[depth];
        if (end - node.Start < ForkSize) return;
        FForks.push_back({static_cast<std::uint32_t>(FForkChildren.size()),
                          static_cast<std::uint32_t>(node.Children.size())});
        FForkChildren.insert(FForkChildren.end(), node.Children.begin(), node.Children.end());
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
            open[d].Children.push_back({static_cast<std::uint32_t>(k), NoFork, e[d]});
            if (open.size() < d + 2) open.emplace_back();
            open[d + 1].Start = k;
            open[d + 1].Children.clear();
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
    FForksBuilt = true;
    FBuild.reset();
    return true;
}

void TSuggester::DropForks() {
    FForksBuilt = false;
    FBuild.reset();
    FForks.clear();
    FForkChildren.clear();
    FRoot = NoFork;
}

void TSuggester::ListReloaded() {
    // The forks index the old entries.
    DropForks();
}

void TSuggester::WordAdded(int index, const std::string& word) {
    // A pass half done has read entries that have moved: it starts again.
    if (FBuild) DropForks();
    const auto at = static_cast<std::uint32_t>(index);
    for (TChild& child : FForkChildren) {
        if (child.Start >= at) ++child.Start;
    }
    // The child on the new word's path starts at it at the latest; a fork
    // that lacks that child gets a new list, at the end of the pool.
    const std::int32_t* weight = FList.Lang.Weights.data();
    std::uint32_t fork = FRoot;
    for (std::size_t d = 0; d < word.size() && fork != NoFork; ++d) {
        const auto byte = static_cast<unsigned char>(word[d]);
        TFork& node = FForks[fork];
        const auto first = FForkChildren.begin() + node.First;
        const auto last = first + node.Count;
        const auto child =
            std::find_if(first, last, [byte](const TChild& c) { return c.Byte == byte; });
        if (child != last) {
            child->Start = std::min(child->Start, at);
            fork = child->Fork;
            continue;
        }
        std::vector<TChild> children(first, last);
        children.insert(
            std::find_if(children.begin(), children.end(),
                         [&](const TChild& c) { return weight[c.Byte] > weight[byte]; }),
            TChild{at, NoFork, byte});
        node.First = static_cast<std::uint32_t>(FForkChildren.size());
        node.Count = static_cast<std::uint32_t>(children.size());
        FForkChildren.insert(FForkChildren.end(), children.begin(), children.end());
        break;
    }
}

void TSuggester::WordDeleted(int index) {
    if (FBuild) DropForks();
    // A child left empty starts where its next sibling does, and stays
    // there, which is where a word added to it again goes.
    const auto at = static_cast<std::uint32_t>(index);
    for (TChild& child : FForkChildren) {
        if (child.Start > at) --child.Start;
    }
}

void TSuggester::AddCandidate(TWalk& walk, int index, int cost) const {
    walk.Found.push_back({cost, index, {}});
    // Enough words this good: tighten the budget to the last one kept.
    if (walk.Found.size() < walk.Keep * 2) return;
    std::stable_sort(walk.Found.begin(), walk.Found.end(),
                     [](const TCandidate& a, const TCandidate& b) { return a.Cost < b.Cost; });
    const int worst = walk.Found[walk.Keep - 1].Cost;
    std::size_t keep = walk.Keep;
    while (keep < walk.Found.size() && walk.Found[keep].Cost <= worst)
        ++keep;
    // Many ties: keep the first ones and look only for better words.
    if (keep >= walk.Keep * 4) {
        keep = walk.Keep * 2;
        walk.Budget = worst - 1;
    } else {
        walk.Budget = worst;
    }
    walk.Found.resize(keep);
}

void TSuggester::AddSplits(const std::string& lower, std::vector<TCandidate>& out) const {
    if (lower.size() < MinSplitWord) return;
    for (std::size_t k = 1; k < lower.size(); ++k) {
        const std::string left = lower.substr(0, k);
        const std::string right = lower.substr(k);
        if (!FList.Contains(left) || !FList.Contains(right)) continue;
        out.push_back({SplitCost, -1, left + " " + right});
    }
}
