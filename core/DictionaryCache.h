#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

class TMappedFile;

// A compiled dictionary: the arrays of a loaded word list (its text with the
// line ends made NULs, the sorted entries and the hash index) written to a
// file that later starts map straight into memory instead of reading and
// sorting the dictionary again. The dictionary file stays the only source of
// truth: a cache is used only while the file has the size, time in
// nanoseconds, inode and device it was built from, and only for the same
// collation and layout; neither file is read whole to tell. A cache that is
// missing, stale, cut short or of another version is refused (and rebuilt by
// the next load); the list bounds every offset it takes from one, so a
// damaged body cannot make it read outside the file. One that cannot be
// written changes nothing but speed.

// Where caches are kept; empty (the default) keeps none. Dictionaries
// smaller than smallest bytes are not cached: they load in no time anyway.
void SetDictionaryCacheDir(const std::string& dir, std::uint64_t smallest = 0);
const std::string& DictionaryCacheDir();
std::uint64_t SmallestCachedDictionary();

// What the programs pass as smallest: below it a load takes well under a
// millisecond.
inline constexpr std::uint64_t CacheWorthySize = 64 * 1024;

// A fast checksum (not a cryptographic one), fed in pieces of any size. It
// takes 64 bytes a step in eight lanes, with vector instructions where the
// processor has them; the value is the same either way.
class TDictionaryChecksum {
public:
    static constexpr std::size_t StripeSize = 64;

    // portable: without vector instructions, whatever the processor.
    explicit TDictionaryChecksum(bool portable = false) : FPortable(portable) {}
    void Update(const void* data, std::size_t size);
    std::uint64_t Value() const;

private:
    std::uint64_t FLanes[8] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                               0x082EFA98EC4E6C89ull, 0x452821E638D01377ull, 0xBE5466CF34E90C6Cull,
                               0xC0AC29B7C97C50DDull, 0x3F84D5B5B5470917ull};
    // Which of the stripes of a block comes next (each has its own keys).
    unsigned FPhase = 0;
    unsigned char FPending[StripeSize] = {};
    std::size_t FPendingSize = 0;
    std::uint64_t FTotal = 0;
    bool FPortable;
};

std::uint64_t DictionaryChecksum(const void* data, std::size_t size);
// The same without vector instructions, whatever the processor (for tests).
std::uint64_t PortableDictionaryChecksum(const void* data, std::size_t size);

// The dictionary file as it stood when it was read.
struct TDictionarySource {
    std::uint64_t Size = 0;
    std::uint64_t MTimeNs = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Device = 0;
    // The last change of the file's status: no program can set it, so a
    // file rewritten and given its old time back still differs.
    std::uint64_t CTimeNs = 0;
    std::uint64_t Checksum = 0;
    bool operator==(const TDictionarySource&) const = default;
};

// The identity of a file as a cache records it (its checksum comes later).
TDictionarySource SourceOf(const struct stat& info);

// The arrays of a word list. The text ends with at least Padding + 1 NULs
// (or is empty); entries and the offsets in the slots point into it below
// its padding; a slot of 0xFFFFFFFF is empty and there is always one.
struct TCompiledList {
    static constexpr std::size_t Padding = 8;

    const char* Text = nullptr;
    std::size_t TextSize = 0;
    const std::uint32_t* Entries = nullptr;
    std::size_t EntryCount = 0;
    const std::uint32_t* Slots = nullptr;
    std::size_t SlotCount = 0;
    unsigned OffsetBits = 0;
    std::size_t Indexed = 0;
    // The dictionary file they were compiled from.
    TDictionarySource Source;
};

// The file that caches the dictionary at dicFile (by its absolute path), or
// with another suffix something else made from it; empty when no cache
// folder is set.
std::string DictionaryCachePath(const std::string& dicFile, const char* suffix = ".cache");

// Maps the cache of dicFile into map and points list into it, when the cache
// is whole and sound and matches the file as it is now and the collation.
// Otherwise false, with nothing mapped.
bool OpenDictionaryCache(const std::string& dicFile, std::uint64_t collation, TMappedFile& map,
                         TCompiledList& list);

// Writes the cache of dicFile, replacing any old one atomically. False when
// it cannot (no cache folder, no room, no permission); nothing else changes.
bool WriteDictionaryCache(const std::string& dicFile, const TDictionarySource& source,
                          std::uint64_t collation, const TCompiledList& list);

// What every cache file's header holds after its magic, so that a cache
// written on a machine of the other byte order is refused.
inline constexpr std::uint32_t CacheByteOrderMark = 0x01020304u;

// A cache file's size for used bytes: a large one is padded with zeros to
// whole huge pages, so that the kernel can map all of it by them.
std::uint64_t CacheFileSize(std::uint64_t used);

// Marks the cache file at path as in use, so that the pruning of
// WriteCacheFile keeps it (its time is set at most once a day).
void KeepCacheFile(const std::string& path);

// How long a cache file may go unused before a write of another cache
// removes it: its dictionary is gone, moved, or replaced by another version.
inline constexpr int UnusedCacheDays = 30;

struct TCachePiece {
    const void* Data;
    std::size_t Size;
};

// Writes the pieces, then the padding of CacheFileSize, to the cache file at
// path, replacing any old one atomically (the cache folder is made first).
// False when it cannot; nothing else changes then. Cache files of the folder
// unused for UnusedCacheDays, and temporaries a killed write left, go.
bool WriteCacheFile(const std::string& path, const std::vector<TCachePiece>& pieces);

// The layout of a cache file: this header, then at HeaderSize the text, the
// entries and the slots, each section starting at a multiple of eight. A
// file of more than half a HugePage ends with zeros up to a multiple of it.
struct TDictionaryCacheHeader {
    static constexpr std::uint32_t CurrentVersion = 3;
    static constexpr std::size_t HeaderSize = 256;
    static constexpr std::size_t HugePage = 2 << 20;

    char Magic[8];
    std::uint32_t ByteOrder;
    std::uint32_t Version;
    TDictionarySource Source;
    std::uint64_t Collation;
    std::uint64_t TextSize;
    std::uint64_t EntryCount;
    std::uint64_t SlotCount;
    std::uint64_t Indexed;
    std::uint64_t OffsetBits;
    // Of every byte after the header.
    std::uint64_t BodyChecksum;
    // Of the header's bytes before this field.
    std::uint64_t HeaderChecksum;
};
