#include "core/DictionaryCache.h"

#include "platform/MappedFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char Magic[8] = {'L', 'E', 'X', 'D', 'I', 'C', 'T', '\n'};
const std::uint32_t ByteOrderMark = 0x01020304u;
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

std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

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

std::uint64_t HeaderChecksum(const TDictionaryCacheHeader& header) {
    return DictionaryChecksum(&header, offsetof(TDictionaryCacheHeader, HeaderChecksum));
}

// The cache file's size for these counts, or 0 when they cannot be.
std::uint64_t ExpectedSize(std::uint64_t textSize, std::uint64_t entryCount,
                           std::uint64_t slotCount) {
    // Offsets are 32 bits wide; every entry ends with a NUL of its own.
    if (textSize > 0xFFFFFFFFull || entryCount > textSize || slotCount > (1ull << 34)) return 0;
    return HeaderSize + Align8(textSize) + Align8(entryCount * 4) + slotCount * 4;
}

bool SameSource(const TDictionarySource& a, const TDictionarySource& b) {
    return a.Size == b.Size && a.MTimeNs == b.MTimeNs && a.Inode == b.Inode && a.Device == b.Device;
}

// The dictionary as it is now, its checksum read from the file itself. False
// when it is no regular file or cannot be read whole.
bool CurrentSource(const std::string& dicFile, const TDictionarySource& expected,
                   TDictionarySource& source) {
    const int fd = open(dicFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        source.Size = static_cast<std::uint64_t>(info.st_size);
        source.MTimeNs = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                         static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
        source.Inode = info.st_ino;
        source.Device = info.st_dev;
        // Reading is worth it only when the cheap fields agree.
        ok = SameSource(source, expected);
    }
    if (ok) {
        TDictionaryChecksum checksum;
        // Left unfilled: fresh pages cost a fault each, and the reads fill it.
        const std::unique_ptr<unsigned char[]> block(new unsigned char[1 << 16]);
        std::uint64_t total = 0;
        for (;;) {
            const ssize_t got = read(fd, block.get(), 1 << 16);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            checksum.Update(block.get(), static_cast<std::size_t>(got));
            total += static_cast<std::uint64_t>(got);
        }
        ok = ok && total == source.Size;
        source.Checksum = checksum.Value();
    }
    close(fd);
    return ok;
}

// Whether the arrays keep the promises of TCompiledList, so that no lookup
// reads outside the text and every probe meets an empty slot.
bool SoundList(const TCompiledList& list) {
    const std::size_t padding = TCompiledList::Padding;
    if (list.TextSize > 0) {
        if (list.TextSize < padding + 1) return false;
        for (std::size_t i = list.TextSize - padding - 1; i < list.TextSize; ++i) {
            if (list.Text[i] != 0) return false;
        }
    }
    const std::size_t limit = list.TextSize > padding ? list.TextSize - padding : 0;
    for (std::size_t k = 0; k < list.EntryCount; ++k) {
        if (list.Entries[k] >= limit) return false;
    }
    if (list.OffsetBits != std::max(1u, static_cast<unsigned>(std::bit_width(list.TextSize))))
        return false;
    const auto low = static_cast<std::uint32_t>((1ull << list.OffsetBits) - 1);
    std::size_t used = 0;
    for (std::size_t i = 0; i < list.SlotCount; ++i) {
        const std::uint32_t slot = list.Slots[i];
        if (slot == EmptySlot) continue;
        if ((slot & low) >= limit) return false;
        ++used;
    }
    return used == list.Indexed && used < list.SlotCount;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, p, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

void SetDictionaryCacheDir(const std::string& dir, std::uint64_t smallest) {
    Smallest() = smallest;
    CacheDir() = dir;
    if (!dir.empty() && dir.back() != '/') CacheDir() += '/';
}

const std::string& DictionaryCacheDir() {
    return CacheDir();
}

std::uint64_t SmallestCachedDictionary() {
    return Smallest();
}

namespace {

// The four lanes live in registers: the bytes read are chars, which could
// alias the members, so a loop over FLanes would store and reload them.
void Blocks(std::uint64_t (&lanes)[4], const unsigned char* p, std::size_t count) {
    std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    auto step = [](std::uint64_t lane, const unsigned char* q) {
        const std::uint64_t h = (lane ^ Load8(q)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    };
    for (; count > 0; --count, p += 32) {
        a = step(a, p);
        b = step(b, p + 8);
        c = step(c, p + 16);
        d = step(d, p + 24);
    }
    lanes[0] = a, lanes[1] = b, lanes[2] = c, lanes[3] = d;
}

} // namespace

void TDictionaryChecksum::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    FTotal += size;
    if (FPendingSize > 0) {
        const std::size_t take = std::min(size, sizeof FPending - FPendingSize);
        std::memcpy(FPending + FPendingSize, p, take);
        FPendingSize += take;
        p += take;
        size -= take;
        if (FPendingSize < sizeof FPending) return;
        Blocks(FLanes, FPending, 1);
        FPendingSize = 0;
    }
    Blocks(FLanes, p, size / 32);
    p += size / 32 * 32;
    size %= 32;
    std::memcpy(FPending, p, size);
    FPendingSize = size;
}

std::uint64_t TDictionaryChecksum::Value() const {
    unsigned char last[32] = {};
    std::memcpy(last, FPending, FPendingSize);
    std::uint64_t h = Mix(FTotal);
    for (int k = 0; k < 4; ++k)
        h = Mix(h ^ FLanes[k] ^ Load8(last + 8 * k));
    return h;
}

std::uint64_t DictionaryChecksum(const void* data, std::size_t size) {
    TDictionaryChecksum checksum;
    checksum.Update(data, size);
    return checksum.Value();
}

std::string DictionaryCachePath(const std::string& dicFile) {
    if (CacheDir().empty() || dicFile.empty()) return "";
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dicFile, ec);
    if (ec) return "";
    const std::string full = absolute.lexically_normal().string();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(DictionaryChecksum(full.data(), full.size())));
    return CacheDir() + absolute.filename().string() + "-" + hash + ".cache";
}

bool OpenDictionaryCache(const std::string& dicFile, std::uint64_t collation, TMappedFile& map,
                         TCompiledList& list) {
    const std::string path = DictionaryCachePath(dicFile);
    if (path.empty() || !map.Open(path)) return false;
    const unsigned char* data = map.Data();
    const std::size_t size = map.Size();
    TDictionaryCacheHeader header;
    TDictionarySource current;
    bool ok = size >= HeaderSize;
    if (ok) {
        std::memcpy(&header, data, sizeof header);
        ok = std::memcmp(header.Magic, Magic, sizeof Magic) == 0 &&
             header.ByteOrder == ByteOrderMark &&
             header.Version == TDictionaryCacheHeader::CurrentVersion &&
             header.HeaderChecksum == HeaderChecksum(header) && header.Collation == collation &&
             ExpectedSize(header.TextSize, header.EntryCount, header.SlotCount) == size &&
             header.Indexed < header.SlotCount && header.OffsetBits <= 32;
    }
    ok = ok && CurrentSource(dicFile, header.Source, current) &&
         current.Checksum == header.Source.Checksum;
    ok = ok && DictionaryChecksum(data + HeaderSize, size - HeaderSize) == header.BodyChecksum;
    if (ok) {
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
        ok = SoundList(list);
    }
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
    std::error_code ec;
    std::filesystem::create_directories(CacheDir(), ec);

    TDictionaryCacheHeader header{};
    std::memcpy(header.Magic, Magic, sizeof Magic);
    header.ByteOrder = ByteOrderMark;
    header.Version = TDictionaryCacheHeader::CurrentVersion;
    header.Source = source;
    header.Collation = collation;
    header.TextSize = list.TextSize;
    header.EntryCount = list.EntryCount;
    header.SlotCount = list.SlotCount;
    header.Indexed = list.Indexed;
    header.OffsetBits = list.OffsetBits;
    if (ExpectedSize(list.TextSize, list.EntryCount, list.SlotCount) == 0) return false;

    const char zeros[8] = {};
    const struct {
        const void* Data;
        std::size_t Size;
    } sections[] = {
        {list.Text, list.TextSize},
        {zeros, Align8(list.TextSize) - list.TextSize},
        {list.Entries, list.EntryCount * 4},
        {zeros, Align8(list.EntryCount * 4) - list.EntryCount * 4},
        {list.Slots, list.SlotCount * 4},
    };
    TDictionaryChecksum body;
    for (const auto& s : sections)
        body.Update(s.Data, s.Size);
    header.BodyChecksum = body.Value();
    header.HeaderChecksum = HeaderChecksum(header);
    unsigned char head[HeaderSize] = {};
    std::memcpy(head, &header, sizeof header);

    // Written beside its final name and renamed over it, so a reader sees
    // either the old cache or the whole new one.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, head, sizeof head);
    for (const auto& s : sections)
        ok = ok && WriteAll(fd, s.Data, s.Size);
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}
