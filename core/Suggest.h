#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DictionaryCache.h"
#include "core/LangUnit.h"
#include "core/SoundIndex.h"

// Ranked corrections for a word that a word list lacks.
//
// The list is sorted, so the entries that share a prefix lie together: the
// suggester walks it as a trie, computing one row of a weighted edit
// distance per prefix and leaving every prefix that is already too far from
// the word. Besides its letter tables it keeps the children of the trie's
// large nodes and the entries grouped by sound code (TSoundIndex), both
// made by passes over the list and kept in step with every word added or
// deleted. Until the first is done the children are found in the list
// itself, slower but with the same result; until the second is done the
// far sound-alikes below are missing. With a cache folder set
// (DictionaryCache.h), both are written to a cache once done for a list
// that is its dictionary file as read, and a later suggester for that
// file's same version and the same letters maps them from there at once
// (copied at the first word added or deleted).
//
// Costs are in tenths of an edit: a letter left out, added, changed or two
// letters swapped cost about ten each, less when the change is a doubled or
// undoubled letter, a vowel for a vowel, a sound-alike or a missing accent,
// more at the first letter; a tenth more for each difference of the words'
// sound codes. Suggestions are at most two edits away (three for a long word
// that nothing nearer matches), or four for an entry of the same sound code
// ("beaurocracy" -> "bureaucracy") or, when the walk finds few words, of a
// code with one sound more or less; or the word split in two known words
// ("alot" -> "a lot"), which ranks after the words one edit away.
//
// The word's case pattern is kept (Capitalised or UPPER), but only where
// the list's Contains accepts the form; otherwise the entry is offered as it
// is. Bytes are those of the language's code page.
class TSuggester : public TWordListObserver {
public:
    // Follows the list's additions until destroyed; the list must outlive it.
    explicit TSuggester(TLangWordList& list);
    ~TSuggester() override;
    TSuggester(const TSuggester&) = delete;
    TSuggester& operator=(const TSuggester&) = delete;

    // Up to max suggestions, best first; none for the empty word. Faster
    // once the trie's large nodes are listed (Prepare), right without.
    std::vector<std::string> Suggest(const std::string& word, std::size_t max = 10);

    // Lists the trie's large nodes: a pass over the list.
    void Prepare();
    // Goes on with that pass for up to entries entries, so that a window can
    // do it in slices while idle; whether it is done. A word added or
    // deleted meanwhile starts the pass again.
    bool PrepareSome(int entries);
    // The bytes the suggester holds besides the list, a mapped cache's left
    // out (its pages are the file's).
    std::size_t MemoryBytes() const;
    // Whether the structures came from the cache, unchanged since.
    bool FromCache() const { return FCached && FCache; }
    // Whether they came from the cache, changed since or not.
    bool MappedCache() const { return FCache != nullptr; }
    // Writes the structures to the cache when the pass is done and the list
    // is its dictionary file as read (and the cache does not hold them
    // already); whether it did. A failure changes nothing but speed.
    bool WriteCache();

    void WordAdded(int index, const std::string& word) override;
    void WordDeleted(int index) override;
    void ListReloaded() override;

private:
    // A word found: its cost, its entry (-1 for a split), its text once
    // read, and the edits between its sound code and the word's once taken.
    struct TCandidate {
        int Cost;
        int Index;
        std::string Text;
        int Sound = -1;
    };
    // A child of a large trie node: the index of its first entry, its own
    // node when that is large too, the classes (FClass) of the letters its
    // entries have after its byte, its byte, and the lengths of its shortest
    // and longest entries (at most 255). After a deletion the classes and
    // lengths may be more than the entries left have. These and TFork go
    // into the cache as they are: a change of their meaning raises its
    // version (Suggest.h).
    struct TChild {
        std::uint32_t Start;
        std::uint32_t Fork;
        std::uint32_t Below;
        unsigned char Byte;
        std::uint8_t Shortest;
        std::uint8_t Longest;
        // Written as 0, so that a cache holds no stray byte.
        std::uint8_t Spare = 0;
    };
    // A trie node with many entries below it: its children, in collation
    // order, are FForkChildren[First, First + Count). A child ends where the
    // next one starts, the last one where the node ends.
    struct TFork {
        std::uint32_t First;
        std::uint32_t Count;
    };
    struct TWalk;
    // A set of folded bytes.
    struct TByteSet {
        bool All = false;
        std::array<std::uint64_t, 4> Bits{};
        void Add(unsigned char b) { Bits[b >> 6] |= std::uint64_t{1} << (b & 63); }
        bool Has(unsigned char b) const { return All || (Bits[b >> 6] >> (b & 63) & 1) != 0; }
        void AddAll(const std::array<std::uint64_t, 4>& bits) {
            for (std::size_t k = 0; k < Bits.size(); ++k)
                Bits[k] |= bits[k];
        }
    };
    // A node of the trie that the pass has entered and not yet left.
    struct TOpen {
        int Start = 0;
        std::vector<TChild> Children;
    };
    // Where a pass in slices stands: the next entry, the open nodes and the
    // entry before the next one.
    struct TBuild {
        int Next = 0;
        std::vector<TOpen> Open;
        std::size_t Depth = 0;
        std::string Prev;
    };

    void DropForks();
    // Maps the structures from the cache when it holds them for this list
    // and these letters.
    bool OpenCache();
    // Whether a fork mapped from a cache fits the list's entries [lo, hi)
    // below a prefix of length depth, its parent's fitting.
    bool ForkFits(std::uint32_t fork, int lo, int hi, std::size_t depth) const;
    // A key of the letter tables and layouts that the structures depend on.
    std::uint64_t LettersKey() const;
    template <class TPred> int FirstWhere(int lo, int hi, TPred pred) const;
    // The folded bytes that can extend the prefix and stay in reach: a
    // cheap test that spares scoring the other children of a node.
    void InReach(const TWalk& walk, std::size_t depth, TByteSet& out) const;
    // The same for a narrow word, given the row's budget.
    void InReachWhole(const TWalk& walk, std::size_t depth, int budget, TByteSet& out) const;
    // Computes the row of the prefix extended by byte; whether it is in reach.
    bool Score(TWalk& walk, std::size_t depth, unsigned char byte) const;
    // The same for a word too long to score its rows whole, given the
    // folded byte and the one before it.
    bool ScoreBanded(TWalk& walk, std::size_t depth, unsigned char c, unsigned char prev) const;
    // Whether the entry's length and letters let it end in reach, scored
    // from the first row.
    bool EntryInReach(const TWalk& walk, int index) const;
    // Whether entries of the child's lengths and letters can still end in
    // reach, its row scored, for a word too long to score its rows whole.
    bool RestInReach(const TWalk& walk, std::size_t depth, const TChild& child) const;
    // Walks the entries [lo, hi) below the prefix of length depth, none of
    // them shorter than shortest.
    void Walk(TWalk& walk, int lo, int hi, std::size_t depth, std::uint32_t fork,
              std::size_t shortest = 0) const;
    // The walk below a small node: its entries one by one, each scored from
    // where it parts from the one before.
    void WalkEntries(TWalk& walk, int lo, int hi, std::size_t depth) const;
    void AddCandidate(TWalk& walk, int index, int cost) const;
    void AddSplits(const std::string& lower, std::vector<TCandidate>& out) const;
    // Entries that sound like the word, scored as the walk scores, further out.
    void AddSoundAlikes(TWalk& walk, std::size_t max) const;
    std::string Folded(std::string text) const;
    // A key of how a word sounds, in either case: one class a consonant
    // sound, vowels left out but the first.
    std::string SoundCode(const std::string& word) const;

    TLangWordList& FList;
    // Lower-case form of each byte, and the cost of writing b where a is
    // meant, both in lower case.
    std::array<unsigned char, 256> FFold{};
    std::array<std::array<std::uint8_t, 256>, 256> FSubCost{};
    // Each byte's letter without its marks, and its sound class.
    std::array<char32_t, 256> FBase{};
    std::array<char, 256> FSound{};
    // For each folded byte, the bytes that cost less than an edit to write
    // for it, cheapest first.
    struct TNear {
        unsigned char Byte;
        std::uint8_t Cost;
    };
    std::array<std::vector<TNear>, 256> FNear;
    // Each byte's class, one bit: the letters of one base letter share one,
    // and all but the first 31 bases (from the top of the code page, where
    // a language's own letters lie) share the last, with the other bytes.
    std::array<std::uint32_t, 256> FClass{};
    // The large nodes of the trie, the root last, once the pass is done.
    TCopyOnWrite<std::vector<TFork>> FForks;
    std::uint32_t FRoot = 0xFFFFFFFFu;
    TCopyOnWrite<std::vector<TChild>> FForkChildren;
    bool FForksBuilt = false;
    std::unique_ptr<TBuild> FBuild;
    TSoundIndex FSounds;
    // The cache the structures are mapped from, if any.
    std::unique_ptr<TMappedFile> FCache;
    // The cache holds the structures as they are.
    bool FCached = false;
    // The forks mapped from the cache that no walk has come to yet, and
    // whether a walk found one that does not fit the list.
    mutable std::vector<bool> FUnchecked;
    mutable bool FDamaged = false;
};

// The layout of a suggester's cache file: this header, then at its Size the
// sections (the forks, their children, and the sound index's bucket starts,
// slots and seen bits), each starting at a multiple of eight. A file of more
// than half a huge page ends with zeros up to a multiple of it.
struct TSuggestCacheHeader {
    // Raised whenever what the structures mean changes without their sizes
    // (a field of TChild, what the pass or the sound index put where).
    static constexpr std::uint32_t CurrentVersion = 3;
    static constexpr std::size_t Size = 256;
    static constexpr std::size_t Sections = 5;

    char Magic[8];
    std::uint32_t ByteOrder;
    std::uint32_t Version;
    TDictionarySource Source;
    std::uint64_t Collation;
    std::uint64_t Letters;
    std::uint64_t EntryCount;
    // Of each section, in elements.
    std::uint64_t Counts[Sections];
    // Of the sections, their padding to eight bytes included.
    std::uint64_t BodyChecksum;
    // Of the header's bytes before this field.
    std::uint64_t HeaderChecksum;
};
