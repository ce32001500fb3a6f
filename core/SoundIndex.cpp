#include "core/SoundIndex.h"

#include "core/LangUnit.h"

#include <algorithm>
#include <bit>

namespace {

// FNV-1a over the code's classes, mixed at the end, since the hash is cut
// into bit fields.
const std::uint64_t HashStart = 14695981039346656037u;

std::uint64_t HashStep(std::uint64_t hash, char sound) {
    return (hash ^ static_cast<unsigned char>(sound)) * 1099511628211u;
}

std::uint64_t HashEnd(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53u;
    return hash ^ (hash >> 33);
}

std::uint64_t HashOfCode(std::string_view code) {
    std::uint64_t hash = HashStart;
    for (const char sound : code)
        hash = HashStep(hash, sound);
    return HashEnd(hash);
}

int BitWidth(int n) {
    return static_cast<int>(std::bit_width(static_cast<unsigned>(n)));
}

} // namespace

TSoundIndex::TSoundIndex(const TLangWordList& list, const std::array<char32_t, 256>& base,
                         const std::array<char, 256>& sound)
    : FList(list), FBase(base), FSound(sound) {}

template <class TEmit> void TSoundIndex::EachSound(const char* word, TEmit emit) const {
    const auto* w = reinterpret_cast<const unsigned char*>(word);
    char last = 0;
    for (std::size_t i = 0; w[i] != 0; ++i) {
        const char32_t letter = FBase[w[i]];
        const char32_t next = w[i + 1] != 0 ? FBase[w[i + 1]] : 0;
        char sound = FSound[w[i]];
        if (letter == U'c' && (next == U'e' || next == U'i' || next == U'y')) sound = 's';
        if (letter == U'p' && next == U'h') {
            sound = 'f';
            ++i;
        }
        if (i == 0 && sound == 0) sound = 'a';
        if (sound != 0 && sound != last && !emit(sound)) return;
        last = sound;
    }
}

std::string TSoundIndex::Code(const char* word) const {
    std::string code;
    EachSound(word, [&code](char sound) {
        code += sound;
        return true;
    });
    return code;
}

std::uint64_t TSoundIndex::HashOf(const char* word) const {
    std::uint64_t hash = HashStart;
    EachSound(word, [&hash](char sound) {
        hash = HashStep(hash, sound);
        return true;
    });
    return HashEnd(hash);
}

bool TSoundIndex::SizeFor(int count) {
    FCount = count;
    FBucketBits = std::max(1, BitWidth(count / 32));
    FSeenBits = std::max(6, BitWidth(count));
    // Room for an eighth more words before the tags must narrow.
    FIndexBits = BitWidth(count + count / 8 + 64);
    FClasses.assign(1, 'a');
    for (const char c : FSound) {
        if (c != 0 && FClasses.find(c) == std::string::npos) FClasses += c;
    }
    if (FIndexBits <= SlotBits) return true;
    FIndexBits = SlotBits;
    return false;
}

bool TSoundIndex::BuildSome(int entries) {
    const int count = FList.GetCount();
    // A list changed behind the index's back: the counts no longer fit it.
    if (FPhase != TPhase::Built && count != FCount) Restart();
    while (FPhase != TPhase::Built && entries > 0) {
        if (FNext == 0 && FPhase == TPhase::Counting) {
            FStarts.Clear();
            FSlots.Clear();
            FSeen.Clear();
            // A list too long for the slots gets an index that finds nothing.
            const bool fits = SizeFor(count);
            FStarts.Edit().assign((std::size_t{1} << FBucketBits) + 1, 0);
            FSeen.Edit().assign((std::size_t{1} << FSeenBits) / 64, 0);
            if (!fits) {
                FPhase = TPhase::Built;
                break;
            }
        }
        std::vector<std::uint32_t>& starts = FStarts.Edit();
        const int end = count - FNext > entries ? FNext + entries : count;
        entries -= end - FNext;
        for (int k = FNext; k < end; ++k) {
            const std::uint64_t hash = HashOf(FList.EntryText(k));
            if (FPhase == TPhase::Counting) {
                ++starts[Bucket(hash) + 1];
                MarkSeen(hash);
            } else {
                SetSlot(starts[Bucket(hash) + 1]++, static_cast<std::uint32_t>(k) | Tag(hash));
            }
        }
        FNext = end;
        if (FNext < count) break;
        FNext = 0;
        if (FPhase == TPhase::Counting) {
            // starts[b + 1] becomes where bucket b starts: its cursor for
            // the placing, which leaves it where b ends.
            std::uint32_t start = 0;
            for (std::size_t b = 1; b < starts.size(); ++b) {
                const std::uint32_t size = starts[b];
                starts[b] = start;
                start += size;
            }
            FSlots.Edit().assign(static_cast<std::size_t>(count) * SlotBytes, 0);
            FPhase = TPhase::Placing;
        } else {
            FPhase = TPhase::Built;
        }
    }
    return Built();
}

std::vector<int> TSoundIndex::Find(std::string_view code) const {
    std::vector<int> found;
    if (Built()) FindInto(code, HashOfCode(code), found);
    return found;
}

std::vector<int> TSoundIndex::FindNear(std::string_view code) const {
    std::vector<int> found;
    if (!Built()) return found;
    // The hash of each prefix, so that each edit hashes only what follows
    // it; a code is made only when its hash occurs.
    std::vector<std::uint64_t> prefix(code.size() + 1, HashStart);
    for (std::size_t i = 0; i < code.size(); ++i)
        prefix[i + 1] = HashStep(prefix[i], code[i]);
    // The codes whose hashes occur are looked up once all their buckets
    // are on their way to the cache, where they seldom are.
    struct TEdit {
        std::uint64_t Hash;
        std::size_t At;
        char Middle;
        std::size_t Skip;
    };
    std::vector<TEdit> edits;
    auto look = [&](std::size_t i, std::uint64_t hash, char middle, std::size_t skip) {
        for (std::size_t k = i + skip; k < code.size(); ++k)
            hash = HashStep(hash, code[k]);
        hash = HashEnd(hash);
        if (!Occurs(hash)) return;
        const unsigned char* bucket =
            FSlots.data() + std::size_t{FStarts[Bucket(hash)]} * SlotBytes;
        __builtin_prefetch(bucket);
        __builtin_prefetch(bucket + 64);
        edits.push_back({hash, i, middle, skip});
    };
    for (std::size_t i = 0; i <= code.size(); ++i) {
        if (i < code.size()) look(i, prefix[i], 0, 1);
        for (const char c : FClasses)
            look(i, HashStep(prefix[i], c), c, 0);
    }
    std::string edited;
    for (const TEdit& edit : edits) {
        edited.assign(code.substr(0, edit.At));
        if (edit.Middle != 0) edited += edit.Middle;
        edited.append(code.substr(edit.At + edit.Skip));
        FindInto(edited, edit.Hash, found);
    }
    // Two edits may reach one code ("kk" less either "k").
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void TSoundIndex::MarkSeen(std::uint64_t hash) {
    FSeen.Edit()[Seen(hash) / 64] |= std::uint64_t{1} << (Seen(hash) % 64);
}

bool TSoundIndex::Occurs(std::uint64_t hash) const {
    return (FSeen[Seen(hash) / 64] >> (Seen(hash) % 64) & 1) != 0;
}

void TSoundIndex::FindInto(std::string_view code, std::uint64_t hash,
                           std::vector<int>& found) const {
    if (!Occurs(hash)) return;
    const std::uint32_t b = Bucket(hash);
    const std::uint32_t tag = Tag(hash);
    // The entries of the slots whose tags match are fetched together
    // before any is read.
    std::array<int, 32> matches;
    for (std::uint32_t p = FStarts[b]; p < FStarts[b + 1];) {
        std::size_t count = 0;
        for (; p < FStarts[b + 1] && count < matches.size(); ++p) {
            const std::uint32_t slot = SlotAt(p);
            if ((slot & ~IndexMask()) != tag) continue;
            matches[count] = static_cast<int>(slot & IndexMask());
            __builtin_prefetch(FList.EntryText(matches[count++]));
        }
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t matched = 0;
            bool same = true;
            EachSound(FList.EntryText(matches[k]), [&](char sound) {
                same = matched < code.size() && code[matched++] == sound;
                return same;
            });
            if (same && matched == code.size()) found.push_back(matches[k]);
        }
    }
}

void TSoundIndex::Added(int index, const char* word) {
    if (!Built() || FList.GetCount() > static_cast<int>(IndexMask())) {
        Restart();
        return;
    }
    const auto at = static_cast<std::uint32_t>(index);
    std::vector<unsigned char>& slotBytes = FSlots.Edit();
    std::vector<std::uint32_t>& starts = FStarts.Edit();
    const std::size_t slots = slotBytes.size() / SlotBytes;
    for (std::size_t p = 0; p < slots; ++p) {
        const std::uint32_t slot = SlotAt(p);
        if ((slot & IndexMask()) >= at) SetSlot(p, slot + 1);
    }
    // Grown by a little, not doubled: the list may be millions of words.
    if (slotBytes.size() == slotBytes.capacity())
        slotBytes.reserve(slotBytes.size() + slotBytes.size() / 64 + 64 * SlotBytes);
    const std::uint64_t hash = HashOf(word);
    const std::uint32_t b = Bucket(hash);
    std::uint32_t place = starts[b];
    while (place < starts[b + 1] && (SlotAt(place) & IndexMask()) < at)
        ++place;
    slotBytes.insert(slotBytes.begin() + static_cast<std::ptrdiff_t>(place) * SlotBytes, SlotBytes,
                     0);
    SetSlot(place, at | Tag(hash));
    for (std::size_t k = b + 1; k < starts.size(); ++k)
        ++starts[k];
    MarkSeen(hash);
}

void TSoundIndex::Deleted(int index) {
    if (!Built()) {
        Restart();
        return;
    }
    // The word is gone from the list, so its entry is found by its number.
    // Its hash stays marked as seen, which costs a look-up at most.
    const auto at = static_cast<std::uint32_t>(index);
    std::vector<unsigned char>& slotBytes = FSlots.Edit();
    std::vector<std::uint32_t>& starts = FStarts.Edit();
    const std::size_t slots = slotBytes.size() / SlotBytes;
    std::size_t place = slots;
    for (std::size_t p = 0; p < slots; ++p) {
        const std::uint32_t slot = SlotAt(p);
        if ((slot & IndexMask()) == at)
            place = p;
        else if ((slot & IndexMask()) > at)
            SetSlot(p, slot - 1);
    }
    if (place == slots) return;
    const auto first = slotBytes.begin() + static_cast<std::ptrdiff_t>(place) * SlotBytes;
    slotBytes.erase(first, first + SlotBytes);
    // The bucket that held it is the last one starting at or before it.
    const auto after = std::upper_bound(starts.begin(), starts.end(), place);
    for (auto k = after; k != starts.end(); ++k)
        --*k;
}

void TSoundIndex::Restart() {
    FPhase = TPhase::Counting;
    FNext = 0;
    FStarts.Clear();
    FSlots.Clear();
    FSeen.Clear();
}

std::size_t TSoundIndex::MemoryBytes() const {
    return FStarts.OwnBytes() + FSlots.OwnBytes() + FSeen.OwnBytes();
}

TSoundIndex::TArrays TSoundIndex::Arrays() const {
    if (!Built()) return {};
    return {{FStarts.data(), FStarts.size()},
            {FSlots.data(), FSlots.size()},
            {FSeen.data(), FSeen.size()}};
}

bool TSoundIndex::View(const TArrays& arrays) {
    Restart();
    // The list as loaded: its changes are applied after.
    const int count = FList.LoadedCount();
    const bool fits = SizeFor(count);
    const auto n = static_cast<std::size_t>(count);
    const std::span<const std::uint32_t> starts = arrays.Starts;
    // Every look-up stays inside the arrays and finds entries of the list.
    bool ok = starts.size() == (std::size_t{1} << FBucketBits) + 1 && starts.front() == 0 &&
              starts.back() == (fits ? n : 0) && arrays.Slots.size() == starts.back() * SlotBytes &&
              arrays.Seen.size() == (std::size_t{1} << FSeenBits) / 64;
    for (std::size_t b = 1; ok && b < starts.size(); ++b)
        ok = starts[b - 1] <= starts[b];
    if (!ok) return false;
    // Without branches, as SlotAt reads them.
    std::uint32_t outside = 0;
    const std::uint32_t mask = IndexMask();
    const unsigned char* end = arrays.Slots.data() + arrays.Slots.size();
    for (const unsigned char* s = arrays.Slots.data(); s < end; s += SlotBytes)
        outside |= ((s[0] | s[1] << 8 | static_cast<std::uint32_t>(s[2]) << 16) & mask) >= n;
    if (outside != 0) return false;
    FStarts.View(starts.data(), starts.size());
    FSlots.View(arrays.Slots.data(), arrays.Slots.size());
    FSeen.View(arrays.Seen.data(), arrays.Seen.size());
    FPhase = TPhase::Built;
    return true;
}
