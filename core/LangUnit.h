#pragma once

#include "core/DictionaryCache.h"
#include "core/LargeStringList.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The process-wide alphabets: a language whose section lacks "UpLetters" or
// "LoLetters" takes the one of the language built before it.
extern std::string UpLetters;
extern std::string LoLetters;

// Picks one of three letter-case forms (lower, capitalised, upper) of a word;
// returns the chosen form, or the empty string when the user cancels.
using TCaseChooser = std::function<std::string(const std::array<std::string, 3>& forms)>;

// One language: letters, case maps and collation, read from its section of
// DataFileToRead("Languages.ini"). Immutable after construction.
class TLanguage {
public:
    explicit TLanguage(const std::string& name);

    // -1, 0 or +1 by collation weights; 0 only for identical bytes.
    int CompareWords(const std::string& a, const std::string& b) const;
    std::string ToLower(const std::string& s) const;
    std::string ToUpper(const std::string& s) const;
    bool IsLetter(unsigned char b) const { return Letters[b]; }
    bool IsWord(const std::string& s) const;
    bool IsLowerWord(const std::string& s) const;
    // The word itself when empty or all lower case; otherwise the form the
    // installed chooser returns ("" on cancel, or when no chooser is installed).
    std::string AskCase(const std::string& s) const;

    // The application installs the case-choice dialog here.
    static void SetCaseChooser(TCaseChooser chooser);

    std::uint8_t CharSet = 1;
    std::bitset<256> Letters;
    std::string Name;
    // Where the dictionary is read from and where it is written; the same
    // file in a portable copy. An installed copy with a shipped list reads
    // that list and keeps the user's changes apart, in PersonalFile; its
    // DicSaveFile is then where a full copy of earlier versions lies, which
    // the first list that writes turns into the personal file. Without a
    // shipped list an installed copy reads and writes the user's file.
    std::string DicFile;
    std::string DicSaveFile;
    std::string PersonalFile;
    std::array<std::int32_t, 256> Weights{};
    std::array<unsigned char, 256> LoMap{};
    std::array<unsigned char, 256> UpMap{};
    std::bitset<256> LoLetterSet;
    std::bitset<256> UpLetterSet;
    bool LoFirst = false;
    bool MixCases = false;
    // How the word cut looks words up beyond the letters ("Elisions",
    // "CapitalSpellings", "CapitalDigraphs"; empty when absent).
    // Elided words in lower case, joined to the word after them ("l'") or
    // before them ("'n") by an apostrophe, looked up apart from it.
    std::vector<std::string> Elisions;
    // Pairs (written, meant): in a word of capitals the first may stand for
    // the second ("SS", "\xDF").
    std::vector<std::pair<std::string, std::string>> CapitalSpellings;
    // Two capitals that begin a capitalised word together ("IJ": IJsland).
    std::vector<std::string> CapitalDigraphs;

private:
    void Load(const std::string& name);
};

// Told of each change to a TLangWordList, so that structures built over
// the list follow it: the index the word took or left.
class TWordListObserver {
public:
    virtual ~TWordListObserver() = default;
    virtual void WordAdded(int index, const std::string& word) = 0;
    virtual void WordDeleted(int index) = 0;
    // The list was read again from its file, which another copy or program
    // changed; the changes then applied to it follow one by one.
    virtual void ListReloaded() {}
};

// An array that is either its own or a read-only view of memory that
// someone else keeps (a mapped cache); the first change copies a view.
template <class TContainer> class TCopyOnWrite {
public:
    using value_type = typename TContainer::value_type;

    const value_type* data() const { return FView ? FView : FOwn.data(); }
    std::size_t size() const { return FView ? FViewSize : FOwn.size(); }
    bool empty() const { return size() == 0; }
    const value_type& operator[](std::size_t i) const { return data()[i]; }
    const value_type* begin() const { return data(); }
    const value_type* end() const { return data() + size(); }
    bool IsView() const { return FView != nullptr; }
    // The memory it holds of its own (none for a view).
    std::size_t OwnBytes() const { return FOwn.capacity() * sizeof(value_type); }

    void View(const value_type* data, std::size_t size) {
        FOwn = TContainer();
        FView = size > 0 ? data : nullptr;
        FViewSize = size;
    }
    TContainer& Edit() {
        if (FView) {
            // Room for some growth, as a change is usually an addition.
            FOwn.reserve(FViewSize + FViewSize / 16 + 64);
            FOwn.assign(FView, FView + FViewSize);
            FView = nullptr;
        }
        return FOwn;
    }
    void Clear() {
        FOwn = TContainer();
        FView = nullptr;
        FViewSize = 0;
    }

private:
    TContainer FOwn;
    const value_type* FView = nullptr;
    std::size_t FViewSize = 0;
};

// Leaves new elements uninitialised, so that reading a file into a buffer
// does not write every byte twice.
template <class T> struct TNoFillAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TNoFillAllocator<U>; };
    TNoFillAllocator() = default;
    template <class U> TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

class TCompoundRule;
class TDictionaryJournal;
class TMappedFile;
struct TJournalRecord;

// A language's dictionary in memory, sorted by CompareWords. The file is read
// at construction (or its compiled cache mapped) and never changed in memory:
// words added and deleted since are kept beside it, and every reader sees the
// list with them applied. Every Add and Delete also goes to the journal
// (TDictionaryJournal) before it returns, and a journal that an earlier run
// left is applied at construction.
//
// Where the language has a PersonalFile, the changes are kept there, a small
// list of their own ("+word" and "-word" lines), and the shipped list is only
// read; otherwise the whole list is written back to its file, merged with
// what other copies or programs wrote to it meanwhile. Whatever follows a
// NUL in the file is kept after the entries.
class TLangWordList : public TLargeStringList {
public:
    // Loads and sorts Lang.DicFile (a missing file gives an empty list).
    // Throws EFileError "Cannot open file <path>" when the file exists but
    // cannot be read (or holds 4 GiB or more); no list then exists and
    // nothing is written.
    // With writeBack false the files and the journal are never written
    // (tools that only read); a journal's changes are still applied in memory.
    // With withChanges false neither they nor the personal file are: the
    // list is its file as it stands (for what is cached of it).
    explicit TLangWordList(const TLanguage& lang, bool writeBack = true, bool withChanges = true);
    // Writes back as WriteBack does; a failure here cannot be reported, so
    // owners call WriteBack first.
    ~TLangWordList() override;

    // A warning when there is no dictionary file to read: naming the missing
    // file, or saying that the language names none; empty when it is there.
    std::string MissingFileWarning() const;

    int GetCount() const override;
    std::string Get(int index) const override;
    int Find(const std::string& s) const override;
    // The entry at an index below GetCount(), NUL-terminated, without a
    // copy; valid until the next Add or Delete. Indexes come from GetCount or
    // Find, which put the changes in place first.
    const char* EntryText(int index) const { return WordAt(Shown()[index]); }

    // Index of the new word, or -1 when it is empty, not a word, or present.
    virtual int Add(const std::string& s);
    // Known as is, in lower case, or capitalised, or as a compound of the
    // parts in <DicFile stem>.parts beside the dictionary, where the
    // language has one. The empty word is known.
    virtual bool Contains(const std::string& s) const;
    // Whether an entry is exactly these bytes (no other case forms); false
    // for the empty word. Allocates nothing.
    bool HasExact(std::string_view word) const;
    // Starts loading the index slot that a later Contains of the word reads
    // first, so that a reader of many words overlaps their cache misses;
    // then, some words later, PrefetchEntry with what it returned starts
    // loading the entry that slot points to (the lookup's second read).
    struct TPrefetched {
        std::size_t Slot = ~std::size_t{0};
        std::uint32_t Tag = 0;
    };
    TPrefetched Prefetch(std::string_view word) const;
    void PrefetchEntry(const TPrefetched& prefetched) const;
    // The size of the index, which decides whether prefetching pays.
    std::size_t IndexBytes() const { return FSlots.size() * sizeof(std::uint32_t); }
    // Out-of-range indexes are ignored.
    virtual void Delete(int index);

    // Writes the changes when the journal holds some, under the journal's
    // lock, onto the file as it is on disk now (read again if it changed
    // since it was read), in the journal's order; then the journal is
    // removed. With a PersonalFile that file is written, else Lang.DicSaveFile
    // gets every entry, each followed by CR LF (ReplaceFileContents).
    // Nothing is written without a change. Throws EFileError "Cannot create
    // file <path>" and leaves the old file and the journal intact on failure.
    void WriteBack();

    // Whether the list came from a compiled cache.
    bool FromCache() const { return FCache != nullptr; }
    // Whether the entries are exactly those of the dictionary file as it was
    // read (no Add or Delete since, the journal's and the personal file's
    // included, and no text after a NUL); then which file and which version
    // of it. What is built from such a list may be cached for that version.
    bool AsRead(std::string& path, TDictionarySource& source) const;
    // The same of the list as loaded, whatever changed since; and the
    // changes as the observer's calls that turn the list as loaded into the
    // list as shown (for structures built over the former).
    bool LoadedAsRead(std::string& path, TDictionarySource& source) const;
    int LoadedCount() const { return static_cast<int>(FEntries.size()); }
    bool HasChanges() const { return !FAdded.empty() || !FDeleted.empty(); }
    void ReplayChanges(TWordListObserver& observer) const;
    // A key of the collation, which orders the entries.
    std::uint64_t CollationKey() const;

    const TLanguage& Lang;
    // At most one; it unregisters itself before it goes.
    TWordListObserver* Observer = nullptr;

private:
    // An entry is the offset of its first byte in FData, or, for a word added
    // since the load, FData.size() plus its offset in FExtra. Every entry
    // ends with a NUL (the line end, overwritten in place; added words are
    // appended with one), and none holds a NUL, since a NUL ends the file's
    // text; eight more NULs pad the end of both, so a word can be read eight
    // bytes at a time. Loading keeps the file's bytes and allocates nothing
    // per line.
    using TOffset = std::uint32_t;
    using TText = std::vector<char, TNoFillAllocator<char>>;

    // What identifies the file's version on disk.
    struct TFileStamp {
        bool Exists = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        std::int64_t Modified = 0;
        std::int64_t Changed = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    static TFileStamp StampOf(const std::string& path);

    struct TWordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    template <class T>
    using TWordMap = std::unordered_map<std::string, T, TWordHash, std::equal_to<>>;

    // The file the entries come from: the write path once it exists (a
    // full copy that a personal file has not replaced yet).
    std::string SourceFile() const;
    // The file the changes are written to, and whose journal holds them.
    const std::string& SaveFile() const {
        return Lang.PersonalFile.empty() ? Lang.DicSaveFile : Lang.PersonalFile;
    }
    bool Layered() const { return !Lang.PersonalFile.empty(); }
    void LoadFile(const std::string& path);
    // Reads the personal file's changes into the list; false when it is
    // there but cannot be read.
    bool LoadPersonal();
    // Turns a full copy of the list that an earlier version wrote into
    // changes of the personal file, and removes the copy.
    void MigrateFullCopy();
    void Replay(const std::vector<TJournalRecord>& records);
    void Record(char op, const std::string& word);
    // The file's content: every entry and CR LF, then the kept tail.
    std::string Text() const;
    // The personal file's content: the added words, then the deleted ones.
    std::string PersonalText() const;
    // Maps the compiled cache of the file at path when it is sound and current.
    bool LoadCache(const std::string& path);
    void LoadText();
    void SortEntries();

    // The changes, without an index and without the journal.
    // keep: a change the user made that stays whatever the loaded list
    // holds (the personal file's); AddWord tells whether the word is new.
    bool AddWord(const std::string& s, bool keep);
    void DeleteWord(const std::string& s, bool keep);
    void ClearChanges();
    // The entries as the list shows them: the loaded ones, or, once there
    // are changes, FMerged, made at the first need.
    const TOffset* Shown() const { return FMergedValid ? FMerged.data() : FEntries.data(); }
    void EnsureMerged() const;
    // An offset past both texts (only a damaged cache holds one) is the empty word.
    const char* WordAt(TOffset offset) const {
        if (offset < FBaseSize) return FData.data() + offset;
        offset -= static_cast<TOffset>(FBaseSize);
        return offset < FExtra.size() ? FExtra.data() + offset : "";
    }
    // The indexes of the loaded list's entries that deletions hide, in order.
    std::vector<int> HiddenLoadedIndexes() const;
    // How many entries of the loaded list equal s, and the first of them.
    int LoadedCopies(const std::string& s, int& first) const;
    // Contains, without looking at the cache's state or the compounds.
    bool Lookup(const std::string& s) const;
    bool KnownCompound(const std::string& s) const;
    // Reads the file again, keeping the changes, after its cache was found
    // cut short under the list.
    void ReloadDamaged();
    // Whether the loaded list holds p[0..n), with the changes applied.
    bool Has(const unsigned char* p, std::size_t n) const;
    template <class TForm> bool HasForm(const unsigned char* p, std::size_t n, TForm form) const;

    // Find for a form of s whose byte i is form(i, s[i]), over n entries.
    template <class TForm>
    int FindForm(const TOffset* entries, int n, const std::string& s, TForm form) const;
    // The offset of p[0..n) in the index, or of its form whose byte i is
    // form(i, p[i]) (the case forms of words too long to build on the
    // stack); EmptyOffset when it is not there.
    static constexpr TOffset EmptyOffset = 0xFFFFFFFFu;
    TOffset IndexFindBytes(const unsigned char* p, std::size_t n) const;
    template <class TForm>
    TOffset IndexFind(const unsigned char* p, std::size_t n, TForm form) const;
    bool IsEntry(TOffset offset, const std::string& s) const;
    const unsigned char* EntryBytes(TOffset offset) const {
        return reinterpret_cast<const unsigned char*>(FData.data()) + offset;
    }

    // The hash index of the distinct non-empty entries of the loaded list,
    // for Contains: open addressing with linear probing. A slot holds an
    // entry's offset in its low FOffsetBits bits and, above them, as many
    // bits of the entry's hash as fit, so most probes never touch the words.
    // It answers exactly as Find and a byte comparison would. Built from the
    // entries, or (just after loading) from the text itself.
    void BuildIndex(bool fromText);
    void IndexInsert(TOffset offset, std::uint64_t hash);
    // Inserts the n bytes at offset unless an equal word is in already.
    void IndexInsertNew(TOffset offset, std::size_t n);
    std::size_t HomeSlot(std::uint64_t hash) const;

    TCopyOnWrite<TText> FData;
    TCopyOnWrite<std::vector<TOffset>> FEntries;
    TCopyOnWrite<std::vector<std::uint32_t>> FSlots;
    std::unique_ptr<TMappedFile> FCache;
    unsigned FOffsetBits = 0;
    std::size_t FIndexed = 0;
    // FData.size(), where the offsets of added words begin.
    std::size_t FBaseSize = 0;

    // The changes since the load. Added words are in FExtra; a word may be
    // added that the loaded list also holds (a personal file's word that a
    // later list took in), and it is then shown once. A deleted word hides
    // as many copies of it in the loaded list as it was deleted; one the
    // list lacks hides nothing. FHidden holds the index offsets of the words
    // whose every copy is hidden.
    TText FExtra;
    TWordMap<TOffset> FAdded;
    TWordMap<int> FDeleted;
    std::unordered_set<TOffset> FHidden;
    mutable std::vector<TOffset> FMerged;
    mutable bool FMergedValid = false;

    bool FWriteBack;
    // The bytes from the file's first NUL on, written back after the entries.
    std::string FTail;
    TFileStamp FLoaded;
    // The personal file as it was read.
    TFileStamp FPersonalLoaded;
    std::unique_ptr<TDictionaryJournal> FJournal;
    // Read at the first word the list lacks, as most texts need none.
    mutable std::unique_ptr<TCompoundRule> FCompounds;
    mutable bool FCompoundsRead = false;
    // Changes the journal could not take (no folder for it, a full disk).
    std::vector<TJournalRecord> FUnjournaled;
    bool FReplaying = false;
    // A change made since the last write-back.
    bool FChanged = false;
    // What AsRead tells of the loaded list.
    bool FAsRead = false;
    std::string FReadPath;
    TDictionarySource FReadSource;
};
