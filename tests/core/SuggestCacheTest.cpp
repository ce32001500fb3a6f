#include "core/Suggest.h"

#include "TestFiles.h"
#include "core/DictionaryCache.h"
#include "core/LangUnit.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Words with shared beginnings, so that the trie has large nodes, and words
// that only their sound finds ("beaurocracy").
std::string FixtureWords() {
    std::string text = "the\r\nreceive\r\naccommodate\r\ndefinitely\r\nbelieve\r\nweird\r\n"
                       "occurrence\r\nseparate\r\nParis\r\nNASA\r\nlot\r\na\r\nbureaucracy\r\n"
                       "Bureaucrats\r\npharaoh\r\nrhythm\r\n";
    for (const char* stem : {"bar", "car", "dar", "far", "gar", "har", "star", "tar"}) {
        for (const char* end : {"", "s", "e", "es", "ed", "ing", "er", "ers", "y", "ish"})
            text += std::string(stem) + end + "\r\n";
    }
    std::mt19937 random(5);
    const std::string letters = "abceilnorstu";
    for (int k = 0; k < 600; ++k) {
        std::string word;
        for (std::size_t n = 2 + random() % 9; n > 0; --n)
            word += letters[random() % letters.size()];
        text += word + "\r\n";
    }
    return text;
}

const char* const Probes[] = {"bares",  "starr",    "cr",          "gaers",       "recieve",
                              "alot",   "barr",     "beaurocracy", "beaurocrats", "farao",
                              "rythm",  "Seperate", "NASSA",       "definately",  "acomodate",
                              "lotbar", "sterile",  "tarish"};

// Every probe's suggestions, one line each.
std::string Answers(TSuggester& suggester) {
    std::string out;
    for (const char* probe : Probes)
        out += std::string(probe) + ": " + Join(suggester.Suggest(probe), ", ") + "\n";
    return out;
}

// A language "English" in a temporary program folder, its dictionary en.dic
// there, its caches in a folder of their own.
class SuggestCacheTest : public ::testing::Test {
public:
    void SetLanguage(const std::string& extra) {
        WriteFile(AppDir + "Languages.ini",
                  "[English]\r\nDicFile=" + DicPath() +
                      "\r\nUpLetters='ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                      "LoLetters='abcdefghijklmnopqrstuvwxyz\r\nMixCases=1\r\n" +
                      extra);
        FLang = std::make_unique<TLanguage>("English");
    }
    std::string DicPath() const { return AppDir + "en.dic"; }
    std::string CacheFolder() const { return FDir.File("cache/"); }
    // The suggester's cache file: the one that is not the list's.
    std::string SuggestCachePath() const {
        for (const std::string& name : FolderEntries(CacheFolder())) {
            if (CacheFolder() + name != DictionaryCachePath(DicPath())) return CacheFolder() + name;
        }
        return "";
    }

    // What a suggester that never saw a cache answers for the list as it is.
    std::string AnswersWithoutCache() {
        const std::string dir = DictionaryCacheDir();
        SetDictionaryCacheDir("");
        TLangWordList list(*FLang, false);
        TSuggester suggester(list);
        suggester.Prepare();
        SetDictionaryCacheDir(dir);
        return Answers(suggester);
    }

protected:
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = FDir.File("program/");
        std::filesystem::create_directories(AppDir);
        SetLanguage("");
        WriteFile(DicPath(), FixtureWords());
        SetDictionaryCacheDir(CacheFolder());
    }
    void TearDown() override {
        SetDictionaryCacheDir("");
        AppDir = FSavedAppDir;
    }

    // A list and its suggester, made as a start makes them.
    struct TStart {
        explicit TStart(const TLanguage& lang)
            : List(std::make_unique<TLangWordList>(lang, false)),
              Suggester(std::make_unique<TSuggester>(*List)) {}
        std::unique_ptr<TLangWordList> List;
        std::unique_ptr<TSuggester> Suggester;
    };

    // A start without the suggester's cache, which it then writes.
    std::string Prime() {
        TStart start(*FLang);
        EXPECT_FALSE(start.Suggester->FromCache());
        start.Suggester->Prepare();
        EXPECT_TRUE(start.Suggester->WriteCache());
        return Answers(*start.Suggester);
    }

    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
};

TEST_F(SuggestCacheTest, SameSuggestionsWithTheCacheAsWithout) {
    const std::string without = Prime();
    ASSERT_NE("", SuggestCachePath());
    EXPECT_EQ(without, AnswersWithoutCache());
    TStart start(*FLang);
    ASSERT_TRUE(start.Suggester->FromCache());
    // Built at once: no pass is left, and the far sound-alikes are there.
    EXPECT_TRUE(start.Suggester->PrepareSome(1));
    EXPECT_EQ(without, Answers(*start.Suggester));
    EXPECT_NE(std::string::npos, without.find("beaurocracy: bureaucracy")) << without;
    // The cache holds them already.
    EXPECT_FALSE(start.Suggester->WriteCache());
}

// How the dictionary, its language or the cache changed after the cache was
// written.
struct TRefusedCase {
    const char* Name;
    std::function<void(SuggestCacheTest&)> Change;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) {
    *os << c.Name;
}

void FlipByte(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    WriteFile(path, bytes);
}

class RefusedSuggestCacheTest : public SuggestCacheTest,
                                public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedSuggestCacheTest, PassRunsAndAnswersStayRight) {
    Prime();
    GetParam().Change(*this);
    const std::string expected = AnswersWithoutCache();
    {
        TStart start(*FLang);
        EXPECT_FALSE(start.Suggester->FromCache());
        EXPECT_EQ(expected, Answers(*start.Suggester)) << "before the pass";
        start.Suggester->Prepare();
        EXPECT_EQ(expected, Answers(*start.Suggester));
        EXPECT_TRUE(start.Suggester->WriteCache());
    }
    // The next start maps the cache written again.
    TStart start(*FLang);
    EXPECT_TRUE(start.Suggester->FromCache());
    EXPECT_EQ(expected, Answers(*start.Suggester));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RefusedSuggestCacheTest,
    ::testing::Values(
        TRefusedCase{"WordAppendedToTheDictionary",
                     [](SuggestCacheTest& test) {
                         WriteFile(test.DicPath(), FixtureWords() + "barrel\r\nstarrs\r\n");
                     }},
        TRefusedCase{"SameSizeAndTimeOtherBytes",
                     [](SuggestCacheTest& test) {
                         KeepTime(test.DicPath(), [&] {
                             std::string words = FixtureWords();
                             words.replace(words.find("bureaucracy"), 11, "bureaucracx");
                             WriteFile(test.DicPath(), words);
                         });
                     }},
        // Same letters and collation, other code page: other base letters.
        TRefusedCase{"OtherCodePage",
                     [](SuggestCacheTest& test) { test.SetLanguage("CharSet=238\r\n"); }},
        TRefusedCase{"OtherCollation",
                     [](SuggestCacheTest& test) { test.SetLanguage("LoFirst=1\r\n"); }},
        TRefusedCase{"Truncated",
                     [](SuggestCacheTest& test) {
                         const std::string path = test.SuggestCachePath();
                         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
                     }},
        TRefusedCase{"Emptied",
                     [](SuggestCacheTest& test) { WriteFile(test.SuggestCachePath(), ""); }},
        TRefusedCase{"HeaderByteFlipped",
                     [](SuggestCacheTest& test) { FlipByte(test.SuggestCachePath(), 40); }},
        TRefusedCase{"BodyByteFlipped",
                     [](SuggestCacheTest& test) {
                         const std::string path = test.SuggestCachePath();
                         FlipByte(path, std::filesystem::file_size(path) * 2 / 3);
                     }},
        TRefusedCase{"ReplacedByAFifo",
                     [](SuggestCacheTest& test) {
                         const std::string path = test.SuggestCachePath();
                         std::filesystem::remove(path);
                         ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
                     }}),
    [](const ::testing::TestParamInfo<TRefusedCase>& info) { return info.param.Name; });

// Damage behind correct checksums, which only the checks of the structures
// can see: each is refused, and the answers stay right.
TEST_F(SuggestCacheTest, ResealedDamageToTheStructuresIsRefused) {
    Prime();
    const std::string path = SuggestCachePath();
    const std::string sound = ReadFile(path);
    TSuggestCacheHeader header;
    std::memcpy(&header, sound.data(), sizeof header);
    ASSERT_GE(header.Counts[0], 2u) << "forks";
    auto align8 = [](std::uint64_t n) { return (n + 7) / 8 * 8; };
    // A fork is its first child and their count; a child its first entry,
    // its fork, its letters and three bytes, in sixteen.
    const std::size_t forks = TSuggestCacheHeader::Size;
    const std::size_t children = forks + align8(header.Counts[0] * 8);
    const std::size_t starts = children + align8(header.Counts[1] * 16);
    const std::size_t slots = starts + align8(header.Counts[2] * 4);
    auto get32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, sound.data() + at, 4);
        return v;
    };
    const std::uint32_t root = static_cast<std::uint32_t>(header.Counts[0] - 1);
    const std::size_t rootChild = children + get32(forks + root * 8) * 16;
    const std::size_t lastChild = rootChild + (get32(forks + root * 8 + 4) - 1) * 16;
    const auto count = static_cast<std::uint32_t>(header.EntryCount);
    // The first child of the words beginning with "b", which are many.
    std::size_t bChild = rootChild;
    while (sound[bChild + 12] != 'b')
        bChild += 16;
    const std::size_t bFirstChild = children + get32(forks + get32(bChild + 4) * 8) * 16;
    const auto a = static_cast<std::uint32_t>(TLangWordList(*FLang, false).Find("a"));
    ASSERT_LT(a, get32(bFirstChild));
    const struct {
        const char* Name;
        std::size_t At;
        std::uint32_t Value;
    } cases[] = {
        {"last child starting past the list", lastChild, count + 1},
        {"children out of order", rootChild, count},
        {"child leading to its own fork", rootChild + 4, root},
        {"child leading to a later fork", children + 4, root},
        {"fork overlapping the one before", forks + 8, 0},
        // In order still, but "a" is shorter than the walk reads below "b".
        {"child starting before its node", bFirstChild, a},
        {"two children leading to one fork", lastChild + 4, get32(bChild + 4)},
        {"bucket ending past the slots", starts + 4, count + 1},
        {"slot naming no entry", slots, count | 0xFF000000u},
    };
    auto resealed = [&header](std::string bytes) {
        TSuggestCacheHeader sealed = header;
        sealed.BodyChecksum = DictionaryChecksum(bytes.data() + TSuggestCacheHeader::Size,
                                                 bytes.size() - TSuggestCacheHeader::Size);
        sealed.HeaderChecksum =
            DictionaryChecksum(&sealed, offsetof(TSuggestCacheHeader, HeaderChecksum));
        std::memcpy(bytes.data(), &sealed, sizeof sealed);
        return bytes;
    };
    const std::string expected = AnswersWithoutCache();
    for (const auto& c : cases) {
        std::string bytes = sound;
        // A slot is three bytes.
        std::memcpy(bytes.data() + c.At, &c.Value, c.At >= slots ? 3 : 4);
        WriteFile(path, resealed(bytes));
        TStart start(*FLang);
        EXPECT_EQ(expected, Answers(*start.Suggester)) << c.Name;
        // Refused when mapped, or when a walk first comes to the damage.
        EXPECT_FALSE(start.Suggester->FromCache()) << c.Name;
    }
    // Resealed unchanged, it is taken: the refusals above were the checks'.
    WriteFile(path, resealed(sound));
    EXPECT_TRUE(TStart(*FLang).Suggester->FromCache());
}

TEST_F(SuggestCacheTest, UnwritableCacheFolderChangesNothingButSpeed) {
    const std::string expected = AnswersWithoutCache();
    WriteFile(FDir.File("blocker"), "");
    SetDictionaryCacheDir(FDir.File("blocker/cache/"));
    for (int run = 0; run < 2; ++run) {
        TStart start(*FLang);
        EXPECT_FALSE(start.Suggester->FromCache());
        start.Suggester->Prepare();
        EXPECT_FALSE(start.Suggester->WriteCache());
        EXPECT_EQ(expected, Answers(*start.Suggester)) << run;
    }
}

// Words added and deleted after a start from the cache count at once, as
// for a suggester that made its own pass, and leave the cache file alone.
TEST_F(SuggestCacheTest, ChangesAfterACachedStartCountAtOnce) {
    Prime();
    const std::string cache = ReadFile(SuggestCachePath());
    TStart start(*FLang);
    ASSERT_TRUE(start.Suggester->FromCache());
    TLangWordList& list = *start.List;
    TSuggester& cached = *start.Suggester;
    ASSERT_EQ("", Join(cached.Suggest("zymurgi"), ", "));
    list.Add("zymurgy");
    EXPECT_EQ("zymurgy", Join(cached.Suggest("zymurgi", 1), ", "));
    // Found by its sound alone.
    list.Delete(list.Find("bureaucracy"));
    EXPECT_EQ("", Join(cached.Suggest("beaurocracy"), ", "));
    list.Add("bureaucracy");
    EXPECT_EQ("bureaucracy", Join(cached.Suggest("beaurocracy"), ", "));
    list.Delete(list.Find("bar"));
    const std::vector<std::string> got = cached.Suggest("barr");
    EXPECT_EQ(got.end(), std::find(got.begin(), got.end(), "bar")) << Join(got, ", ");
    EXPECT_FALSE(cached.FromCache());

    std::mt19937 random(3);
    const std::string letters = "abcdegrst";
    for (int round = 0; round < 60; ++round) {
        std::string word;
        for (std::size_t n = 1 + random() % 6; n > 0; --n)
            word += letters[random() % letters.size()];
        if (random() % 3 == 0)
            list.Delete(static_cast<int>(random() % list.GetCount()));
        else
            list.Add(word);
    }
    list.Observer = nullptr;
    TSuggester fresh(list);
    fresh.Prepare();
    EXPECT_EQ(Answers(fresh), Answers(cached));
    list.Observer = &cached;

    // A changed list is not the dictionary file: nothing is written.
    EXPECT_FALSE(cached.WriteCache());
    EXPECT_EQ(cache, ReadFile(SuggestCachePath()));
}

// A list with changes over its file (the user's words) caches the
// structures of the file as loaded, made aside; a later start with changes
// maps them and applies its changes, answering as a pass over the list would.
TEST_F(SuggestCacheTest, AChangedListCachesTheListAsLoadedAndLaterStartsApplyTheirChanges) {
    {
        TStart start(*FLang);
        start.Suggester->Prepare();
        ASSERT_GE(start.List->Add("barrel"), 0);
        start.List->Delete(start.List->Find("believe"));
        EXPECT_TRUE(start.Suggester->WriteCache());
        EXPECT_NE("", SuggestCachePath());
        // Once there, it is not made again.
        EXPECT_FALSE(start.Suggester->WriteCache());
    }
    TLangWordList list(*FLang, false);
    ASSERT_GE(list.Add("barrel"), 0);
    list.Delete(list.Find("believe"));
    TSuggester mapped(list);
    EXPECT_TRUE(mapped.MappedCache());
    EXPECT_FALSE(mapped.FromCache());
    list.Observer = nullptr;
    TSuggester fresh(list);
    fresh.Prepare();
    list.Observer = &mapped;
    EXPECT_EQ(Answers(fresh), Answers(mapped));
}

} // namespace
