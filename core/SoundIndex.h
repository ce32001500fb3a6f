#pragma once

#include "core/LangUnit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The entries of a word list grouped by how they sound, so that a spelling
// far from its word in letters but not in sound ("beaurocracy" for
// "bureaucracy") is found without a walk that wide.
//
// An entry's sound code keeps one class per consonant sound (and the first
// letter's, a vowel as 'a'), from the language's own letters. The index
// holds each entry's number once, in three bytes, grouped in buckets of 16
// to 32 by a hash of its code, in list order within a bucket; the bits the
// number leaves free hold a tag of that hash, so that a look-up seldom
// reads a word. A bit or two an entry tell which hashes occur at all, so
// that looking up the many codes near a word seldom touches a bucket. In
// all about three and a half bytes an entry. A list grown by an eighth
// since the index was built has it built again; one of more than about
// fourteen million words gets an index that finds nothing.
//
// It is built by two passes over the list (counting, then placing), which
// go in slices, and follows every word added or deleted; one added or
// deleted before it is built starts it again. Or it views the arrays of an
// index built before for the same list (a mapped cache), copied at the
// first change.
class TSoundIndex {
public:
    // base: each byte's letter without its marks, in lower case; sound: that
    // letter's sound class, 0 for a vowel or a silent letter. Both are kept
    // by reference and must outlive the index.
    TSoundIndex(const TLangWordList& list, const std::array<char32_t, 256>& base,
                const std::array<char, 256>& sound);

    // The sound code of a word in the list's code page, in either case.
    std::string Code(const char* word) const;

    // Goes on building for up to entries entries; whether it is built.
    bool BuildSome(int entries);
    bool Built() const { return FPhase == TPhase::Built; }
    // The entries whose code is code, in list order; none before it is
    // built.
    std::vector<int> Find(std::string_view code) const;
    // The entries whose code is code with one class left out or added (a
    // sound the word lacks or has too many), in list order, each once.
    std::vector<int> FindNear(std::string_view code) const;

    void Added(int index, const char* word);
    void Deleted(int index);
    // Builds again from the start: the entries are not those it read.
    void Restart();
    // The memory it holds of its own (none for viewed arrays).
    std::size_t MemoryBytes() const;

    // The arrays of the built index; none before it is built.
    struct TArrays {
        std::span<const std::uint32_t> Starts;
        std::span<const unsigned char> Slots;
        std::span<const std::uint64_t> Seen;
    };
    TArrays Arrays() const;
    // Takes the arrays that Arrays gave for this list and these letters,
    // which must stay until the index goes or changes; false when they
    // cannot be those of this list (nothing then changes but a restart).
    bool View(const TArrays& arrays);

private:
    enum class TPhase { Counting, Placing, Built };

    // Calls emit with each class of the word's code (NUL-terminated) while
    // it returns true.
    template <class TEmit> void EachSound(const char* word, TEmit emit) const;
    // Sizes the index for count entries; false when it cannot hold them.
    bool SizeFor(int count);
    std::uint64_t HashOf(const char* word) const;
    // Whether a code of this hash may occur; one that does, surely.
    bool Occurs(std::uint64_t hash) const;
    void MarkSeen(std::uint64_t hash);
    void FindInto(std::string_view code, std::uint64_t hash, std::vector<int>& found) const;
    // The hash's top bits choose the bucket, its middle ones the bit that
    // says it occurs, its low ones the tag.
    std::uint32_t Bucket(std::uint64_t hash) const {
        return static_cast<std::uint32_t>(hash >> (64 - FBucketBits));
    }
    std::uint64_t Seen(std::uint64_t hash) const {
        return (hash >> 16) & ((std::uint64_t{1} << FSeenBits) - 1);
    }
    static constexpr int SlotBytes = 3;
    static constexpr int SlotBits = 8 * SlotBytes;
    std::uint32_t IndexMask() const { return (1u << FIndexBits) - 1; }
    std::uint32_t Tag(std::uint64_t hash) const {
        return (static_cast<std::uint32_t>(hash) << FIndexBits) & ((1u << SlotBits) - 1);
    }
    std::uint32_t SlotAt(std::size_t p) const {
        const unsigned char* s = FSlots.data() + p * SlotBytes;
        return s[0] | s[1] << 8 | static_cast<std::uint32_t>(s[2]) << 16;
    }
    void SetSlot(std::size_t p, std::uint32_t value) {
        unsigned char* s = FSlots.Edit().data() + p * SlotBytes;
        s[0] = static_cast<unsigned char>(value);
        s[1] = static_cast<unsigned char>(value >> 8);
        s[2] = static_cast<unsigned char>(value >> 16);
    }

    const TLangWordList& FList;
    const std::array<char32_t, 256>& FBase;
    const std::array<char, 256>& FSound;
    TPhase FPhase = TPhase::Counting;
    // The next entry of the pass under way, and the list's size when the
    // build began.
    int FNext = 0;
    int FCount = 0;
    int FBucketBits = 1;
    int FSeenBits = 1;
    int FIndexBits = SlotBits;
    // The classes that codes are made of.
    std::string FClasses;
    // Bucket b holds slots FStarts[b] to FStarts[b + 1] - 1 of FSlots,
    // each an entry's number and tag. While placing, FStarts[b + 1] is
    // where b's next entry goes.
    TCopyOnWrite<std::vector<std::uint32_t>> FStarts;
    TCopyOnWrite<std::vector<unsigned char>> FSlots;
    TCopyOnWrite<std::vector<std::uint64_t>> FSeen;
};
