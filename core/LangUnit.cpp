#include "core/LangUnit.h"

#include "core/Compound.h"
#include "core/DictionaryCache.h"
#include "core/DictionaryJournal.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/MappedFile.h"
#include "settings/FileLocations.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::string UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
std::string LoLetters = "abcdefghijklmnopqrstuvwxyz";

namespace {

TCaseChooser& CaseChooser() {
    static TCaseChooser chooser;
    return chooser;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The largest text a list holds: its offsets are 32 bits wide.
const std::size_t MaxDataSize = 0xFFFFFFFFu;
const std::uint32_t EmptySlot = 0xFFFFFFFFu;
// FData ends with this many NULs after its last entry, so eight bytes can be
// read from the end of any entry.
const std::size_t Padding = 8;
static_assert(Padding == TCompiledList::Padding);
// The length of the words that the index places first.
const std::size_t ShortWord = 4;
// The most words a full copy of an earlier version may lack, beyond a
// thousandth of the shipped list, for them to count as the user's deletions.
const std::size_t MaxMigratedDeletions = 100;
// Forms of longer words are built in a buffer on the stack.
const std::size_t FormBufferSize = 64;

auto SameByte = [](std::size_t, unsigned char c) { return c; };

// Reads a whole file, with room after it for a NUL and the padding, so they
// never move the text. False when the file cannot be read. steady tells
// whether the file stayed as source describes it while it was read.
template <class TBuffer>
bool ReadDictionary(const std::string& path, TBuffer& data, TDictionarySource& source,
                    bool& steady) {
    data.clear();
    steady = false;
    // Only a regular file is a dictionary: a FIFO would block the start and a
    // device would never end (or be replaced by the write-back).
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    source = SourceOf(info);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return false;
    }
    // One more byte than the file holds, so the end shows at once.
    std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    data.reserve(capacity + Padding + 1);
    // A file that grows meanwhile is read on.
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) capacity *= 2;
        data.resize(capacity);
        const std::size_t got = std::fread(data.data() + used, 1, capacity - used, file);
        used += got;
        if (used < capacity) break;
    }
    const bool ok = !std::ferror(file);
    struct stat after;
    steady = ok && fstat(fileno(file), &after) == 0 && used == source.Size &&
             SourceOf(after).MTimeNs == source.MTimeNs && SourceOf(after).Size == source.Size;
    std::fclose(file);
    data.resize(ok ? used : 0);
    if (steady) source.Checksum = DictionaryChecksum(data.data(), data.size());
    return ok;
}

// A hash of the bytes form(i, p[i]), eight at a time.
template <class TForm> std::uint64_t HashForm(const unsigned char* p, std::size_t n, TForm form) {
    const std::uint64_t mul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (n + 1) * mul;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < 8; ++k)
            v |= static_cast<std::uint64_t>(form(i + k, p[i + k])) << (8 * k);
        h = (h ^ v) * mul;
        h ^= h >> 32;
    }
    std::uint64_t v = 0;
    for (std::size_t k = 0; i + k < n; ++k)
        v |= static_cast<std::uint64_t>(form(i + k, p[i + k])) << (8 * k);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// A word's bytes as the index looks them up: HashForm of the bytes, their
// last n % 8 bytes (little-endian) with the mask that also covers an
// entry's NUL after them, and whether they hold a NUL (then no entry is
// equal to them).
struct TLookupKey {
    std::uint64_t Hash;
    std::uint64_t Tail;
    std::uint64_t TailMask;
    bool HasNul;
};

std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether any byte of v is zero.
bool HasZeroByte(std::uint64_t v) {
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// Reads the bytes eight at a time; the last ones without reading past them,
// where overlapping loads agree on the bytes they share. The hash is the
// same as HashForm's.
[[gnu::always_inline]] inline TLookupKey LookupKey(const unsigned char* p, std::size_t n) {
    const std::uint64_t mul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (n + 1) * mul;
    bool nul = false;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t v = Load8(p + i);
        nul = nul || HasZeroByte(v);
        h = (h ^ v) * mul;
        h ^= h >> 32;
    }
    const std::size_t r = n - i;
    std::uint64_t tail = 0;
    if (r >= 4) {
        std::uint32_t a;
        std::uint32_t b;
        std::memcpy(&a, p + i, 4);
        std::memcpy(&b, p + i + r - 4, 4);
        tail = a | (static_cast<std::uint64_t>(b) << (8 * (r - 4)));
    } else if (r > 0) {
        tail = p[i] | (static_cast<std::uint64_t>(p[i + r / 2]) << (8 * (r / 2))) |
               (static_cast<std::uint64_t>(p[i + r - 1]) << (8 * (r - 1)));
    }
    // Bytes beyond r read as 0xFF, so only a NUL within p counts.
    nul = nul || HasZeroByte(tail | ~((1ull << (8 * r)) - 1));
    h = (h ^ tail) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return {h, tail, r == 7 ? ~0ull : (1ull << (8 * (r + 1))) - 1, nul};
}

// HashForm of the bytes themselves.
std::uint64_t HashBytes(const unsigned char* p, std::size_t n) {
    if constexpr (std::endian::native != std::endian::little)
        return HashForm(p, n, SameByte);
    else
        return LookupKey(p, n).Hash;
}

// Whether the NUL-terminated entry e is the form of p[0..n) byte for byte. A
// NUL in the form can only meet the entry's end, so it never matches.
template <class TForm>
bool SameForm(const unsigned char* e, const unsigned char* p, std::size_t n, TForm form) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = form(i, p[i]);
        if (e[i] != c || c == 0) return false;
    }
    return e[n] == 0;
}

// Whether the NUL-terminated entry e holds the bytes of a key (which hold
// no NUL). The entry is read in blocks of eight up to the one holding its
// NUL, which the padding covers; p is never read past n.
[[gnu::always_inline]] inline bool SameBytes(const unsigned char* e, const unsigned char* p,
                                             std::size_t n, const TLookupKey& key) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // Equal blocks without a NUL: the entry goes on past them.
        if (Load8(e + i) != Load8(p + i)) return false;
    }
    // The last bytes and the entry's NUL right after them.
    return ((Load8(e + i) ^ key.Tail) & key.TailMask) == 0;
}

// CompareWords of the form of p[0..n) and the NUL-terminated entry e.
template <class TForm>
int CompareForm(const std::int32_t* w, const unsigned char* p, std::size_t n,
                const unsigned char* e, TForm form) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = form(i, p[i]);
        const unsigned char ec = e[i];
        // The entry's NUL means it ended: it is the shorter one.
        if (c != ec) return ec == 0 ? 1 : (w[c] < w[ec] ? -1 : 1);
        if (ec == 0) return 1;
    }
    return e[n] == 0 ? 0 : -1;
}

} // namespace

TLanguage::TLanguage(const std::string& name) {
    Load(name);
}

void TLanguage::Load(const std::string& name) {
    TMyIniFile ini(DataFileToRead("Languages.ini"));
    Name = name;
    // A relative dictionary name lies in the data folder, wherever the
    // program was started from.
    const std::string dicName = ini.ReadString(Name, "DicFile", "");
    DicFile = dicName.empty() ? dicName : DataFileToRead(dicName);
    DicSaveFile = dicName.empty() ? dicName : DataFileToWrite(dicName);
    // An installed shipped list is only read; the user's words go beside it.
    if (InstalledLayout() && !dicName.empty() && DicSaveFile != ShippedDataDir() + dicName &&
        FileExists(ShippedDataDir() + dicName)) {
        DicFile = ShippedDataDir() + dicName;
        PersonalFile = std::filesystem::path(DicSaveFile).replace_extension(".personal").string();
    }
    CharSet = static_cast<std::uint8_t>(ini.ReadInteger(Name, "CharSet", 1) & 0xFF);
    UpLetters = ini.ReadString(Name, "UpLetters", UpLetters);
    LoLetters = ini.ReadString(Name, "LoLetters", LoLetters);
    LoFirst = ini.ReadBool(Name, "LoFirst", false);
    MixCases = ini.ReadBool(Name, "MixCases", false);

    for (int b = 0; b < 256; ++b) {
        Weights[b] = b;
        LoMap[b] = static_cast<unsigned char>(b);
        UpMap[b] = static_cast<unsigned char>(b);
    }

    const auto nUp = static_cast<std::int32_t>(UpLetters.size());
    const auto nLo = static_cast<std::int32_t>(LoLetters.size());
    std::int32_t loWeight;
    std::int32_t upWeight;
    std::int32_t step;
    if (!LoFirst && !MixCases) {
        loWeight = 256 + nUp;
        upWeight = 256;
        step = 1;
    } else if (!LoFirst) {
        loWeight = 257;
        upWeight = 256;
        step = 2;
    } else if (!MixCases) {
        loWeight = 256;
        upWeight = 256 + nLo;
        step = 1;
    } else {
        loWeight = 256;
        upWeight = 257;
        step = 2;
    }

    LoLetterSet.reset();
    UpLetterSet.reset();
    for (std::int32_t k = 0; k < nLo; ++k) {
        const auto lo = static_cast<unsigned char>(LoLetters[k]);
        // A lower-case letter beyond the end of the upper-case alphabet has no partner.
        const bool hasUp = k < nUp;
        const auto up = hasUp ? static_cast<unsigned char>(UpLetters[k]) : 0;
        LoLetterSet.set(lo);
        if (hasUp) {
            UpLetterSet.set(up);
            LoMap[up] = lo;
            UpMap[lo] = up;
        }
        Weights[lo] = loWeight;
        loWeight += step;
        if (hasUp) Weights[up] = upWeight;
        upWeight += step;
    }
    Letters = LoLetterSet | UpLetterSet;

    // Lists of the word cut's folds, their items apart by blanks.
    auto items = [&](const char* key) {
        std::vector<std::string> list;
        const std::string value = ini.ReadString(Name, key, "");
        for (std::size_t pos = 0; pos < value.size();) {
            const std::size_t end = std::min(value.find_first_of(" \t", pos), value.size());
            if (end > pos) list.push_back(value.substr(pos, end - pos));
            pos = end + 1;
        }
        return list;
    };
    Elisions.clear();
    for (const std::string& e : items("Elisions"))
        Elisions.push_back(ToLower(e));
    CapitalSpellings.clear();
    for (const std::string& pair : items("CapitalSpellings")) {
        const std::size_t colon = pair.find(':');
        if (colon != std::string::npos && colon > 0 && colon + 1 < pair.size())
            CapitalSpellings.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
    }
    CapitalDigraphs.clear();
    for (const std::string& d : items("CapitalDigraphs"))
        if (d.size() == 2) CapitalDigraphs.push_back(ToUpper(d));
}

int TLanguage::CompareWords(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    const unsigned char* pa = Bytes(a);
    const unsigned char* pb = Bytes(b);
    for (std::size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return Weights[pa[i]] < Weights[pb[i]] ? -1 : 1;
    }
    if (a.size() < b.size()) return -1;
    return a.size() > b.size() ? 1 : 0;
}

std::string TLanguage::ToLower(const std::string& s) const {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(LoMap[static_cast<unsigned char>(c)]);
    return r;
}

std::string TLanguage::ToUpper(const std::string& s) const {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(UpMap[static_cast<unsigned char>(c)]);
    return r;
}

bool TLanguage::IsWord(const std::string& s) const {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (!Letters[c]) return false;
    }
    return true;
}

bool TLanguage::IsLowerWord(const std::string& s) const {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (!LoLetterSet[c]) return false;
    }
    return true;
}

std::string TLanguage::AskCase(const std::string& s) const {
    if (s.empty() || IsLowerWord(s)) return s;
    const TCaseChooser& chooser = CaseChooser();
    if (!chooser) return "";
    std::array<std::string, 3> forms;
    forms[0] = ToLower(s);
    forms[2] = ToUpper(s);
    forms[1] = forms[2].substr(0, 1) + forms[0].substr(1);
    return chooser(forms);
}

void TLanguage::SetCaseChooser(TCaseChooser chooser) {
    CaseChooser() = std::move(chooser);
}

TLangWordList::TLangWordList(const TLanguage& lang, bool writeBack, bool withChanges)
    : Lang(lang), FWriteBack(writeBack && withChanges) {
    if (!withChanges) {
        LoadFile(SourceFile());
        return;
    }
    const std::string& save = SaveFile();
    // An installed copy makes the user's data folder for the changes and
    // their journal; any other missing folder is an error, as in a portable copy.
    if (FWriteBack && InstalledLayout() && save.starts_with(UserDataDir())) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(save).parent_path(), ec);
    }
    if (!save.empty()) FJournal = std::make_unique<TDictionaryJournal>(save, FWriteBack);
    if (FWriteBack) RemoveStaleTemporaries(save);
    if (Layered() && FWriteBack && FileExists(Lang.DicSaveFile)) MigrateFullCopy();
    const std::string source = SourceFile();
    LoadFile(source);
    if (Layered() && source != Lang.DicFile) {
        // A full copy that could not be turned into changes yet: its own
        // journal's changes count too.
        Replay(TDictionaryJournal(Lang.DicSaveFile, false).ReadUnlocked());
    }
    if (Layered() && !LoadPersonal())
        throw EFileError(FormatFileMessage("Cannot open file %s", Lang.PersonalFile));
    if (!FJournal || !FJournal->HasChanges()) return;
    if (!FWriteBack) {
        Replay(FJournal->ReadUnlocked());
        return;
    }
    // An earlier run ended without writing its changes: they reach the file now.
    TDictionaryJournal::TLock lock(*FJournal);
    const std::vector<TJournalRecord> records = lock.Read();
    Replay(records);
    std::string error;
    if (!records.empty() && ReplaceFileContents(save, Layered() ? PersonalText() : Text(), error)) {
        (Layered() ? FPersonalLoaded : FLoaded) = StampOf(save);
        lock.Remove();
    }
}

std::string TLangWordList::MissingFileWarning() const {
    const std::string source = SourceFile();
    std::error_code ec;
    if (!source.empty() &&
        std::filesystem::status(source, ec).type() != std::filesystem::file_type::not_found)
        return "";
    if (source.empty())
        return "warning: language \"" + Lang.Name +
               "\" names no dictionary file (DicFile); every word counts as unknown";
    return "warning: dictionary file " + source + " not found; every word counts as unknown";
}

TLangWordList::~TLangWordList() {
    if (!FWriteBack) return;
    try {
        WriteBack();
    } catch (...) {
        // A destructor cannot report; owners that care call WriteBack first.
    }
}

TLangWordList::TFileStamp TLangWordList::StampOf(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return {};
    return {true,
            info.st_dev,
            info.st_ino,
            info.st_size,
            info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * 1000000000ll + info.st_ctim.tv_nsec};
}

std::string TLangWordList::SourceFile() const {
    return Lang.DicSaveFile != Lang.DicFile && FileExists(Lang.DicSaveFile) ? Lang.DicSaveFile
                                                                            : Lang.DicFile;
}

bool TLangWordList::LoadPersonal() {
    FPersonalLoaded = StampOf(Lang.PersonalFile);
    if (!FPersonalLoaded.Exists) return true;
    TText text;
    TDictionarySource source;
    bool steady = false;
    if (!ReadDictionary(Lang.PersonalFile, text, source, steady)) return false;
    const std::string_view all(text.data(), text.size());
    const bool replaying = FReplaying;
    FReplaying = true;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comments and blank lines; a line without an op is an added word,
        // as in a plain list of words.
        if (line.empty() || line[0] == '#') continue;
        char op = '+';
        if (line[0] == '+' || line[0] == '-') {
            op = line[0];
            line.remove_prefix(1);
        }
        if (line.empty() || line.find('\0') != std::string_view::npos) continue;
        const std::string word(line);
        // The user's intent stays, whatever the shipped list holds now.
        if (op == '+')
            AddWord(word, true);
        else
            DeleteWord(word, true);
    }
    FReplaying = replaying;
    return true;
}

std::string TLangWordList::PersonalText() const {
    auto sorted = [this](auto& map) {
        std::vector<const std::string*> words;
        words.reserve(map.size());
        for (const auto& entry : map)
            words.push_back(&entry.first);
        std::sort(words.begin(), words.end(), [this](const std::string* a, const std::string* b) {
            return Lang.CompareWords(*a, *b) < 0;
        });
        return words;
    };
    std::string out =
        "# Words added (+) to and deleted (-) from the shipped list of " + Lang.Name + "\n";
    for (const std::string* word : sorted(FAdded))
        out += "+" + *word + "\n";
    for (const std::string* word : sorted(FDeleted)) {
        for (int k = FDeleted.at(*word); k > 0; --k)
            out += "-" + *word + "\n";
    }
    return out;
}

void TLangWordList::MigrateFullCopy() {
    TDictionaryJournal copyJournal(Lang.DicSaveFile, true);
    TDictionaryJournal::TLock copyLock(copyJournal);
    TDictionaryJournal::TLock lock(*FJournal);
    // Another copy of the program may have done it meanwhile.
    if (!FileExists(Lang.DicSaveFile)) return;
    // The copy as its last run left it, and the shipped list.
    try {
        LoadFile(Lang.DicSaveFile);
    } catch (const EFileError&) {
        // A copy that cannot be read stays, and is read (and refused) as before.
        return;
    }
    Replay(copyLock.Read());
    const TLanguage& lang = Lang;
    std::vector<std::string> copy;
    copy.reserve(static_cast<std::size_t>(GetCount()));
    for (int k = 0; k < GetCount(); ++k)
        copy.emplace_back(EntryText(k));
    LoadFile(Lang.DicFile);
    if (!LoadPersonal()) return;
    // Both lists are sorted: one pass finds what the copy added and deleted.
    const int n = static_cast<int>(FEntries.size());
    std::vector<std::string> added;
    std::vector<std::string> deleted;
    std::size_t c = 0;
    int k = 0;
    while (c < copy.size() || k < n) {
        const int order = c == copy.size() ? 1
                          : k == n         ? -1
                                           : lang.CompareWords(copy[c], WordAt(FEntries[k]));
        if (order < 0)
            added.push_back(copy[c++]);
        else if (order > 0)
            deleted.emplace_back(WordAt(FEntries[k++]));
        else
            ++c, ++k;
    }
    FReplaying = true;
    for (const std::string& word : added)
        AddWord(word, false);
    // A copy made from an older shipped list lacks the words added to it
    // since; they are no deletions of the user's, who deletes a word now and
    // then. So many missing words keep only the copy's additions.
    if (deleted.size() <= std::max<std::size_t>(MaxMigratedDeletions, FEntries.size() / 1000)) {
        for (const std::string& word : deleted)
            DeleteWord(word, false);
    }
    FReplaying = false;
    Replay(lock.Read());
    std::string error;
    if (!ReplaceFileContents(Lang.PersonalFile, PersonalText(), error)) return;
    lock.Remove();
    copyLock.Remove();
    // The copy and what was made from it go only once its words are safe.
    for (const char* suffix : {".cache", ".suggest"}) {
        const std::string cache = DictionaryCachePath(Lang.DicSaveFile, suffix);
        if (!cache.empty()) unlink(cache.c_str());
    }
    unlink(Lang.DicSaveFile.c_str());
}

void TLangWordList::LoadFile(const std::string& path) {
    const TFileStamp stamp = StampOf(path);
    // Only a file that is not there starts an empty list; one that is there
    // but cannot be reached (a folder without access) is an error.
    std::error_code ec;
    TText data;
    TDictionarySource source;
    bool steady = false;
    FAsRead = false;
    if (!path.empty() &&
        std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found) {
        RecoverInterruptedRewrite(path);
        if (LoadCache(path)) {
            ClearChanges();
            FTail.clear();
            FLoaded = stamp;
            FAsRead = true;
            FReadPath = path;
            return;
        }
        // A failure leaves the list as it was.
        if (!ReadDictionary(path, data, source, steady))
            throw EFileError(FormatFileMessage("Cannot open file %s", path));
    }
    FData.Clear();
    FEntries.Clear();
    FSlots.Clear();
    FCache.reset();
    ClearChanges();
    FData.Edit() = std::move(data);
    FTail.clear();
    FLoaded = stamp;
    FBaseSize = 0;
    if (FData.empty()) {
        BuildIndex(false);
        return;
    }
    LoadText();
    // Offsets are 32 bits wide, and those past the text name added words;
    // a larger file is refused rather than cut.
    if (FData.size() > MaxDataSize / 2) {
        FData.Clear();
        FEntries.Clear();
        FBaseSize = 0;
        throw EFileError(FormatFileMessage("Cannot open file %s", path));
    }
    FBaseSize = FData.size();
    if (!FEntries.empty()) SortEntries();
    BuildIndex(true);
    // A file that changed while it was read is cached by a later load; a
    // cache holds no text after a NUL, so such a file is never cached.
    FAsRead = steady && FTail.empty();
    FReadPath = path;
    FReadSource = source;
    if (FAsRead && !DictionaryCacheDir().empty() && source.Size >= SmallestCachedDictionary()) {
        TCompiledList list;
        list.Text = FData.data();
        list.TextSize = FData.size();
        list.Entries = FEntries.data();
        list.EntryCount = FEntries.size();
        list.Slots = FSlots.data();
        list.SlotCount = FSlots.size();
        list.OffsetBits = FOffsetBits;
        list.Indexed = FIndexed;
        WriteDictionaryCache(path, source, CollationKey(), list);
    }
}

bool TLangWordList::AsRead(std::string& path, TDictionarySource& source) const {
    return !HasChanges() && LoadedAsRead(path, source);
}

bool TLangWordList::LoadedAsRead(std::string& path, TDictionarySource& source) const {
    if (!FAsRead) return false;
    path = FReadPath;
    source = FReadSource;
    return true;
}

std::uint64_t TLangWordList::CollationKey() const {
    return DictionaryChecksum(Lang.Weights.data(), sizeof(Lang.Weights));
}

bool TLangWordList::LoadCache(const std::string& path) {
    if (DictionaryCacheDir().empty()) return false;
    auto map = std::make_unique<TMappedFile>();
    TCompiledList list;
    if (!OpenDictionaryCache(path, CollationKey(), *map, list)) return false;
    FData.View(list.Text, list.TextSize);
    FBaseSize = list.TextSize;
    FEntries.View(list.Entries, list.EntryCount);
    FSlots.View(list.Slots, list.SlotCount);
    FOffsetBits = list.OffsetBits;
    FIndexed = list.Indexed;
    FReadSource = list.Source;
    FCache = std::move(map);
    return true;
}

void TLangWordList::Replay(const std::vector<TJournalRecord>& records) {
    FReplaying = true;
    // Indexes matter only to an observer, or once the list has shown them.
    const bool indexed = Observer || FMergedValid;
    for (const TJournalRecord& r : records) {
        if (r.Op == '+') {
            if (indexed)
                Add(r.Word);
            else
                AddWord(r.Word, false);
            continue;
        }
        if (!indexed) {
            DeleteWord(r.Word, false);
            continue;
        }
        const int k = Find(r.Word);
        if (k < GetCount() && IsEntry(Shown()[k], r.Word)) Delete(k);
    }
    FReplaying = false;
}

std::vector<int> TLangWordList::HiddenLoadedIndexes() const {
    std::vector<int> hidden;
    for (const auto& [word, count] : FDeleted) {
        int first;
        const int copies = LoadedCopies(word, first);
        for (int k = 0; k < std::min(count, copies); ++k)
            hidden.push_back(first + k);
    }
    std::sort(hidden.begin(), hidden.end());
    return hidden;
}

void TLangWordList::ReplayChanges(TWordListObserver& observer) const {
    if (!HasChanges()) return;
    const std::vector<int> hidden = HiddenLoadedIndexes();
    for (auto k = hidden.rbegin(); k != hidden.rend(); ++k)
        observer.WordDeleted(*k);
    // Each added word at its place in the list as shown: those before it
    // are in by then.
    const int n = GetCount();
    for (int k = 0; k < n; ++k) {
        if (Shown()[k] >= FBaseSize) observer.WordAdded(k, EntryText(k));
    }
}

void TLangWordList::ClearChanges() {
    FExtra.clear();
    FAdded.clear();
    FDeleted.clear();
    FHidden.clear();
    FMerged.clear();
    FMergedValid = false;
}

int TLangWordList::LoadedCopies(const std::string& s, int& first) const {
    const int n = static_cast<int>(FEntries.size());
    first = FindForm(FEntries.data(), n, s, SameByte);
    int k = first;
    while (k < n && IsEntry(FEntries[k], s))
        ++k;
    return k - first;
}

bool TLangWordList::AddWord(const std::string& s, bool keep) {
    const bool shown = Has(Bytes(s), s.size());
    if (shown && !keep) return false;
    // A deleted word of the loaded list comes back whole.
    if (const auto deleted = FDeleted.find(s); deleted != FDeleted.end()) {
        FDeleted.erase(deleted);
        const TOffset at = IndexFindBytes(Bytes(s), s.size());
        if (at != EmptyOffset) FHidden.erase(at);
        int first;
        if (LoadedCopies(s, first) > 0 && !keep) return true;
    }
    if (FAdded.contains(s)) return !shown;
    if (FBaseSize + FExtra.size() + s.size() + 1 + Padding > MaxDataSize) return false;
    if (FExtra.empty()) FExtra.assign(Padding, '\0');
    const auto offset = static_cast<TOffset>(FExtra.size() - Padding);
    FExtra.resize(offset);
    FExtra.insert(FExtra.end(), s.begin(), s.end());
    FExtra.insert(FExtra.end(), 1 + Padding, '\0');
    FAdded.emplace(s, static_cast<TOffset>(FBaseSize + offset));
    return !shown;
}

void TLangWordList::DeleteWord(const std::string& s, bool keep) {
    FAdded.erase(s);
    int first;
    const int copies = LoadedCopies(s, first);
    if (copies == 0 && !keep) return;
    int& hidden = FDeleted[s];
    if (hidden < copies || keep) ++hidden;
    if (hidden >= copies && copies > 0) FHidden.insert(IndexFindBytes(Bytes(s), s.size()));
}

void TLangWordList::EnsureMerged() const {
    if (FMergedValid || !HasChanges()) return;
    const int n = static_cast<int>(FEntries.size());
    const std::vector<int> hidden = HiddenLoadedIndexes();
    // An added word that the loaded list shows is shown once.
    std::vector<TOffset> added;
    for (const auto& [word, offset] : FAdded) {
        int first;
        const auto deleted = FDeleted.find(word);
        if (LoadedCopies(word, first) <= (deleted == FDeleted.end() ? 0 : deleted->second))
            added.push_back(offset);
    }
    const std::int32_t* w = Lang.Weights.data();
    auto less = [this, w](TOffset a, TOffset b) {
        const auto* pa = reinterpret_cast<const unsigned char*>(WordAt(a));
        const auto* pb = reinterpret_cast<const unsigned char*>(WordAt(b));
        for (;; ++pa, ++pb) {
            if (*pa != *pb) return *pa == 0 || (*pb != 0 && w[*pa] < w[*pb]);
            if (*pa == 0) return false;
        }
    };
    std::sort(added.begin(), added.end(), less);
    FMerged.clear();
    FMerged.reserve(FEntries.size() - hidden.size() + added.size());
    std::size_t h = 0;
    std::size_t a = 0;
    for (int k = 0; k < n; ++k) {
        if (h < hidden.size() && hidden[h] == k) {
            ++h;
            continue;
        }
        while (a < added.size() && less(added[a], FEntries[k]))
            FMerged.push_back(added[a++]);
        FMerged.push_back(FEntries[k]);
    }
    FMerged.insert(FMerged.end(), added.begin() + static_cast<std::ptrdiff_t>(a), added.end());
    FMergedValid = true;
}

void TLangWordList::Record(char op, const std::string& word) {
    if (!FWriteBack || FReplaying) return;
    FChanged = true;
    if (!FJournal || !FJournal->Append(op, word)) FUnjournaled.push_back({op, word});
}

void TLangWordList::LoadText() {
    TText& text = FData.Edit();
    std::vector<TOffset>& entries = FEntries.Edit();
    // Everything after a NUL byte is ignored, and kept for the write-back.
    const void* nul = std::memchr(text.data(), 0, text.size());
    if (nul) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        FTail.assign(text.data() + at, text.size() - at);
        text.resize(at);
    }

    char* data = text.data();
    const std::size_t size = text.size();
    if (size > MaxDataSize) return;
    // About one line in every ten bytes, as in the shipped dictionaries;
    // a list with shorter words grows as it goes.
    entries.reserve(size / 10 + 16);

    std::size_t start = 0;
    while (start < size) {
        std::size_t i = start;
        while (i < size && data[i] != '\r' && data[i] != '\n')
            ++i;
        entries.push_back(static_cast<TOffset>(start));
        if (i == size) {
            // The last line has no line end; it gets its NUL after the text.
            text.push_back('\0');
            break;
        }
        // An LF right after CR belongs to the same line end; LF CR is two.
        const bool crlf = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
        data[i] = '\0';
        if (crlf) data[i + 1] = '\0';
        start = i + (crlf ? 2 : 1);
    }
    if (!entries.empty()) text.insert(text.end(), Padding, '\0');
}

void TLangWordList::SortEntries() {
    // Entries hold no NUL, so their NUL is only ever their end, and it sorts
    // before every byte: the shorter word first.
    std::array<std::int32_t, 256> weight;
    std::copy(Lang.Weights.begin(), Lang.Weights.end(), weight.begin());
    weight[0] = std::numeric_limits<std::int32_t>::min();
    const std::int32_t* w = weight.data();
    const unsigned char* d = reinterpret_cast<const unsigned char*>(FData.data());
    // Different bytes never share a weight, so byte inequality decides at once.
    auto lessFrom = [w, d](TOffset a, TOffset b, std::size_t from) {
        const unsigned char* pa = d + a;
        const unsigned char* pb = d + b;
        for (std::size_t i = from;; ++i) {
            if (pa[i] != pb[i]) return w[pa[i]] < w[pb[i]];
            if (pa[i] == 0) return false;
        }
    };
    // A dictionary this program wrote is already in order.
    if (std::is_sorted(FEntries.begin(), FEntries.end(),
                       [&](TOffset a, TOffset b) { return lessFrom(a, b, 0); }))
        return;

    // Words are sorted eight bytes at a time, as ranks in collation order: a
    // plain sort of 64-bit keys touches no text. Then each run of equal keys
    // whose words go on is sorted by their next eight bytes. The end of a
    // word has rank 0, below every byte, so a word sorts before its
    // extensions.
    std::array<unsigned char, 256> byRank;
    for (int b = 0; b < 256; ++b)
        byRank[b] = static_cast<unsigned char>(b);
    std::sort(byRank.begin(), byRank.end(),
              [w](unsigned char a, unsigned char b) { return w[a] < w[b]; });
    std::array<std::uint64_t, 256> rank;
    for (int r = 0; r < 256; ++r)
        rank[byRank[r]] = static_cast<std::uint64_t>(r);
    auto keyAt = [&](TOffset e, std::size_t depth) {
        const unsigned char* p = d + e + depth;
        std::uint64_t key = 0;
        std::size_t i = 0;
        for (; i < 8 && p[i] != 0; ++i)
            key = (key << 8) | rank[p[i]];
        // A word that ended early is padded with the end's rank, 0.
        return i == 0 ? 0 : i == 8 ? key : key << (8 * (8 - i));
    };

    struct TKeyed {
        std::uint64_t Key;
        TOffset Offset;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(FEntries.size());
    for (const TOffset e : FEntries)
        keyed.push_back({keyAt(e, 0), e});
    std::vector<TOffset>& entries = FEntries.Edit();
    entries.clear();
    struct TRun {
        std::size_t First;
        std::size_t Last;
        std::size_t Depth;
    };
    // Runs still to sort; a stack, as equal long lines may nest deeply.
    std::vector<TRun> runs{{0, keyed.size(), 0}};
    while (!runs.empty()) {
        const TRun run = runs.back();
        runs.pop_back();
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(run.First),
                  keyed.begin() + static_cast<std::ptrdiff_t>(run.Last),
                  [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
        for (std::size_t i = run.First; i < run.Last;) {
            const std::uint64_t key = keyed[i].Key;
            std::size_t j = i + 1;
            while (j < run.Last && keyed[j].Key == key)
                ++j;
            // A key whose last byte is the end holds whole, equal words.
            if (j - i > 1 && (key & 0xFF) != 0) {
                for (std::size_t k = i; k < j; ++k)
                    keyed[k].Key = keyAt(keyed[k].Offset, run.Depth + 8);
                runs.push_back({i, j, run.Depth + 8});
            }
            i = j;
        }
    }
    for (const TKeyed& k : keyed)
        entries.push_back(k.Offset);
}

std::size_t TLangWordList::HomeSlot(std::uint64_t hash) const {
    return static_cast<std::size_t>(((hash >> 32) * FSlots.size()) >> 32);
}

void TLangWordList::BuildIndex(bool fromText) {
    // Every offset is below FData.size(), and that fits the offset field,
    // so no slot ever reads as empty.
    FOffsetBits = std::max(1u, static_cast<unsigned>(std::bit_width(FData.size())));
    // A load of at most 0.75 keeps a miss to a few neighbouring slots.
    FSlots.Edit().assign(std::max<std::size_t>(FEntries.size() * 4 / 3 + 1, 8), EmptySlot);
    FIndexed = 0;
    const char* d = FData.data();
    // Short words first: they are the frequent ones in a text, and the
    // first inserted sit nearest their home slots. The empty word is known
    // without the index.
    for (const bool shortWords : {true, false}) {
        if (fromText) {
            // Freshly loaded, FData holds exactly the entries, each ended by
            // a NUL (a line end of CR LF by two): read in file order, which
            // keeps the reads sequential whatever the sort did.
            const std::size_t size = FData.size();
            for (std::size_t i = 0; i < size;) {
                if (d[i] == 0) {
                    ++i;
                    continue;
                }
                const std::size_t n = std::strlen(d + i);
                if ((n <= ShortWord) == shortWords) IndexInsertNew(static_cast<TOffset>(i), n);
                i += n;
            }
            continue;
        }
        for (std::size_t k = 0; k < FEntries.size(); ++k) {
            const char* e = d + FEntries[k];
            const std::size_t n = std::strlen(e);
            if (n == 0 || (n <= ShortWord) != shortWords) continue;
            // Equal entries lie together; the index holds each word once.
            if (k > 0 && std::strcmp(d + FEntries[k - 1], e) == 0) continue;
            IndexInsert(FEntries[k], HashBytes(EntryBytes(FEntries[k]), n));
        }
    }
}

void TLangWordList::IndexInsertNew(TOffset offset, std::size_t n) {
    const unsigned char* p = EntryBytes(offset);
    const TLookupKey key = LookupKey(p, n);
    const auto tag = static_cast<std::uint32_t>(key.Hash << FOffsetBits);
    const auto high = static_cast<std::uint32_t>(~0ull << FOffsetBits);
    std::size_t i = HomeSlot(key.Hash);
    for (;;) {
        const std::uint32_t slot = FSlots[i];
        if (slot == EmptySlot) break;
        // A duplicate line: the word is in already.
        if (((slot ^ tag) & high) == 0 && SameBytes(EntryBytes(slot & ~high), p, n, key)) return;
        if (++i == FSlots.size()) i = 0;
    }
    FSlots.Edit()[i] = tag | offset;
    ++FIndexed;
}

void TLangWordList::IndexInsert(TOffset offset, std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash << FOffsetBits);
    std::size_t i = HomeSlot(hash);
    while (FSlots[i] != EmptySlot) {
        if (++i == FSlots.size()) i = 0;
    }
    FSlots.Edit()[i] = tag | offset;
    ++FIndexed;
}

[[gnu::always_inline]] inline TLangWordList::TOffset
TLangWordList::IndexFindBytes(const unsigned char* p, std::size_t n) const {
    if constexpr (std::endian::native != std::endian::little) {
        return IndexFind(p, n, SameByte);
    } else {
        const std::size_t size = FSlots.size();
        const TLookupKey key = LookupKey(p, n);
        if (size == 0 || key.HasNul) return EmptyOffset;
        const auto tag = static_cast<std::uint32_t>(key.Hash << FOffsetBits);
        const auto high = static_cast<std::uint32_t>(~0ull << FOffsetBits);
        const std::uint32_t* slots = FSlots.data();
        std::size_t i = HomeSlot(key.Hash);
        // A damaged cache may have no empty slot and offsets past the text:
        // the probe ends after every slot, and such an offset matches nothing.
        for (std::size_t probes = size; probes > 0; --probes) {
            const std::uint32_t slot = slots[i];
            if (slot == EmptySlot) return EmptyOffset;
            const TOffset offset = slot & ~high;
            if (((slot ^ tag) & high) == 0 && offset < FBaseSize &&
                SameBytes(EntryBytes(offset), p, n, key))
                return offset;
            if (++i == size) i = 0;
        }
        return EmptyOffset;
    }
}

bool TLangWordList::Has(const unsigned char* p, std::size_t n) const {
    const TOffset at = IndexFindBytes(p, n);
    if (at != EmptyOffset) return FHidden.empty() || !FHidden.contains(at);
    return !FAdded.empty() &&
           FAdded.contains(std::string_view(reinterpret_cast<const char*>(p), n));
}

template <class TForm>
bool TLangWordList::HasForm(const unsigned char* p, std::size_t n, TForm form) const {
    const TOffset at = IndexFind(p, n, form);
    if (at != EmptyOffset) return FHidden.empty() || !FHidden.contains(at);
    if (FAdded.empty()) return false;
    std::string word(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        word[i] = static_cast<char>(form(i, p[i]));
    return FAdded.contains(word);
}

TLangWordList::TPrefetched TLangWordList::Prefetch(std::string_view word) const {
    if (FSlots.size() == 0 || word.empty()) return {};
    const TLookupKey key =
        LookupKey(reinterpret_cast<const unsigned char*>(word.data()), word.size());
    const std::size_t i = HomeSlot(key.Hash);
    __builtin_prefetch(FSlots.data() + i);
    return {i, static_cast<std::uint32_t>(key.Hash << FOffsetBits)};
}

void TLangWordList::PrefetchEntry(const TPrefetched& prefetched) const {
    const auto high = static_cast<std::uint32_t>(~0ull << FOffsetBits);
    // The word is mostly in its home slot, else in the next one.
    for (std::size_t i = prefetched.Slot; i < FSlots.size() && i < prefetched.Slot + 2; ++i) {
        const std::uint32_t slot = FSlots[i];
        if (slot == EmptySlot) return;
        if (((slot ^ prefetched.Tag) & high) == 0) {
            __builtin_prefetch(EntryBytes(slot & ~high));
            return;
        }
    }
}

template <class TForm>
TLangWordList::TOffset TLangWordList::IndexFind(const unsigned char* p, std::size_t n,
                                                TForm form) const {
    const std::size_t size = FSlots.size();
    if (size == 0) return EmptyOffset;
    const std::uint64_t hash = HashForm(p, n, form);
    const auto tag = static_cast<std::uint32_t>(hash << FOffsetBits);
    const auto high = static_cast<std::uint32_t>(~0ull << FOffsetBits);
    std::size_t i = HomeSlot(hash);
    for (std::size_t probes = size; probes > 0; --probes) {
        const std::uint32_t slot = FSlots[i];
        if (slot == EmptySlot) return EmptyOffset;
        const TOffset offset = slot & ~high;
        if (((slot ^ tag) & high) == 0 && offset < FBaseSize &&
            SameForm(EntryBytes(offset), p, n, form))
            return offset;
        if (++i == size) i = 0;
    }
    return EmptyOffset;
}

template <class TForm>
int TLangWordList::FindForm(const TOffset* entries, int n, const std::string& s, TForm form) const {
    const std::int32_t* w = Lang.Weights.data();
    const unsigned char* ps = Bytes(s);
    const std::size_t len = s.size();
    auto compare = [&](TOffset e) {
        return CompareForm(w, ps, len, reinterpret_cast<const unsigned char*>(WordAt(e)), form);
    };
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (compare(entries[mid]) > 0)
            lo = mid;
        else
            hi = mid;
    }
    if (lo == n) return lo;
    return compare(entries[lo]) > 0 ? hi : lo;
}

bool TLangWordList::IsEntry(TOffset offset, const std::string& s) const {
    return SameForm(reinterpret_cast<const unsigned char*>(WordAt(offset)), Bytes(s), s.size(),
                    SameByte);
}

int TLangWordList::GetCount() const {
    EnsureMerged();
    return static_cast<int>(FMergedValid ? FMerged.size() : FEntries.size());
}

std::string TLangWordList::Get(int index) const {
    if (index < 0 || index >= GetCount()) return "";
    return std::string(EntryText(index));
}

int TLangWordList::Find(const std::string& s) const {
    // GetCount puts the changes in place, which decides what Shown is.
    const int n = GetCount();
    return FindForm(Shown(), n, s, SameByte);
}

int TLangWordList::Add(const std::string& s) {
    if (s.empty() || !Lang.IsWord(s)) return -1;
    // A NUL ends an entry (and would end the word in the file).
    if (std::memchr(s.data(), 0, s.size())) return -1;
    EnsureMerged();
    const bool merged = FMergedValid;
    const bool restored = FDeleted.contains(s);
    if (!AddWord(s, false)) return -1;
    int index;
    if (merged && !restored) {
        // The new word goes where Find puts it, or after the last entry.
        const int n = static_cast<int>(FMerged.size());
        const TOffset offset = FAdded.find(s)->second;
        index = FindForm(FMerged.data(), n, s, SameByte);
        if (index == n - 1 && Lang.CompareWords(s, EntryText(index)) > 0) index = n;
        FMerged.insert(FMerged.begin() + index, offset);
    } else {
        FMergedValid = false;
        EnsureMerged();
        index = Find(s);
    }
    if (Observer) Observer->WordAdded(index, s);
    Record('+', s);
    return index;
}

bool TLangWordList::Contains(const std::string& s) const {
    if (Lookup(s)) return true;
    if (FCache && FCache->Damaged()) {
        // The cache was cut short under the list: its pages read as zeros now.
        const_cast<TLangWordList*>(this)->ReloadDamaged();
        if (Lookup(s)) return true;
    }
    return KnownCompound(s);
}

bool TLangWordList::KnownCompound(const std::string& s) const {
    if (!FCompoundsRead) {
        FCompoundsRead = true;
        const std::string parts =
            Lang.DicFile.empty()
                ? ""
                : std::filesystem::path(Lang.DicFile).replace_extension(".parts").string();
        try {
            if (!parts.empty() && FileExists(parts))
                FCompounds = std::make_unique<TCompoundRule>(Lang, parts);
        } catch (const EFileError&) {
            // Parts that cannot be read make no compound known.
        }
    }
    return FCompounds && FCompounds->Active() && FCompounds->Known(s, this);
}

void TLangWordList::ReloadDamaged() {
    std::vector<std::pair<std::string, int>> deleted(FDeleted.begin(), FDeleted.end());
    std::vector<std::string> added;
    for (const auto& entry : FAdded)
        added.push_back(entry.first);
    try {
        LoadFile(FReadPath);
    } catch (const EFileError&) {
        // The dictionary cannot be read either: nothing is known from it.
        FCache.reset();
        FData.Clear();
        FEntries.Clear();
        FSlots.Clear();
        FBaseSize = 0;
        ClearChanges();
    }
    for (const std::string& word : added)
        AddWord(word, true);
    for (const auto& [word, count] : deleted) {
        for (int k = 0; k < count; ++k)
            DeleteWord(word, true);
    }
    if (Observer) Observer->ListReloaded();
}

bool TLangWordList::Lookup(const std::string& s) const {
    if (s.empty()) return true;
    const unsigned char* ps = Bytes(s);
    const std::size_t n = s.size();
    if (Has(ps, n)) return true;

    // A form identical to one already tested cannot succeed; skip its search.
    const unsigned char* lo = Lang.LoMap.data();
    const unsigned char* up = Lang.UpMap.data();
    bool lowerDiffers = false;
    const bool capitalDiffersFromLower = up[ps[0]] != lo[ps[0]];
    bool capitalDiffersFromSame = up[ps[0]] != ps[0];
    if (n <= FormBufferSize) {
        unsigned char form[FormBufferSize];
        for (std::size_t i = 0; i < n; ++i) {
            form[i] = lo[ps[i]];
            if (form[i] != ps[i]) {
                lowerDiffers = true;
                if (i > 0) capitalDiffersFromSame = true;
            }
        }
        if (lowerDiffers && Has(form, n)) return true;
        if (!capitalDiffersFromLower || !capitalDiffersFromSame) return false;
        form[0] = up[ps[0]];
        return Has(form, n);
    }

    auto lower = [lo](std::size_t, unsigned char c) { return lo[c]; };
    auto capital = [lo, up](std::size_t i, unsigned char c) { return i == 0 ? up[c] : lo[c]; };
    for (std::size_t i = 0; i < n; ++i) {
        if (lo[ps[i]] != ps[i]) {
            lowerDiffers = true;
            if (i > 0) capitalDiffersFromSame = true;
        }
    }
    if (lowerDiffers && HasForm(ps, n, lower)) return true;
    return capitalDiffersFromLower && capitalDiffersFromSame && HasForm(ps, n, capital);
}

bool TLangWordList::HasExact(std::string_view word) const {
    return !word.empty() && Has(reinterpret_cast<const unsigned char*>(word.data()), word.size());
}

void TLangWordList::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    const std::string word = EntryText(index);
    int first;
    const bool twins = LoadedCopies(word, first) > 1;
    DeleteWord(word, false);
    // Equal entries of the loaded list are hidden from the first on.
    if (FMergedValid && !twins)
        FMerged.erase(FMerged.begin() + index);
    else
        FMergedValid = false;
    if (Observer) Observer->WordDeleted(index);
    Record('-', word);
}

std::string TLangWordList::Text() const {
    const int n = GetCount();
    std::size_t size = FTail.size();
    for (int k = 0; k < n; ++k)
        size += std::strlen(EntryText(k)) + 2;
    std::string out;
    out.reserve(size);
    for (int k = 0; k < n; ++k) {
        out.append(EntryText(k));
        out += "\r\n";
    }
    out += FTail;
    return out;
}

void TLangWordList::WriteBack() {
    if (!FWriteBack) return;
    if (!FJournal) {
        // No path to write to: only a change is worth the error.
        if (FUnjournaled.empty()) return;
        throw EFileError(FormatFileMessage("Cannot create file %s", Lang.DicSaveFile));
    }
    TDictionaryJournal::TLock lock(*FJournal);
    const std::vector<TJournalRecord> records = lock.Read();
    // Changes this list made that are in no journal it can read were written
    // by another copy, or the journal is out of reach; then memory decides.
    if (records.empty() && FUnjournaled.empty() && !FChanged) return;
    if (Layered()) {
        // Another copy wrote the personal file since it was read: the
        // changes go onto that version.
        if (StampOf(Lang.PersonalFile) != FPersonalLoaded) {
            ClearChanges();
            if (!LoadPersonal())
                throw EFileError(FormatFileMessage("Cannot create file %s", Lang.PersonalFile));
            if (Observer) Observer->ListReloaded();
        }
        Replay(records);
        Replay(FUnjournaled);
        std::string error;
        if (!ReplaceFileContents(Lang.PersonalFile, PersonalText(), error))
            throw EFileError(FormatFileMessage("Cannot create file %s", Lang.PersonalFile));
        FPersonalLoaded = StampOf(Lang.PersonalFile);
        FUnjournaled.clear();
        FChanged = false;
        lock.Remove();
        return;
    }
    // The file changed since it was read (another copy, another program):
    // the changes go onto that version.
    const std::string source = SourceFile();
    if (StampOf(source) != FLoaded) {
        // What cannot be read is not written over.
        try {
            LoadFile(source);
        } catch (const EFileError&) {
            throw EFileError(FormatFileMessage("Cannot create file %s", Lang.DicSaveFile));
        }
        if (Observer) Observer->ListReloaded();
        if (records.empty() && FUnjournaled.empty()) {
            FChanged = false;
            return;
        }
    }
    Replay(records);
    Replay(FUnjournaled);
    std::string error;
    if (!ReplaceFileContents(Lang.DicSaveFile, Text(), error))
        throw EFileError(FormatFileMessage("Cannot create file %s", Lang.DicSaveFile));
    FLoaded = StampOf(Lang.DicSaveFile);
    FUnjournaled.clear();
    FChanged = false;
    lock.Remove();
}
