/*
 * Finds, checks, writes and prunes the compiled-dictionary cache files, and supplies the stripe
 * checksum they carry. DictionaryCachePath names a cache after a hash of the dictionary's absolute
 * path, inside the folder SetDictionaryCacheDir sets. WriteDictionaryCache lays out a header and
 * the list's text, entries and slots, and hands them to WriteCacheFile, which writes a temporary,
 * renames it into place and then prunes stale files. OpenDictionaryCache maps such a file and
 * points the list into it only once the header, its checksum, the dictionary's current identity
 * and the text's tail agree. The checksum gathers input into 64-byte stripes and runs them through
 * a portable or an AVX2 routine chosen once per process.
 */
#include "core/DictionaryCache.h"

#include "platform/MappedFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <climits>
#include <memory>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

const char Magic[8] = {'L', 'E', 'X', 'D', 'I', 'C', 'T', '\n'};
const std::uint32_t EmptySlot = 0xFFFFFFFFu;
const std::size_t HeaderSize = TDictionaryCacheHeader::HeaderSize;
static_assert(sizeof(TDictionaryCacheHeader) <= HeaderSize);

std::string& CacheDir() {
    static std::string dir;
    return dir;
}

std::uint64_t& Smallest() {
    static std::uint64_t smallest = 0;
    return smallest;
}

// Reads eight bytes in the machine's own order without needing alignment, so a stripe may start
// anywhere in the caller's buffer.
std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Spreads each input bit over the whole word; Value runs the length and then each lane through it
// in turn.
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::uint64_t Align8(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t{7};
}

// Covers only the bytes before the HeaderChecksum field, so the field itself, filled in last, does
// not feed its own value.
std::uint64_t HeaderChecksum(const TDictionaryCacheHeader& header) {
    return DictionaryChecksum(&header, offsetof(TDictionaryCacheHeader, HeaderChecksum));
}

// The size of the header and the arrays for these counts, or 0 when they
// cannot be.
std::uint64_t UsedSize(std::uint64_t textSize, std::uint64_t entryCount, std::uint64_t slotCount) {
    // Offsets are 32 bits wide; every entry ends with a NUL of its own.
    if (textSize > 0xFFFFFFFFull || entryCount > textSize || slotCount > (1ull << 34)) return 0;
    // For 13 text bytes, 3 entries and 8 slots: 256 + 16 + 16 + 32 = 320. The caps keep every
    // offset within 32 bits and keep these products from overflowing.
    return HeaderSize + Align8(textSize) + Align8(entryCount * 4) + slotCount * 4;
}

// Checksum is left out, so a cache is judged by the file's identity alone, without reading the
// file.
bool SameSource(const TDictionarySource& a, const TDictionarySource& b) {
    return a.Size == b.Size && a.MTimeNs == b.MTimeNs && a.Inode == b.Inode &&
           a.Device == b.Device && a.CTimeNs == b.CTimeNs;
}

// Whether the dictionary is still the file the cache was made from: the
// same size, time, inode and device. Nothing of it is read.
bool SameFileAsBefore(const std::string& dicFile, const TDictionarySource& expected) {
    struct stat info;
    // A failed stat, or anything but a regular file, counts as changed, so a deleted or replaced
    // dictionary refuses its cache.
    if (stat(dicFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return SameSource(SourceOf(info), expected);
}

// What can be checked without reading the body: the offsets' width fits the
// text, and the text ends with an entry's NUL and the padding, so that no
// word read from an offset below its size runs past it. The list bounds
// every offset it reads from the cache, so a damaged body gives no read
// outside the file.
bool SoundEnds(const TCompiledList& list) {
    const std::size_t padding = TCompiledList::Padding;
    // A non-empty text too short to hold its padding and one entry's NUL is refused; an empty text
    // passes without any byte being checked.
    if (list.TextSize > 0 && list.TextSize < padding + 1) return false;
    // OffsetBits must be exactly the bit width of TextSize, and at least 1: a text of 1000 bytes
    // needs 10 bits, an empty one 1.
    if (list.OffsetBits != std::max(1u, static_cast<unsigned>(std::bit_width(list.TextSize))))
        return false;
    // Checks the last Padding + 1 bytes; for a text of 100 bytes that is bytes 91 to 99.
    for (std::size_t i = list.TextSize > 0 ? list.TextSize - padding - 1 : 0; i < list.TextSize;
         ++i) {
        if (list.Text[i] != 0) return false;
    }
    return true;
}

// Writes the pieces in one go where the system allows: a file written in
// large pieces sits in the page cache in large pages, which later maps use.
bool WriteAll(int fd, std::vector<iovec> pieces) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        // Leading pieces that are empty or already written are skipped, so writev is never handed
        // only empty pieces, which would return 0 and read as a failure.
        if (pieces[first].iov_len == 0) {
            ++first;
            continue;
        }
        // One call takes at most IOV_MAX pieces; the rest go out in later rounds.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        ssize_t put = writev(fd, pieces.data() + first, count);
        // An interrupted call is retried; any other error, or a write of nothing, fails the whole
        // write.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        // Spreads put bytes over the pieces: fully written ones are passed, and a partly written
        // one keeps its rest by moving its base, breaking out before first moves past it. Writing
        // 100 bytes of pieces of 60 and 80 leaves the second with 40.
        for (; put > 0; ++first) {
            const auto done = std::min(static_cast<std::size_t>(put), pieces[first].iov_len);
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
            pieces[first].iov_len -= done;
            put -= static_cast<ssize_t>(done);
            if (pieces[first].iov_len > 0) break;
        }
    }
    return true;
}

} // namespace

void SetDictionaryCacheDir(const std::string& dir, std::uint64_t smallest) {
    Smallest() = smallest;
    CacheDir() = dir;
    // The folder always ends in '/', so DictionaryCachePath can append a file name directly; an
    // empty folder stays empty and turns caching off.
    if (!dir.empty() && dir.back() != '/') CacheDir() += '/';
}

const std::string& DictionaryCacheDir() {
    return CacheDir();
}

std::uint64_t SmallestCachedDictionary() {
    return Smallest();
}

namespace {

// Each stripe of a block of sixteen XORs its own keys into the bytes; after
// a block the lanes are scrambled. So the same bytes in another stripe or
// lane, or two equal words swapped, change the value.
constexpr unsigned StripesPerBlock = 16;
constexpr std::uint32_t ScramblePrime = 0x9E3779B1u;

struct TChecksumKeys {
    std::uint64_t Stripe[StripesPerBlock][8];
    std::uint64_t Scramble[8];
};

// Runs at compile time: a xorshift generator fills eight keys for each of the sixteen stripes,
// then the eight scramble keys, so every build holds the same 136 keys.
constexpr TChecksumKeys MakeChecksumKeys() {
    TChecksumKeys keys{};
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (auto& stripe : keys.Stripe)
        for (std::uint64_t& key : stripe)
            key = next();
    for (std::uint64_t& key : keys.Scramble)
        key = next();
    return keys;
}

constexpr TChecksumKeys ChecksumKeys = MakeChecksumKeys();

using TLanes = std::uint64_t[8];

// Lane i takes the product of the two halves of its keyed word and, so that
// no word is lost where a product is zero, the plain word of lane i ^ 1.
void PortableStripes(TLanes& lanes, const unsigned char* p, std::size_t count, unsigned& phase) {
    std::uint64_t a[8];
    std::memcpy(a, lanes, sizeof a);
    for (; count > 0; --count, p += TDictionaryChecksum::StripeSize) {
        std::uint64_t x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = Load8(p + 8 * i);
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t y = x[i] ^ ChecksumKeys.Stripe[phase][i];
            // The low half of y times its high half fits in 64 bits; adding the neighbour lane's
            // plain word keeps the input that a zero half would cancel.
            a[i] += x[i ^ 1] + (y & 0xFFFFFFFFu) * (y >> 32);
        }
        // phase lives on through the reference, so a stripe's keys follow its place in the whole
        // input, not its place in this call.
        if (++phase == StripesPerBlock) {
            phase = 0;
            for (int i = 0; i < 8; ++i)
                a[i] = (a[i] ^ (a[i] >> 47) ^ ChecksumKeys.Scramble[i]) * ScramblePrime;
        }
    }
    std::memcpy(lanes, a, sizeof a);
}

#if defined(__x86_64__)
// Matches the portable scramble: v times the 32-bit prime, modulo 2^64, is the low product plus
// the high product shifted up 32, since the high product's upper bits fall off.
[[gnu::target("avx2")]] inline __m256i Avx2Scramble(__m256i v, __m256i key) {
    v = _mm256_xor_si256(_mm256_xor_si256(v, _mm256_srli_epi64(v, 47)), key);
    // A 64-bit product by a 32-bit factor, from two 32-bit ones.
    const __m256i prime = _mm256_set1_epi64x(ScramblePrime);
    const __m256i low = _mm256_mul_epu32(v, prime);
    const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), prime);
    return _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

// The same, four lanes to a register.
[[gnu::target("avx2")]] void Avx2Stripes(TLanes& lanes, const unsigned char* p, std::size_t count,
                                         unsigned& phase) {
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4));
    for (; count > 0; --count, p += TDictionaryChecksum::StripeSize) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const auto* key = reinterpret_cast<const __m256i*>(ChecksumKeys.Stripe[phase]);
        const __m256i y0 = _mm256_xor_si256(x0, _mm256_loadu_si256(key));
        const __m256i y1 = _mm256_xor_si256(x1, _mm256_loadu_si256(key + 1));
        // 0x4E swaps the two 64-bit words of each half: lane i ^ 1.
        a0 = _mm256_add_epi64(a0, _mm256_shuffle_epi32(x0, 0x4E));
        a1 = _mm256_add_epi64(a1, _mm256_shuffle_epi32(x1, 0x4E));
        // mul_epu32 multiplies the low 32 bits of each 64-bit lane, so y times y shifted down 32
        // is the portable (y & 0xFFFFFFFF) * (y >> 32).
        a0 = _mm256_add_epi64(a0, _mm256_mul_epu32(y0, _mm256_srli_epi64(y0, 32)));
        a1 = _mm256_add_epi64(a1, _mm256_mul_epu32(y1, _mm256_srli_epi64(y1, 32)));
        if (++phase == StripesPerBlock) {
            phase = 0;
            const auto* scramble = reinterpret_cast<const __m256i*>(ChecksumKeys.Scramble);
            a0 = Avx2Scramble(a0, _mm256_loadu_si256(scramble));
            a1 = Avx2Scramble(a1, _mm256_loadu_si256(scramble + 1));
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), a1);
}
#endif

using TStripes = void (*)(TLanes&, const unsigned char*, std::size_t, unsigned&);

TStripes FastestStripes() {
#if defined(__x86_64__)
    // The processor is checked once, on the first call, and the choice is kept for the rest of the
    // process.
    static const TStripes stripes = __builtin_cpu_supports("avx2") ? Avx2Stripes : PortableStripes;
    return stripes;
#else
    return PortableStripes;
#endif
}

} // namespace

void TDictionaryChecksum::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // A portable checksum never takes the vector path; both paths compute the same lanes.
    const TStripes stripes = FPortable ? PortableStripes : FastestStripes();
    FTotal += size;
    // A stripe begun by an earlier call is finished first. With 40 bytes pending and 100 new ones,
    // 24 complete it, one more stripe runs from the rest, and 12 bytes stay pending.
    if (FPendingSize > 0) {
        const std::size_t take = std::min(size, StripeSize - FPendingSize);
        std::memcpy(FPending + FPendingSize, p, take);
        FPendingSize += take;
        p += take;
        size -= take;
        if (FPendingSize < StripeSize) return;
        stripes(FLanes, FPending, 1, FPhase);
        FPendingSize = 0;
    }
    stripes(FLanes, p, size / StripeSize, FPhase);
    p += size / StripeSize * StripeSize;
    size %= StripeSize;
    // The tail that falls short of a stripe waits in FPending for the next call or for Value.
    std::memcpy(FPending, p, size);
    FPendingSize = size;
}

// Works on copies and leaves the object as it was, so Update may still follow and Value can be
// taken at any point.
std::uint64_t TDictionaryChecksum::Value() const {
    std::uint64_t lanes[8];
    std::memcpy(lanes, FLanes, sizeof lanes);
    unsigned phase = FPhase;
    if (FPendingSize > 0) {
        // The pending tail is padded with zeros to a whole stripe; mixing in FTotal afterwards
        // keeps that padding from matching real zero bytes of a longer input.
        unsigned char last[StripeSize] = {};
        std::memcpy(last, FPending, FPendingSize);
        PortableStripes(lanes, last, 1, phase);
    }
    std::uint64_t h = Mix(FTotal);
    for (const std::uint64_t lane : lanes)
        h = Mix(h ^ lane);
    return h;
}

std::uint64_t DictionaryChecksum(const void* data, std::size_t size) {
    TDictionaryChecksum checksum;
    checksum.Update(data, size);
    return checksum.Value();
}

std::uint64_t PortableDictionaryChecksum(const void* data, std::size_t size) {
    TDictionaryChecksum checksum(true);
    checksum.Update(data, size);
    return checksum.Value();
}

// HugePage is 2 MiB, so above 1 MiB the size is rounded up: 3,000,000 used bytes give 4,194,304,
// while 500,000 stay 500,000.
std::uint64_t CacheFileSize(std::uint64_t used) {
    const std::uint64_t page = TDictionaryCacheHeader::HugePage;
    return used > page / 2 ? (used + page - 1) / page * page : used;
}

TDictionarySource SourceOf(const struct stat& info) {
    TDictionarySource source;
    source.Size = static_cast<std::uint64_t>(info.st_size);
    // Times are kept as whole nanoseconds, so two writes within one second still differ.
    source.MTimeNs = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                     static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
    source.Inode = info.st_ino;
    source.Device = info.st_dev;
    source.CTimeNs = static_cast<std::uint64_t>(info.st_ctim.tv_sec) * 1000000000ull +
                     static_cast<std::uint64_t>(info.st_ctim.tv_nsec);
    return source;
}

void KeepCacheFile(const std::string& path) {
    struct stat info;
    // The time is set only once it is over a day old, so a cache opened often costs at most one
    // metadata write a day; a missing file is left alone.
    if (stat(path.c_str(), &info) != 0 || info.st_mtime > std::time(nullptr) - 24 * 3600) return;
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
}

namespace {

// Removes the folder's cache files (named <name>-<16 hex digits>.<suffix>,
// or such a name and a temporary's six characters) unused for long.
void PruneCacheFolder(const std::string& folder) {
    std::error_code ec;
    const std::time_t oldest = std::time(nullptr) - std::time_t{UnusedCacheDays} * 24 * 3600;
    const std::time_t oldestTemporary = std::time(nullptr) - 24 * 3600;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        // A temporary is a name with a dot seven characters from its end, as mkstemp's six
        // characters after the '.' leave it, that also holds ".cache." or ".suggest.".
        const bool temporary = name.size() > 7 && name[name.size() - 7] == '.' &&
                               (name.find(".cache.") != std::string::npos ||
                                name.find(".suggest.") != std::string::npos);
        if (!temporary && !name.ends_with(".cache") && !name.ends_with(".suggest")) continue;
        struct stat info;
        // lstat, so a link or folder with such a name is never followed or removed.
        if (lstat(item.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // Temporaries go after a day, and finished caches after UnusedCacheDays without being
        // used.
        if (info.st_mtime < (temporary ? oldestTemporary : oldest)) unlink(item.path().c_str());
    }
}

} // namespace

bool WriteCacheFile(const std::string& path, const std::vector<TCachePiece>& pieces) {
    std::error_code ec;
    // A folder that cannot be made shows up as the mkstemp failure just below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written beside its final name and renamed over it, so a reader sees
    // either the old cache or the whole new one.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    std::vector<iovec> all;
    std::uint64_t used = 0;
    for (const TCachePiece& piece : pieces) {
        all.push_back({const_cast<void*>(piece.Data), piece.Size});
        used += piece.Size;
    }
    // One static block of zeros serves every padding piece, each iovec pointing at up to 64 KiB of
    // it, so padding a file by megabytes allocates nothing.
    static const char padding[64 << 10] = {};
    for (std::uint64_t left = CacheFileSize(used) - used; left > 0;) {
        const std::size_t n = std::min<std::uint64_t>(left, sizeof padding);
        all.push_back({const_cast<char*>(padding), n});
        left -= n;
    }
    bool ok = WriteAll(fd, std::move(all));
    // close is checked as well, since a failed close can mean the data never reached the file; the
    // rename runs only when every step before it succeeded.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    // Pruning runs only after a successful write, and the new cache's fresh time keeps it.
    if (ok) PruneCacheFolder(std::filesystem::path(path).parent_path().string());
    return ok;
}

std::string DictionaryCachePath(const std::string& dicFile, const char* suffix) {
    if (CacheDir().empty() || dicFile.empty()) return "";
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dicFile, ec);
    if (ec) return "";
    // The normalised absolute path is hashed, so dictionaries of one name in different folders get
    // different caches, and "a/../b.dic" and "b.dic" share one. For en.dic the result is the
    // folder, "en.dic-", sixteen hex digits and the suffix.
    const std::string full = absolute.lexically_normal().string();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(DictionaryChecksum(full.data(), full.size())));
    return CacheDir() + absolute.filename().string() + "-" + hash + suffix;
}

bool OpenDictionaryCache(const std::string& dicFile, std::uint64_t collation, TMappedFile& map,
                         TCompiledList& list) {
    const std::string path = DictionaryCachePath(dicFile);
    if (path.empty() || !map.Open(path)) return false;
    const unsigned char* data = map.Data();
    const std::size_t size = map.Size();
    TDictionaryCacheHeader header;
    std::uint64_t used = 0;
    // The header is copied out only once the file is known to be large enough to hold it.
    bool ok = size >= HeaderSize;
    if (ok) {
        std::memcpy(&header, data, sizeof header);
        used = UsedSize(header.TextSize, header.EntryCount, header.SlotCount);
        // The size must equal the arrays plus their padding exactly, so a file cut short is
        // refused; Indexed < SlotCount also ensures at least one slot. BodyChecksum is not
        // compared, so opening reads only the header and the text's tail.
        ok = std::memcmp(header.Magic, Magic, sizeof Magic) == 0 &&
             header.ByteOrder == CacheByteOrderMark &&
             header.Version == TDictionaryCacheHeader::CurrentVersion &&
             header.HeaderChecksum == HeaderChecksum(header) && header.Collation == collation &&
             used != 0 && CacheFileSize(used) == size && header.Indexed < header.SlotCount &&
             header.OffsetBits <= 32;
    }
    // The dictionary is stat-ed only after the header passes, and is compared with the identity
    // recorded when the cache was built.
    ok = ok && SameFileAsBefore(dicFile, header.Source);
    if (ok) {
        // The sections follow the header at the same eight-byte-aligned offsets that
        // WriteDictionaryCache writes them at.
        const unsigned char* p = data + HeaderSize;
        list.Text = reinterpret_cast<const char*>(p);
        list.TextSize = header.TextSize;
        p += Align8(header.TextSize);
        list.Entries = reinterpret_cast<const std::uint32_t*>(p);
        list.EntryCount = header.EntryCount;
        p += Align8(header.EntryCount * 4);
        list.Slots = reinterpret_cast<const std::uint32_t*>(p);
        list.SlotCount = header.SlotCount;
        list.OffsetBits = static_cast<unsigned>(header.OffsetBits);
        list.Indexed = header.Indexed;
        list.Source = header.Source;
        ok = SoundEnds(list);
    }
    if (ok) KeepCacheFile(path);
    // On failure the mapping is closed and the list reset together, so the list never points into
    // unmapped memory.
    if (!ok) {
        map.Close();
        list = TCompiledList();
    }
    return ok;
}

bool WriteDictionaryCache(const std::string& dicFile, const TDictionarySource& source,
                          std::uint64_t collation, const TCompiledList& list) {
    const std::string path = DictionaryCachePath(dicFile);
    if (path.empty()) return false;

    // Value-initialised, so the header's unused and padding bytes are zero and its checksum comes
    // out the same for the same content.
    TDictionaryCacheHeader header{};
    std::memcpy(header.Magic, Magic, sizeof Magic);
    header.ByteOrder = CacheByteOrderMark;
    header.Version = TDictionaryCacheHeader::CurrentVersion;
    header.Source = source;
    header.Collation = collation;
    header.TextSize = list.TextSize;
    header.EntryCount = list.EntryCount;
    header.SlotCount = list.SlotCount;
    header.Indexed = list.Indexed;
    header.OffsetBits = list.OffsetBits;
    const std::uint64_t used = UsedSize(list.TextSize, list.EntryCount, list.SlotCount);
    // Counts that the reader would refuse are never written.
    if (used == 0) return false;

    const char zeros[8] = {};
    // The zero pieces bring each section to a multiple of eight, matching the offsets
    // OpenDictionaryCache works out.
    const TCachePiece sections[] = {
        {list.Text, list.TextSize},
        {zeros, Align8(list.TextSize) - list.TextSize},
        {list.Entries, list.EntryCount * 4},
        {zeros, Align8(list.EntryCount * 4) - list.EntryCount * 4},
        {list.Slots, list.SlotCount * 4},
    };
    TDictionaryChecksum body;
    for (const TCachePiece& s : sections)
        body.Update(s.Data, s.Size);
    // BodyChecksum is set before HeaderChecksum, which covers it; the other order would leave the
    // stored header checksum stale.
    header.BodyChecksum = body.Value();
    header.HeaderChecksum = HeaderChecksum(header);
    // The header goes out as a full HeaderSize block, with zeros after the struct, so the text
    // starts exactly at HeaderSize.
    unsigned char head[HeaderSize] = {};
    std::memcpy(head, &header, sizeof header);
    std::vector<TCachePiece> pieces{{head, sizeof head}};
    pieces.insert(pieces.end(), std::begin(sections), std::end(sections));
    return WriteCacheFile(path, pieces);
}
