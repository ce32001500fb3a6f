/*
 * Tests TSuggester, which ranks corrections for a misspelt word out of a TLangWordList. Each test
 * has the fixture write a Languages.ini with an English and a Bulgarian section into a temporary
 * folder, then calls Open to write that language's dictionary and build the language and list over
 * it. Parameterised suites check which suggestion comes first for common slips, for lures that tie
 * with the correction, and for sound-alikes far in letters. Other tests check that additions and
 * deletions made through the list reach a suggester already built. They also check that a
 * suggester prepared in one pass or in slices answers exactly as a fresh one, or as one that only
 * walks the list.
 */
#include "core/Suggest.h"

#include "TestFiles.h"
#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Failure messages list the suggestions comma-separated; an empty vector joins to "", which
// several tests compare against to mean no suggestion.
std::string Join(const std::vector<std::string>& words) {
    return ::Join(words, ", ");
}

// Enough filler that the trie's upper nodes are lists of their own.
std::string Filler() {
    std::string text;
    // Eight stems times ten endings give eighty CRLF-ended words, such as "star" + "ing" =
    // "staring"; the empty ending keeps the bare stems "bar" and "car", which later tests look up
    // and delete.
    for (const char* stem : {"bar", "car", "dar", "far", "gar", "har", "star", "tar"}) {
        for (const char* end : {"", "s", "e", "es", "ed", "ing", "er", "ers", "y", "ish"})
            text += std::string(stem) + end + "\r\n";
    }
    return text;
}

// Each SuggestFirstTest target is here; Paris, NASA and iPhone carry capitals for the case tests,
// and "a" and "lot" let "alot" split into two known words.
const char* const EnglishWords = "the\r\nreceive\r\naccommodate\r\ndefinitely\r\nbelieve\r\n"
                                 "weird\r\noccurrence\r\nseparate\r\nParis\r\nNASA\r\niPhone\r\n"
                                 "lot\r\na\r\nwould\r\nwhich\r\n";

class SuggestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // AppDir is global, so its old value is kept for TearDown and the folder is swapped in so
        // the Languages.ini written below is the one in AppDir.
        FSavedAppDir = AppDir;
        AppDir = FDir.Path() + "/";
        // Each DicFile names a file in the temporary folder that Open writes later; the Bulgarian
        // letters go through Cp1251 so the ini holds the same single-byte text as the words.
        WriteFile(FDir.File("Languages.ini"),
                  "[English]\r\nDicFile=" + FDir.File("en.dic") +
                      "\r\nCharSet=0\r\nUpLetters='ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                      "LoLetters='abcdefghijklmnopqrstuvwxyz\r\nMixCases=1\r\n"
                      "[Bulgarian]\r\nDicFile=" +
                      FDir.File("bg.dic") +
                      "\r\nCharSet=204\r\nUpLetters=" + Cp1251("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯ") +
                      "\r\nLoLetters=" + Cp1251("абвгдежзийклмнопрстуфхцчшщъьюя") +
                      "\r\nMixCases=1\r\n");
    }
    // Puts the global back so code run after this test sees the application folder again.
    void TearDown() override { AppDir = FSavedAppDir; }

    // All Bulgarian words, probes and expected results pass through this, so comparisons are byte
    // for byte in code page 1251.
    static std::string Cp1251(const std::string& utf8) {
        return TCodePage::Get(1251).FromUtf8(utf8);
    }

    // Writes the words first and only then makes the language and the list. The returned reference
    // is owned by FList, so it lives until the next Open or the end of the test.
    TLangWordList& Open(const std::string& language, const std::string& file,
                        const std::string& words) {
        WriteFile(FDir.File(file), words);
        FLang = std::make_unique<TLanguage>(language);
        FList = std::make_unique<TLangWordList>(*FLang, false);
        return *FList;
    }

    // Declared first so it is destroyed last, after the list and language made over its files.
    TTempDir FDir;
    std::string FSavedAppDir;
    std::unique_ptr<TLanguage> FLang;
    // Declared after FLang, so it is destroyed before the language it was built from.
    std::unique_ptr<TLangWordList> FList;
};

struct TSuggestCase {
    // Becomes the test's name through the naming lambda and is what PrintTo shows.
    const char* Name;
    const char* Word;
    // The suggestion expected first; SuggestSoundAlikeTest accepts it in either of the first two
    // places.
    const char* First;
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping the
// struct's pointers.
void PrintTo(const TSuggestCase& c, std::ostream* os) {
    *os << c.Name;
}

class SuggestFirstTest : public SuggestTest, public ::testing::WithParamInterface<TSuggestCase> {};

TEST_P(SuggestFirstTest, BestSuggestionFirst) {
    TLangWordList& list = Open("English", "en.dic", EnglishWords + Filler());
    TSuggester suggester(list);
    const std::vector<std::string> got = suggester.Suggest(GetParam().Word);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(GetParam().First, got[0]) << Join(got);
    // Every one-word suggestion must be a list word in some accepted form, e.g. BELIEVE for the
    // entry believe; suggestions with a space, such as "a lot", are two words and are skipped.
    for (const std::string& s : got) {
        if (s.find(' ') == std::string::npos) {
            EXPECT_TRUE(list.Contains(s)) << s;
        }
    }
}

// Upper and Capitalised expect the correction in the probe's case, while IPHOME expects iPhone,
// keeping the list entry's own mixed case.
INSTANTIATE_TEST_SUITE_P(
    Errors, SuggestFirstTest,
    ::testing::Values(TSuggestCase{"LetterLeftOut", "recive", "receive"},
                      TSuggestCase{"LetterAdded", "receieve", "receive"},
                      TSuggestCase{"LetterChanged", "recieve", "receive"},
                      TSuggestCase{"LettersSwapped", "teh", "the"},
                      TSuggestCase{"TwoErrors", "ocurence", "occurrence"},
                      TSuggestCase{"TwoErrorsSwapAndChange", "wierf", "weird"},
                      TSuggestCase{"Undoubled", "accomodate", "accommodate"},
                      TSuggestCase{"Doubled", "whicch", "which"},
                      TSuggestCase{"WrongVowel", "definately", "definitely"},
                      TSuggestCase{"WrongVowelTwice", "seperete", "separate"},
                      TSuggestCase{"Capitalised", "Beleive", "Believe"},
                      TSuggestCase{"Upper", "BELEIVE", "BELIEVE"},
                      TSuggestCase{"ProperNameKeepsItsCapital", "pariss", "Paris"},
                      TSuggestCase{"UpperOnlyWhereTheListAcceptsIt", "IPHOME", "iPhone"},
                      TSuggestCase{"CaseOnly", "PAris", "Paris"},
                      TSuggestCase{"Split", "alot", "a lot"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Misspellings people make, each among words that lure a plainer ranking:
// the correction must come first.
class SuggestRankTest : public SuggestTest, public ::testing::WithParamInterface<TSuggestCase> {};

TEST_P(SuggestRankTest, CorrectionBeatsTheLures) {
    // Each misspelling ties by plain edit count with a lure: "returnd" is one insertion from
    // returned and one change from returns, and "recived" one insertion from received and one
    // change from revived.
    TLangWordList& list =
        Open("English", "en.dic",
             std::string("ad\r\nhearing\r\nadhering\r\nreturned\r\nreturns\r\nconquered\r\n"
                         "conquers\r\nstandard\r\nstandards\r\nninety\r\nninth\r\ncaring\r\n"
                         "carding\r\nreceived\r\nrevived\r\nmaintenance\r\nmaintainers\r\n") +
                 Filler());
    TSuggester suggester(list);
    const std::vector<std::string> got = suggester.Suggest(GetParam().Word);
    ASSERT_FALSE(got.empty()) << GetParam().Word;
    EXPECT_EQ(GetParam().First, got[0]) << Join(got);
}

INSTANTIATE_TEST_SUITE_P(
    Lures, SuggestRankTest,
    ::testing::Values(TSuggestCase{"LeftOutBeatsNeighbourKey", "returnd", "returned"},
                      TSuggestCase{"LeftOutBeatsSoundAlike", "conquerd", "conquered"},
                      TSuggestCase{"LeftOutAtTheEnd", "standars", "standards"},
                      TSuggestCase{"LeftOutVowel", "ninty", "ninety"},
                      TSuggestCase{"AddedVowel", "careing", "caring"},
                      TSuggestCase{"LeftOutBeforeChanged", "recived", "received"},
                      TSuggestCase{"WordBeatsSplit", "adhearing", "adhering"},
                      TSuggestCase{"ThreeEditsForALongWord", "maintainence", "maintenance"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A slip at the first letter, among lures that keep the first letter right
// and change more further on: the correction must come first.
class SuggestFirstLetterTest : public SuggestTest,
                               public ::testing::WithParamInterface<TSuggestCase> {};

TEST_P(SuggestFirstLetterTest, CorrectionBeatsTheLures) {
    // "рависта" is one insertion at the front from "прависта" but one change from "радиста" or
    // "расиста", so a ranking that ignores the first letter's slip would pick a lure.
    TLangWordList& list =
        Open("Bulgarian", "bg.dic",
             Cp1251("припреше\r\nрипнеше\r\nкипреше\r\nрибарче\r\nправиста\r\nрадиста\r\n"
                    "расиста\r\nарфиста\r\n"));
    TSuggester suggester(list);
    // The probe is converted too, and the case name goes in the message because the Cyrillic bytes
    // would not print readably.
    const std::vector<std::string> got = suggester.Suggest(Cp1251(GetParam().Word));
    ASSERT_FALSE(got.empty()) << GetParam().Name;
    EXPECT_EQ(Cp1251(GetParam().First), got[0]) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Bulgarian, SuggestFirstLetterTest,
    ::testing::Values(TSuggestCase{"FirstLetterLeftOut", "рависта", "прависта"},
                      TSuggestCase{"FirstLetterLeftOutAndOneDoubled", "риппреше", "припреше"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Spellings four edits or more from their word, beyond the walk, that
// sound like it: found by the word's sound code, the same or with one
// sound more or less, among lures that are nearer in letters.
class SuggestSoundAlikeTest : public SuggestTest,
                              public ::testing::WithParamInterface<TSuggestCase> {};

TEST_P(SuggestSoundAlikeTest, FarSpellingThatSoundsAlike) {
    TLangWordList& list =
        Open("English", "en.dic",
             std::string("bureaucracy\r\nbureaucrat\r\npheromone\r\nforegone\r\nferment\r\n"
                         "governor\r\nsouvenir\r\ngoner\r\nrestaurant\r\nrestraint\r\n"
                         "phonetic\r\nfanatic\r\n") +
                 Filler());
    TSuggester suggester(list);
    // Runs the whole pass before the first Suggest, so the sound codes are ready for every case.
    suggester.Prepare();
    const std::vector<std::string> got = suggester.Suggest(GetParam().Word);
    const auto found = std::find(got.begin(), got.end(), GetParam().First);
    // Passes only when the correction is present and at index 0 or 1.
    EXPECT_TRUE(found != got.end() && found - got.begin() < 2) << Join(got);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SuggestSoundAlikeTest,
    ::testing::Values(TSuggestCase{"SameCode", "beaurocracy", "bureaucracy"},
                      TSuggestCase{"SameCodeOtherFirstLetters", "feromone", "pheromone"},
                      TSuggestCase{"SameCodeBesideANearerWord", "fonetic", "phonetic"},
                      TSuggestCase{"OneSoundMore", "gouvener", "governor"},
                      TSuggestCase{"VowelsMixedUp", "resteraunt", "restaurant"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Once the walk has more words than are asked for, a sound-alike is scored
// only as far as the last of them: one that ties or beats it still ranks.
TEST_F(SuggestTest, SoundAlikeAmongManyNearWords) {
    TLangWordList& list =
        Open("English", "en.dic",
             std::string("Ariel\r\naerial\r\naerie\r\naeries\r\nApril\r\nAries\r\naerials\r\n"
                         "aerie's\r\nairier\r\nErie\r\neerie\r\neerier\r\nGabriel\r\n"
                         "kernel\r\nMuriel\r\nperil\r\nRiel\r\nserial\r\nseries\r\nUriel\r\n") +
                 Filler());
    TSuggester suggester(list);
    suggester.Prepare();
    // Many list words lie near "aeriel", so the walk alone yields more than are asked for; only
    // whether Uriel appears anywhere is checked.
    const std::vector<std::string> got = suggester.Suggest("aeriel");
    EXPECT_NE(got.end(), std::find(got.begin(), got.end(), "Uriel")) << Join(got);
}

TEST_F(SuggestTest, SoundAlikesAddedAndDeletedCountAtOnce) {
    TLangWordList& list = Open("English", "en.dic", EnglishWords + Filler());
    TSuggester suggester(list);
    suggester.Prepare();
    // No word of EnglishWords or the filler comes near, so the result starts empty.
    EXPECT_EQ("", Join(suggester.Suggest("beaurocracy")));
    list.Add("bureaucracy");
    list.Add("Bureaucrats");
    // Once added, each word is found by its sound, and "Bureaucrats" keeps the capital it was
    // added with although the probe is lower case.
    EXPECT_EQ("bureaucracy", Join(suggester.Suggest("beaurocracy")));
    EXPECT_EQ("Bureaucrats", Join(suggester.Suggest("beaurocrats")));
    list.Delete(list.Find("bureaucracy"));
    // Deleting one word drops only its own suggestion; the other added word is still found.
    EXPECT_EQ("", Join(suggester.Suggest("beaurocracy")));
    EXPECT_EQ("Bureaucrats", Join(suggester.Suggest("beaurocrats")));
}

TEST_F(SuggestTest, NothingForTheEmptyWordOrAFarOne) {
    TSuggester suggester(Open("English", "en.dic", EnglishWords + Filler()));
    // An empty probe and one far from every word both give an empty list.
    EXPECT_EQ("", Join(suggester.Suggest("")));
    EXPECT_EQ("", Join(suggester.Suggest("qxzqxzqxzqxz")));
    // Many filler words lie one edit from "bares", such as bare, bars, cares and dares, so a count
    // of three shows the second argument caps the result.
    EXPECT_EQ(3u, suggester.Suggest("bares", 3).size());
}

TEST_F(SuggestTest, CyrillicInItsCodePage) {
    TLangWordList& list =
        Open("Bulgarian", "bg.dic",
             Cp1251("грешка\r\nгрешки\r\nграчиш\r\nгреба\r\nСофия\r\nкъща\r\nзъб\r\n"));
    TSuggester suggester(list);
    // One changed letter; "софя" needs one insertion and gets the list's capital, and "КЪШТА"
    // needs two letters turned into one and keeps the probe's all-upper case.
    EXPECT_EQ(Cp1251("грешка"), suggester.Suggest(Cp1251("грашка")).at(0));
    EXPECT_EQ(Cp1251("София"), suggester.Suggest(Cp1251("софя")).at(0));
    EXPECT_EQ(Cp1251("КЪЩА"), suggester.Suggest(Cp1251("КЪШТА")).at(0));
    // A voiced consonant written voiceless, as it sounds at the end.
    EXPECT_EQ(Cp1251("зъб"), suggester.Suggest(Cp1251("зъп")).at(0));
}

TEST_F(SuggestTest, WordsAddedAndDeletedCountAtOnce) {
    TLangWordList& list = Open("English", "en.dic", EnglishWords + Filler());
    TSuggester suggester(list);
    // One deletion from the bare stem "bar"; after "barre" is added, "barrre" is one deletion from
    // it.
    EXPECT_EQ("bar", suggester.Suggest("barr").at(0));
    list.Add("barre");
    EXPECT_EQ("barre", suggester.Suggest("barrre").at(0));
    list.Add("zymurgy");
    EXPECT_EQ("zymurgy", suggester.Suggest("zymurgi").at(0));
    list.Delete(list.Find("bar"));
    const std::vector<std::string> got = suggester.Suggest("barr");
    // After "bar" is deleted it must not appear anywhere in the result, not merely lose first
    // place.
    EXPECT_EQ(got.end(), std::find(got.begin(), got.end(), "bar")) << Join(got);
}

// After any run of additions and deletions the suggestions are those of a
// suggester made afresh over the same list.
TEST_F(SuggestTest, FollowsRandomChangesLikeAFreshSuggester) {
    TLangWordList& list = Open("English", "en.dic", EnglishWords + Filler());
    // Prepared before any change, so every later addition and deletion must update it rather than
    // a fresh pass.
    TSuggester following(list);
    following.Prepare();
    // A fixed seed makes the three hundred rounds the same on every run.
    std::mt19937 random(7);
    // Letters of the filler stems, so random words land near existing ones and change the results.
    const std::string letters = "abcdegrst";
    for (int round = 0; round < 300; ++round) {
        std::string word;
        // Lengths 1 to 6.
        const int length = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k)
            word += letters[random() % letters.size()];
        // About one round in three deletes a random index while the list has entries; the others
        // add, possibly a duplicate word.
        if (random() % 3 == 0 && list.GetCount() > 0)
            list.Delete(static_cast<int>(random() % list.GetCount()));
        else
            list.Add(word);
        // Compares on rounds 0, 10, ..., 290, thirty comparisons in all.
        if (round % 10 != 0) continue;
        // Cleared while the fresh suggester is made and used, then pointed back at following so
        // later rounds' changes reach it again.
        list.Observer = nullptr;
        TSuggester fresh(list);
        fresh.Prepare();
        for (const char* probe : {"bares", "starr", "cr", "gaers", "tes", "dagger", "baa", "aab",
                                  "sad", "tragedies", "bastards", "ceased"})
            EXPECT_EQ(Join(fresh.Suggest(probe)), Join(following.Suggest(probe)))
                << "round " << round << ", " << probe;
        list.Observer = &following;
    }
}

// The trie's large nodes let the walk skip children by their letters and
// their entries' lengths; what it finds must be what a walk of the list
// itself finds (a suggester before its pass). Misspellings of a random list,
// one to three edits each, and a word long enough to need a slower row.
TEST_F(SuggestTest, LargeNodesSkipNothingInReach) {
    std::mt19937 random(11);
    const std::string letters = "abceilnorstu";
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::string> words;
    std::string text;
    // Three thousand words of 2 to 11 letters from twelve letters, so many entries share prefixes
    // and lengths.
    for (int k = 0; k < 3000; ++k) {
        std::string word;
        const std::size_t length = 2 + pick(10);
        for (std::size_t j = 0; j < length; ++j)
            word += letters[pick(letters.size())];
        // Every fifth word, six hundred in all, gets a capital first letter; all the letters are
        // lower-case ASCII, so the shift gives its capital.
        if (k % 5 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        words.push_back(word);
        text += word + "\r\n";
    }
    const std::string longWord(70, 'a');
    // Two 73-letter entries differing only in their last two letters.
    text += longWord + "ble\r\n" + longWord + "bel\r\n";
    TLangWordList& list = Open("English", "en.dic", text);
    TSuggester prepared(list);
    prepared.Prepare();
    // "lbe" swaps the last two letters of one long entry, "bl" drops one, and the third adds two
    // letters for 75 in all.
    std::vector<std::string> probes = {longWord + "lbe", longWord + "bl", "a" + longWord + "bbel"};
    for (int k = 0; k < 300; ++k) {
        std::string probe = words[pick(words.size())];
        // One to three edits, stopping early if deletions have emptied the probe.
        for (std::size_t edits = 1 + pick(3); edits > 0 && !probe.empty(); --edits) {
            const std::size_t at = pick(probe.size());
            const char letter = letters[pick(letters.size())];
            switch (pick(4)) {
            case 0:
                probe.erase(at, 1);
                break;
            case 1:
                probe.insert(at, 1, letter);
                break;
            case 2:
                probe[at] = letter;
                break;
            default:
                // A swap picked at the last letter leaves the probe unchanged but still uses up an
                // edit.
                if (at + 1 < probe.size()) std::swap(probe[at], probe[at + 1]);
            }
        }
        probes.push_back(probe);
    }
    for (const std::string& probe : probes) {
        list.Observer = nullptr;
        // Made with no Observer set and never prepared, so it finds its suggestions by walking the
        // list itself.
        TSuggester walking(list);
        EXPECT_EQ(Join(walking.Suggest(probe)), Join(prepared.Suggest(probe))) << probe;
    }
    // Points the list back at the prepared suggester, as before the loop.
    list.Observer = &prepared;
}

// A pass done in slices starts again after a word is added or deleted
// between them; a suggestion asked for before it ends walks the list
// without it and then finishes it, with the same results either way.
TEST_F(SuggestTest, PassInSlicesWithChangesBetween) {
    TLangWordList& list = Open("English", "en.dic", EnglishWords + Filler());
    TSuggester sliced(list);
    for (int slice = 1; slice <= 8; ++slice) {
        // Every one of the eight nine-step slices must report the pass unfinished; the changes
        // after slices 3 and 5 make it start over.
        ASSERT_FALSE(sliced.PrepareSome(9)) << slice;
        if (slice == 3) list.Add("bark");
        if (slice == 5) list.Delete(list.Find("cars"));
    }
    list.Observer = nullptr;
    TSuggester fresh(list);
    fresh.Prepare();
    for (const char* probe : {"bares", "starr", "cr", "gaers", "recieve", "alot"})
        EXPECT_EQ(Join(fresh.Suggest(probe)), Join(sliced.Suggest(probe))) << probe;
    // The Suggest calls above finished the pass, so a single further step reports it done.
    EXPECT_TRUE(sliced.PrepareSome(1));
}

} // namespace
