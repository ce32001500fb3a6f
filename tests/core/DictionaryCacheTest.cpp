/*
 * Tests the on-disk cache of a language's word list. The first load of a dictionary reads its text
 * and writes a cache into the cache folder, and a later load maps that cache (FromCache). A mapped
 * list must answer Get, Contains, Find, Add and Delete exactly as a list read from the text. The
 * fixture moves AppDir into a temporary folder and writes a Languages.ini there pointing at
 * words.dic. The tests cover stale caches, damaged caches behind right or wrong checksums,
 * truncation while mapped, an unwritable folder, the size threshold and write-back. They also
 * check the checksum itself, fed in pieces, in both its forms and against moved words.
 */
#include "core/DictionaryCache.h"

#include "TestFiles.h"
#include "core/LangUnit.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies every entry in list order, so two lists can be compared as one joined string.
std::vector<std::string> Entries(const TLangWordList& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.Get(i));
    return entries;
}

// Words with long shared beginnings and mixed case, so lookups meet
// collisions, case forms and words longer than eight bytes.
std::string RandomWord(std::mt19937& random) {
    // Each word takes one of six stems, then one to five letters, each from a to d or A to D; for
    // example the stem "AB" followed by c and D gives "ABcD".
    static const std::string stems[] = {"", "prefixprefix", "Prefixprefix", "ab", "AB", "q"};
    std::string w = stems[random() % 6];
    for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n)
        w.push_back(static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 4));
    return w;
}

std::string RandomDictionary(unsigned seed, int lines) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += RandomWord(random) + (i % 3 ? "\r\n" : "\n");
    return text;
}

// A language "Test" (Latin alphabets) in a temporary program folder, its
// dictionary words.dic there, its caches in a folder of their own.
class DictionaryCacheTest : public ::testing::Test {
public:
    void SetLanguage(const std::string& extra) {
        // The language is built anew after the file is written, so it reads the new keys; the
        // OtherAlphabet case relies on this after changing the letter strings.
        WriteFile(AppDir + "Languages.ini", "[Test]\r\nDicFile=" + DicPath() + "\r\n" + extra);
        FLang = std::make_unique<TLanguage>("Test");
    }

protected:
    void SetUp() override {
        // AppDir is shared, so it is saved here and restored in TearDown for the tests that
        // follow.
        FSavedAppDir = AppDir;
        AppDir = FDir.File("program/");
        std::filesystem::create_directories(AppDir);
        // The alphabet is set before the first language is built; OtherAlphabet changes it later.
        UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        LoLetters = "abcdefghijklmnopqrstuvwxyz";
        SetLanguage("");
        SetDictionaryCacheDir(CacheFolder());
    }
    void TearDown() override {
        // An empty folder turns caching off, as the tests rely on when they load a list straight
        // from its text.
        SetDictionaryCacheDir("");
        AppDir = FSavedAppDir;
    }

    std::string DicPath() const { return AppDir + "words.dic"; }
    std::string CacheFolder() const { return FDir.File("cache/"); }
    // The cache's name comes from the dictionary's path; the folder test shows it starts with
    // "words.dic-".
    std::string CachePath() const { return DictionaryCachePath(DicPath()); }

    // With writeBack true the list writes its changes back to the dictionary file when it goes
    // away, as the write-back test shows.
    std::unique_ptr<TLangWordList> Load(bool writeBack = false) {
        return std::make_unique<TLangWordList>(*FLang, writeBack);
    }

    // Loads the file's words once, so that its cache exists.
    void Prime(const std::string& bytes) {
        WriteFile(DicPath(), bytes);
        // The first load must read the text and leave a cache behind, or every later FromCache
        // check is meaningless.
        ASSERT_FALSE(Load()->FromCache());
        ASSERT_TRUE(std::filesystem::exists(CachePath()));
    }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
};

// Every answer of a list loaded from the file and of one mapped from the
// cache agrees, before and after the same random changes.
void ExpectSameAnswers(TLangWordList& fromText, TLangWordList& fromCache, unsigned seed) {
    // One generator drives both lists, so both see the same deletes, adds and probes.
    std::mt19937 random(seed);
    auto compare = [&](int step) {
        ASSERT_EQ(Join(Entries(fromText)), Join(Entries(fromCache))) << "step " << step;
        for (int probe = 0; probe < 100; ++probe) {
            const std::string w = RandomWord(random);
            ASSERT_EQ(fromText.Contains(w), fromCache.Contains(w)) << w << " at step " << step;
            ASSERT_EQ(fromText.Find(w), fromCache.Find(w)) << w << " at step " << step;
        }
        // Every word of the text list must also be found in the mapped list; empty entries are
        // excused.
        for (int i = 0; i < fromText.GetCount(); ++i)
            ASSERT_TRUE(fromCache.Contains(fromText.Get(i)) || fromText.Get(i).empty());
    };
    compare(0);
    for (int step = 1; step <= 300; ++step) {
        // About one step in three deletes the same index from both lists; the others add one
        // random word, and both Add calls must return the same index.
        if (random() % 3 == 0 && fromText.GetCount() > 0) {
            const int k = static_cast<int>(random() % static_cast<unsigned>(fromText.GetCount()));
            fromText.Delete(k);
            fromCache.Delete(k);
        } else {
            const std::string w = RandomWord(random);
            ASSERT_EQ(fromText.Add(w), fromCache.Add(w)) << w;
        }
        // Full comparisons run after steps 50, 100 and so on up to 300, as well as before the
        // first step.
        if (step % 50 == 0) compare(step);
    }
}

struct TDictionaryCase {
    const char* Name;
    std::string File;
    // An empty file needs no cache, and one with text after a NUL keeps
    // that text only when it is read from the file.
    bool Cached = true;
};

void PrintTo(const TDictionaryCase& c, std::ostream* os) {
    *os << c.Name;
}

class CachedListTest : public DictionaryCacheTest,
                       public ::testing::WithParamInterface<TDictionaryCase> {};

TEST_P(CachedListTest, AnswersAsTheFileDoesBeforeAndAfterChanges) {
    // Load order: the first load writes the cache, the second maps it where Cached holds, and the
    // third, with caching off, reads the text to serve as the reference.
    WriteFile(DicPath(), GetParam().File);
    ASSERT_FALSE(Load()->FromCache());
    auto fromCache = Load();
    ASSERT_EQ(GetParam().Cached, fromCache->FromCache());
    SetDictionaryCacheDir("");
    auto fromText = Load();
    ASSERT_FALSE(fromText->FromCache());
    ExpectSameAnswers(*fromText, *fromCache, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Dictionaries, CachedListTest,
    ::testing::Values(TDictionaryCase{"Empty", "", false},
                      TDictionaryCase{"OnlyLineEnds", "\r\n\n\r"},
                      TDictionaryCase{"NoFinalLineEnd", "b\na"},
                      TDictionaryCase{"Duplicates", "same\nsame\nother\nSame\n"},
                      TDictionaryCase{"NulEndsText", std::string("b\na\0c\nd\n", 8), false},
                      TDictionaryCase{"OddLineEnds",
                                      ReadFile(std::string(LEXORA_TEST_DATA) + "/core/odd.dic"),
                                      false},
                      TDictionaryCase{"ThousandsOfRandomWords", RandomDictionary(3, 5000)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DictionaryCacheTest, LivesOnlyInTheCacheFolderAndLeavesNoTemporaryFile) {
    // The dictionary is written before the listing, so "before" already holds words.dic and Prime
    // writes the same bytes again.
    WriteFile(DicPath(), "a\r\nb\r\n");
    const std::vector<std::string> before = FolderEntries(AppDir);
    Prime("a\r\nb\r\n");
    EXPECT_EQ(Join(before), Join(FolderEntries(AppDir)));
    const std::vector<std::string> caches = FolderEntries(CacheFolder());
    // Exactly one file in the cache folder means no temporary file was left behind by the write.
    ASSERT_EQ(1u, caches.size()) << Join(caches);
    EXPECT_TRUE(caches[0].starts_with("words.dic-")) << caches[0];
}

// How the dictionary (or its language) changed after the cache was written.
struct TStaleCase {
    const char* Name;
    std::function<void(DictionaryCacheTest&, const std::string& path)> Change;
    // The entries the next load must give.
    std::string Expected;
};

void PrintTo(const TStaleCase& c, std::ostream* os) {
    *os << c.Name;
}

class StaleCacheTest : public DictionaryCacheTest,
                       public ::testing::WithParamInterface<TStaleCase> {};

TEST_P(StaleCacheTest, IsNotUsedAndTheFileDecides) {
    // By default upper case sorts first, so these words give "Gamma|alpha|beta"; each case expects
    // its own order afterwards.
    Prime("beta\r\nalpha\r\nGamma\r\n");
    GetParam().Change(*this, DicPath());
    auto list = Load();
    EXPECT_FALSE(list->FromCache());
    EXPECT_EQ(GetParam().Expected, Join(Entries(*list)));
    // The next load maps the rebuilt cache.
    auto again = Load();
    // A stale cache is rebuilt by the load that refused it, so the next load maps it.
    EXPECT_TRUE(again->FromCache());
    EXPECT_EQ(GetParam().Expected, Join(Entries(*again)));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StaleCacheTest,
    ::testing::Values(TStaleCase{"SameSizeAndTimeOtherBytes",
                                 [](DictionaryCacheTest&, const std::string& path) {
                                     // "betb" has as many bytes as "beta", so the size alone
                                     // cannot tell the change.
                                     KeepTime(path, [&] {
                                         WriteFile(path, "betb\r\nalpha\r\nGamma\r\n");
                                     });
                                 },
                                 "Gamma|alpha|betb"},
                      TStaleCase{"WordAppended",
                                 [](DictionaryCacheTest&, const std::string& path) {
                                     WriteFile(path, "beta\r\nalpha\r\nGamma\r\ndelta\r\n");
                                 },
                                 "Gamma|alpha|beta|delta"},
                      TStaleCase{"ReplacedBySameBytesAndTime",
                                 [](DictionaryCacheTest&, const std::string& path) {
                                     // The content stays byte for byte the same, but the rename
                                     // puts a new file in the dictionary's place, and the cache
                                     // must still be refused.
                                     KeepTime(path, [&] {
                                         WriteFile(path + ".new", ReadFile(path));
                                         std::filesystem::rename(path + ".new", path);
                                     });
                                 },
                                 "Gamma|alpha|beta"},
                      TStaleCase{"OnlyTheTimeChanged",
                                 [](DictionaryCacheTest&, const std::string& path) {
                                     // Both the access and the modification time become one second
                                     // after the epoch, while the bytes stay the same.
                                     const struct timespec times[2] = {{1, 0}, {1, 0}};
                                     utimensat(AT_FDCWD, path.c_str(), times, 0);
                                 },
                                 "Gamma|alpha|beta"},
                      TStaleCase{"OtherCollation",
                                 [](DictionaryCacheTest& test, const std::string&) {
                                     // LoFirst puts lower case first, so the cached order no
                                     // longer fits: "alpha|beta|Gamma".
                                     test.SetLanguage("LoFirst=1\r\n");
                                 },
                                 "alpha|beta|Gamma"},
                      TStaleCase{"OtherAlphabet",
                                 [](DictionaryCacheTest& test, const std::string&) {
                                     // y and z swap places in the alphabet; the three words sort
                                     // as before, yet a cache made under the old alphabet is still
                                     // refused.
                                     UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                                     LoLetters = "abcdefghijklmnopqrstuvwxzy";
                                     test.SetLanguage("");
                                 },
                                 "Gamma|alpha|beta"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DictionaryCacheTest, CollationDecidesTheOrderOfACachedList) {
    // Upper case sorts before lower case unless lower comes first.
    Prime("b\r\nB\r\na\r\n");
    // B sorts before a and b because upper case comes first by default.
    EXPECT_EQ("B|a|b", Join(Entries(*Load())));
    SetLanguage("LoFirst=1\r\nMixCases=1\r\n");
    auto list = Load();
    EXPECT_FALSE(list->FromCache());
    // With LoFirst and MixCases the order becomes a|b|B, and the old cache is not used.
    EXPECT_EQ("a|b|B", Join(Entries(*list)));
}

std::string ReadCache(const std::string& path) {
    return ReadFile(path);
}

// Reads the header straight from the raw bytes, so the bytes must hold at least a whole header.
TDictionaryCacheHeader HeaderOf(const std::string& bytes) {
    TDictionaryCacheHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

std::size_t EntriesAt(const TDictionaryCacheHeader& header) {
    // Layout: header, then the text padded to 8 bytes, then 4-byte entries padded to 8, then
    // 4-byte slots. With TextSize 13 the text takes (13+7)&~7 = 16 bytes, so the entries start at
    // HeaderSize+16.
    return TDictionaryCacheHeader::HeaderSize + ((header.TextSize + 7) & ~std::uint64_t{7});
}

std::size_t SlotsAt(const TDictionaryCacheHeader& header) {
    // With three entries, 3*4 = 12 bytes round up to 16, so the slots start 16 bytes after the
    // entries.
    return EntriesAt(header) + ((header.EntryCount * 4 + 7) & ~std::uint64_t{7});
}

// Where the slots end: a large cache's padding follows.
std::size_t SlotsEnd(const TDictionaryCacheHeader& header) {
    return SlotsAt(header) + header.SlotCount * 4;
}

// Makes the checksums right again, as a crafted file would have them, so
// only the checks of sizes and offsets stand between the damage and a lookup.
void Reseal(std::string& bytes, const TDictionaryCacheHeader& changed) {
    TDictionaryCacheHeader header = changed;
    const std::size_t h = TDictionaryCacheHeader::HeaderSize;
    // The body checksum covers only the bytes up to the end of the slots, so a large cache's
    // padding never counts.
    const std::size_t end = std::min(bytes.size(), SlotsEnd(header));
    header.BodyChecksum = DictionaryChecksum(bytes.data() + h, end - h);
    // The header checksum covers only the fields before HeaderChecksum, and is computed over the
    // changed header, so its changed fields count.
    header.HeaderChecksum =
        DictionaryChecksum(&header, offsetof(TDictionaryCacheHeader, HeaderChecksum));
    std::memcpy(bytes.data(), &header, sizeof header);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Writes in the machine's byte order, as the cache stores its numbers.
    std::memcpy(bytes.data() + at, &value, 4);
}

struct TDamageCase {
    const char* Name;
    std::function<void(std::string& bytes)> Damage;
    // The header tells of it; damage inside the body is only kept from
    // reading outside the cache (a start reads no more of it than it needs).
    bool Refused = true;
};

void PrintTo(const TDamageCase& c, std::ostream* os) {
    *os << c.Name;
}

class DamagedCacheTest : public DictionaryCacheTest,
                         public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(DamagedCacheTest, IsRefusedAndRebuilt) {
    const std::string dictionary = RandomDictionary(5, 400);
    Prime(dictionary);
    SetDictionaryCacheDir("");
    // The expected entries come from the text with caching off; the cache folder is switched back
    // on before the damaged load.
    const std::string expected = Join(Entries(*Load()));
    SetDictionaryCacheDir(CacheFolder());

    std::string bytes = ReadCache(CachePath());
    GetParam().Damage(bytes);
    WriteFile(CachePath(), bytes);
    auto list = Load();
    if (!GetParam().Refused) {
        EXPECT_TRUE(list->FromCache());
        // These lookups are run only to make sure they stay within the cache; their answers are
        // not checked.
        for (int i = 0; i < list->GetCount(); ++i)
            list->Contains(list->Get(i));
        list->Find("zzz");
        // After damage inside the body, Add must still give a positive index and find the word.
        EXPECT_LT(0, list->Add("zzzznew"));
        EXPECT_TRUE(list->Contains("zzzznew"));
        return;
    }
    EXPECT_FALSE(list->FromCache());
    EXPECT_EQ(expected, Join(Entries(*list)));
    for (int i = 0; i < list->GetCount(); ++i)
        ASSERT_TRUE(list->Contains(list->Get(i)) || list->Get(i).empty()) << list->Get(i);
    auto again = Load();
    EXPECT_TRUE(again->FromCache()) << "rebuilt";
    EXPECT_EQ(expected, Join(Entries(*again)));
}

std::function<void(std::string&)>
Resealed(std::function<void(std::string&, TDictionaryCacheHeader&)> change) {
    // The damage is applied first, then the checksums are recomputed from the changed header, so
    // only the checks of sizes and offsets can catch it.
    return [change](std::string& bytes) {
        TDictionaryCacheHeader header = HeaderOf(bytes);
        change(bytes, header);
        Reseal(bytes, header);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCacheTest,
    ::testing::Values(
        TDamageCase{"Emptied", [](std::string& b) { b.clear(); }},
        TDamageCase{"HeaderOnly",
                    [](std::string& b) { b.resize(TDictionaryCacheHeader::HeaderSize); }},
        TDamageCase{"CutShort", [](std::string& b) { b.resize(b.size() / 2); }},
        TDamageCase{"OneByteMore", [](std::string& b) { b.push_back('\0'); }},
        TDamageCase{"Garbage",
                    [](std::string& b) {
                        std::mt19937 random(1);
                        for (char& c : b)
                            c = static_cast<char>(random());
                    }},
        TDamageCase{"MagicChanged", [](std::string& b) { b[0] = 'X'; }},
        TDamageCase{"CountInHeaderChanged",
                    [](std::string& b) { b[offsetof(TDictionaryCacheHeader, EntryCount)] ^= 1; }},
        TDamageCase{"ByteOfTextFlipped",
                    [](std::string& b) { b[TDictionaryCacheHeader::HeaderSize + 3] ^= 0x20; },
                    false},
        TDamageCase{"ByteOfEntriesFlipped",
                    [](std::string& b) { b[EntriesAt(HeaderOf(b)) + 5] ^= 1; }, false},
        TDamageCase{"ByteOfSlotsFlipped", [](std::string& b) { b[b.size() - 9] ^= 0x40; }, false},
        TDamageCase{"OtherVersion",
                    Resealed([](std::string&, TDictionaryCacheHeader& h) { h.Version += 1; })},
        TDamageCase{"EntryBeyondText", Resealed([](std::string& b, TDictionaryCacheHeader& h) {
                        // The second entry is pointed exactly at TextSize, one byte past the text.
                        Put32(b, EntriesAt(h) + 4, static_cast<std::uint32_t>(h.TextSize));
                    }),
                    false},
        TDamageCase{"EntryInThePadding", Resealed([](std::string& b, TDictionaryCacheHeader& h) {
                        // The first entry is pointed eight bytes before the end of the text.
                        Put32(b, EntriesAt(h), static_cast<std::uint32_t>(h.TextSize - 8));
                    }),
                    false},
        TDamageCase{"SlotBeyondText", Resealed([](std::string& b, TDictionaryCacheHeader& h) {
                        // Starts at the first slot that is not empty (0xFFFFFFFF marks an empty
                        // one).
                        for (std::size_t at = SlotsAt(h); at < b.size(); at += 4) {
                            std::uint32_t slot;
                            std::memcpy(&slot, b.data() + at, 4);
                            if (slot == 0xFFFFFFFFu) continue;
                            const std::uint32_t low = (1u << h.OffsetBits) - 1;
                            // The offset bits become the largest offset the width holds, rounded
                            // down to 16; with OffsetBits 12, low is 0xFFF and the offset becomes
                            // 0xFF0, while the bits above the width stay.
                            Put32(b, at, (slot & ~low) | (low & 0xFFFFFFF0u));
                            return;
                        }
                    }),
                    false},
        TDamageCase{"TextWithoutFinalNuls", Resealed([](std::string& b, TDictionaryCacheHeader& h) {
                        // The last byte of the text becomes 'x', so the text no longer ends in
                        // NUL.
                        b[TDictionaryCacheHeader::HeaderSize + h.TextSize - 1] = 'x';
                    })},
        TDamageCase{"NoEmptySlot", Resealed([](std::string& b, TDictionaryCacheHeader& h) {
                        for (std::size_t at = SlotsAt(h); at < b.size(); at += 4)
                            Put32(b, at, 0);
                        h.Indexed = h.SlotCount - 1;
                    }),
                    false},
        TDamageCase{"IndexedCountWrong",
                    Resealed([](std::string&, TDictionaryCacheHeader& h) { h.Indexed -= 1; }),
                    false},
        TDamageCase{"OffsetWidthWrong",
                    Resealed([](std::string&, TDictionaryCacheHeader& h) { h.OffsetBits += 1; })},
        TDamageCase{"SizesPastTheFile",
                    Resealed([](std::string&, TDictionaryCacheHeader& h) { h.SlotCount += 2; })},
        TDamageCase{"HugeCounts", Resealed([](std::string&, TDictionaryCacheHeader& h) {
                        // Sizes near 2^64, so any sum of sizes and offsets computed from them
                        // would overflow.
                        h.TextSize = ~0ull - 64;
                        h.EntryCount = ~0ull / 2;
                    })}),
    [](const auto& info) { return std::string(info.param.Name); });

// Random damage behind correct checksums: whatever the bounds checks let
// through must still be safe to use (run under the sanitizers).
TEST_F(DictionaryCacheTest, ResealedRandomDamageNeverReadsOutsideTheCache) {
    Prime(RandomDictionary(9, 300));
    const std::string sound = ReadCache(CachePath());
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        // Each of 150 rounds starts again from the sound cache and changes one to four random body
        // bytes, each XORed with a non-zero value, before resealing with the sound header.
        std::string bytes = sound;
        const TDictionaryCacheHeader header = HeaderOf(bytes);
        const std::size_t body = TDictionaryCacheHeader::HeaderSize;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bytes[body + random() % (bytes.size() - body)] ^= static_cast<char>(1 + random() % 255);
        Reseal(bytes, header);
        WriteFile(CachePath(), bytes);
        auto list = Load();
        // The probe words are seeded by the round, so a failure can be repeated round by round.
        std::mt19937 words(static_cast<unsigned>(round));
        for (int probe = 0; probe < 50; ++probe) {
            const std::string w = RandomWord(words);
            list->Contains(w);
            list->Find(w);
        }
        for (int i = 0; i < list->GetCount(); ++i)
            list->Get(i);
        list->Add("zzzznew");
        if (list->GetCount() > 0) list->Delete(0);
        EXPECT_TRUE(list->Contains("zzzznew"));
    }
}

// Damage far into a large cache, in the last entry or slot: the list takes
// the cache without reading it through, and never reads outside it.
TEST_F(DictionaryCacheTest, DamageFarIntoALargeCacheIsReadSafely) {
    Prime(RandomDictionary(12, 60000));
    const std::string sound = ReadCache(CachePath());
    const TDictionaryCacheHeader header = HeaderOf(sound);
    // More than 256 KiB lie past the start of the slots, so the damage below sits far from where
    // any start-up read would reach.
    ASSERT_GT(sound.size() - SlotsAt(header), std::size_t{256} << 10);
    const auto outside = static_cast<std::uint32_t>(header.TextSize);
    // The last entry's address: the start of the entries plus four bytes for each entry before it.
    const std::size_t lastEntry = EntriesAt(header) + (header.EntryCount - 1) * 4;
    // Past half a huge page, the file is padded to whole ones.
    EXPECT_EQ(0u, sound.size() % TDictionaryCacheHeader::HugePage);
    EXPECT_GT(sound.size(), SlotsEnd(header));
    std::size_t lastSlot = SlotsEnd(header) - 4;
    // Walks back from the end of the slots past empty ones to the last slot in use.
    for (;; lastSlot -= 4) {
        std::uint32_t slot;
        std::memcpy(&slot, sound.data() + lastSlot, 4);
        if (slot != 0xFFFFFFFFu) break;
    }
    const std::uint32_t low = (1u << header.OffsetBits) - 1;
    for (const auto& [at, value] :
         {std::pair{lastEntry, outside}, std::pair{lastSlot, low & (outside | 1u)}}) {
        std::string bytes = sound;
        Put32(bytes, at, value);
        Reseal(bytes, header);
        WriteFile(CachePath(), bytes);
        auto list = Load();
        EXPECT_TRUE(list->FromCache()) << at;
        for (int i = 0; i < list->GetCount(); ++i)
            list->Contains(list->Get(i));
    }
}

// Another program cuts the cache short while a list maps it (a backup
// restored over it, truncate): no SIGBUS, and the list reads its file again.
TEST_F(DictionaryCacheTest, CacheCutShortWhileMappedIsReadAgainFromTheFile) {
    const std::string dictionary = RandomDictionary(13, 60000);
    Prime(dictionary);
    auto list = Load();
    ASSERT_TRUE(list->FromCache());
    std::vector<std::string> words;
    // Every 97th entry is copied into a string before truncation, so the words checked afterwards
    // come from the intact cache.
    for (int i = 0; i < list->GetCount(); i += 97)
        words.push_back(list->Get(i));
    // Cuts the cache to nothing while the list still maps it.
    ASSERT_EQ(0, truncate(CachePath().c_str(), 0));
    for (const std::string& word : words)
        ASSERT_TRUE(list->Contains(word) || word.empty()) << word;
    // A word never in the list must still be refused once the list reads its file again.
    EXPECT_FALSE(list->Contains("zzzzqqqq"));
}

TEST_F(DictionaryCacheTest, UnwritableCacheFolderChangesNothingButSpeed) {
    // blocker is a plain file, so the cache folder below it can never be created.
    WriteFile(FDir.File("blocker"), "");
    SetDictionaryCacheDir(FDir.File("blocker/cache/"));
    WriteFile(DicPath(), "b\r\na\r\n");
    // Two loads, both from the text, show that the first load wrote no cache.
    for (int i = 0; i < 2; ++i) {
        auto list = Load();
        EXPECT_FALSE(list->FromCache());
        EXPECT_EQ("a|b", Join(Entries(*list)));
    }
}

TEST_F(DictionaryCacheTest, OnlyDictionariesWorthItAreCached) {
    // The second argument sets a threshold of 1000: a two-word dictionary stays below it, 200
    // random words go above it.
    SetDictionaryCacheDir(CacheFolder(), 1000);
    WriteFile(DicPath(), "b\r\na\r\n");
    EXPECT_FALSE(Load()->FromCache());
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    WriteFile(DicPath(), RandomDictionary(1, 200));
    EXPECT_FALSE(Load()->FromCache());
    // Above the threshold the first load writes the cache and the second maps it.
    EXPECT_TRUE(Load()->FromCache());
}

TEST_F(DictionaryCacheTest, MappedListTakesChangesWritesThemBackAndLeavesTheCacheAlone) {
    Prime("beta\r\nalpha\r\n");
    const std::string cache = ReadCache(CachePath());
    {
        auto list = Load(true);
        ASSERT_TRUE(list->FromCache());
        // Add on a mapped list succeeds, and the capitalised form "Gamma" of the new lower-case
        // entry is found.
        EXPECT_GE(list->Add("gamma"), 0);
        EXPECT_TRUE(list->Contains("Gamma"));
        list->Delete(list->Find("alpha"));
        EXPECT_FALSE(list->Contains("alpha"));
        EXPECT_EQ("beta|gamma", Join(Entries(*list)));
    }
    // With write-back the file holds beta and gamma with "\r\n" endings, while the cache file
    // keeps its old bytes.
    EXPECT_EQ("beta\r\ngamma\r\n", ReadFile(DicPath()));
    EXPECT_EQ(cache, ReadCache(CachePath()));
    auto list = Load();
    // The dictionary file changed, so its old cache is refused.
    EXPECT_FALSE(list->FromCache());
    EXPECT_EQ("beta|gamma", Join(Entries(*list)));
}

TEST_F(DictionaryCacheTest, DeleteOnlyFromAMappedListKeepsTheRest) {
    Prime("one\r\ntwo\r\nthree\r\n");
    auto list = Load();
    ASSERT_TRUE(list->FromCache());
    list->Delete(list->Find("two"));
    EXPECT_EQ("one|three", Join(Entries(*list)));
    EXPECT_FALSE(list->Contains("two"));
    // Deleting only one word keeps the rest findable, including the capitalised form of a
    // lower-case entry.
    EXPECT_TRUE(list->Contains("Three"));
}

TEST(DictionaryChecksumTest, PiecesOfAnySizeGiveTheWholeChecksum) {
    std::string bytes(1000, '\0');
    std::mt19937 random(3);
    for (char& c : bytes)
        c = static_cast<char>(random());
    const std::uint64_t whole = DictionaryChecksum(bytes.data(), bytes.size());
    // Pieces of 1, 7, 31, 32, 33 and 100 bytes, fed to Update one after another, must give the
    // checksum of the whole.
    for (std::size_t piece : {1u, 7u, 31u, 32u, 33u, 100u}) {
        TDictionaryChecksum checksum;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            checksum.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(whole, checksum.Value()) << "pieces of " << piece;
    }
    // Every single changed bit and the length count.
    for (std::size_t i = 0; i < bytes.size(); i += 37) {
        std::string changed = bytes;
        // Every 37th byte gets its bit 2 flipped; each change must change the value.
        changed[i] ^= 4;
        EXPECT_NE(whole, DictionaryChecksum(changed.data(), changed.size())) << i;
    }
    // The length counts: 999 and 1000 bytes of the same data must differ.
    EXPECT_NE(DictionaryChecksum(bytes.data(), 999), DictionaryChecksum(bytes.data(), 1000));
}

TEST(DictionaryChecksumTest, VectorAndPortableFormsAgree) {
    std::string bytes(5000, '\0');
    std::mt19937 random(5);
    for (char& c : bytes)
        c = static_cast<char>(random());
    // Sizes around stripes (64 bytes) and blocks of sixteen stripes.
    for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 1023u, 1024u, 1025u, 2100u, 5000u}) {
        EXPECT_EQ(PortableDictionaryChecksum(bytes.data(), size),
                  DictionaryChecksum(bytes.data(), size))
            << size;
        // Equal bytes in another place give another value in both forms.
        EXPECT_EQ(PortableDictionaryChecksum(bytes.data() + 1, size),
                  DictionaryChecksum(bytes.data() + 1, size))
            << size;
    }
}

// Changes that leave the bytes' sum, or every lane's sum, as it was.
TEST(DictionaryChecksumTest, NoticesMovedWords) {
    std::string bytes(4096, '\0');
    std::mt19937 random(8);
    for (char& c : bytes)
        c = static_cast<char>(random());
    const std::uint64_t whole = DictionaryChecksum(bytes.data(), bytes.size());
    // Two 8-byte words swapped: within a stripe, between stripes of a block
    // (same lane), and between blocks.
    for (const auto& [a, b] : {std::pair{0, 8}, std::pair{0, 64}, std::pair{64, 128 + 8 * 3},
                               std::pair{8, 1024 + 8}, std::pair{16, 3072 + 16}}) {
        std::string changed = bytes;
        std::swap_ranges(changed.begin() + a, changed.begin() + a + 8, changed.begin() + b);
        EXPECT_NE(whole, DictionaryChecksum(changed.data(), changed.size())) << a << " " << b;
    }
    // The two halves of one word swapped, which keeps their product.
    std::string changed = bytes;
    // Bytes 40 to 43 swap with bytes 44 to 47, the two halves of one 8-byte word.
    std::swap_ranges(changed.begin() + 40, changed.begin() + 44, changed.begin() + 44);
    EXPECT_NE(whole, DictionaryChecksum(changed.data(), changed.size()));
}

} // namespace
