#include "core/SoundIndex.h"

#include "LanguageFixture.h"
#include "core/LangUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

// A small alphabet's tables: vowels have no sound class, b and p share one,
// every other consonant has its own.
struct TTables {
    std::array<char32_t, 256> Base{};
    std::array<char, 256> Sound{};
};

TTables Tables() {
    TTables t;
    for (int b = 0; b < 256; ++b) {
        const char lower =
            b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
        t.Base[b] = static_cast<unsigned char>(lower);
        const bool consonant =
            lower >= 'a' && lower <= 'z' && std::string("aeiou").find(lower) == std::string::npos;
        t.Sound[b] = !consonant ? 0 : lower == 'b' ? 'p' : lower;
    }
    return t;
}

// Whether b is a with one letter added or left out.
bool OneApart(const std::string& a, const std::string& b) {
    if (a.size() + 1 == b.size()) return OneApart(b, a);
    if (a.size() != b.size() + 1) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.substr(0, i) + a.substr(i + 1) == b) return true;
    }
    return false;
}

class SoundIndexTest : public TLanguageFixture {};

// After any run of additions and deletions, the index answers as a search
// of the whole list would, for each code and the codes one sound apart;
// a list that grew past the room it was built for is built again.
TEST_F(SoundIndexTest, AnswersAsTheWholeListThroughChanges) {
    WriteFile(DicPath(), "bat\r\npat\r\nbeat\r\ntab\r\nstab\r\nstop\r\nspot\r\npots\r\nrat\r\n");
    TLangWordList list(*FLang, false);
    const TTables tables = Tables();
    TSoundIndex index(list, tables.Base, tables.Sound);
    EXPECT_TRUE(index.Find("pt").empty());
    int slices = 0;
    while (!index.BuildSome(2))
        ++slices;
    EXPECT_GT(slices, 4);
    EXPECT_EQ("pt", index.Code("Beat"));
    EXPECT_EQ("astp", index.Code("aStop"));

    std::mt19937 random(11);
    const std::string letters = "abeoprst";
    for (int round = 0; round < 400; ++round) {
        if (random() % 3 == 0 && list.GetCount() > 0) {
            const int at = static_cast<int>(random() % list.GetCount());
            list.Delete(at);
            index.Deleted(at);
        } else {
            std::string word;
            for (int k = 1 + static_cast<int>(random() % 5); k > 0; --k)
                word += letters[random() % letters.size()];
            const int at = list.Add(word);
            if (at >= 0) index.Added(at, word.c_str());
        }
        if (round % 20 != 0) continue;
        while (!index.BuildSome(3)) {
        }
        std::vector<std::string> codes;
        for (int k = 0; k < list.GetCount(); ++k)
            codes.push_back(index.Code(list.EntryText(k)));
        for (const std::string probe : {"pt", "tp", "stp", "spt", "a", "ast", "prt", "r"}) {
            std::vector<int> same;
            std::vector<int> near;
            for (int k = 0; k < list.GetCount(); ++k) {
                if (codes[k] == probe) same.push_back(k);
                if (OneApart(codes[k], probe)) near.push_back(k);
            }
            EXPECT_EQ(same, index.Find(probe)) << "round " << round << ", " << probe;
            EXPECT_EQ(near, index.FindNear(probe)) << "round " << round << ", " << probe;
        }
    }
    EXPECT_GT(list.GetCount(), 100);
}

// A list that changed behind the index's back between two slices (no
// observer told it) has the index built again, not filled past its counts.
TEST_F(SoundIndexTest, ListChangedUnseenBetweenSlices) {
    WriteFile(DicPath(), "bat\r\npat\r\nbeat\r\ntab\r\nstab\r\nstop\r\nspot\r\npots\r\nrat\r\n");
    TLangWordList list(*FLang, false);
    const TTables tables = Tables();
    TSoundIndex index(list, tables.Base, tables.Sound);
    EXPECT_FALSE(index.BuildSome(12));
    for (const char* word : {"pet", "bit", "pit", "put", "boat", "bout", "abet"})
        list.Add(word);
    while (!index.BuildSome(4)) {
    }
    std::vector<int> same;
    for (int k = 0; k < list.GetCount(); ++k) {
        if (index.Code(list.EntryText(k)) == "pt") same.push_back(k);
    }
    EXPECT_EQ(9u, same.size());
    EXPECT_EQ(same, index.Find("pt"));
}

} // namespace
