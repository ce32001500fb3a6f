// No change to a dictionary is lost: not to a kill, not to a second copy of
// the program or another program writing the file, not to a failed write.
#include "core/DictionaryJournal.h"
#include "core/LangUnit.h"
#include "core/Suggest.h"

#include "LanguageFixture.h"
#include "TestFiles.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"
#include "tests/RestrictFileSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Adds to the language fixture the journal path, a word-list factory and a listing of the test
// folder.
class JournalTest : public TLanguageFixture {
protected:
    // The journal sits next to words.dic in the fixture folder. The tests read it directly to see
    // each recorded change.
    std::string JournalPath() const { return FDir.File(".words.dic.lexora-journal"); }
    // With writeBack false the list only reads: destroying it leaves the dictionary and the
    // journal exactly as they were.
    std::unique_ptr<TLangWordList> List(bool writeBack = true) {
        return std::make_unique<TLangWordList>(*FLang, writeBack);
    }
    std::vector<std::string> Folder() const { return FolderEntries(FDir.Path()); }
};

// The expected folder once every journal has been folded in: only the ini and the dictionary
// remain, with no journal or other files left over.
const std::vector<std::string> Clean = {"Languages.ini", "words.dic"};

// The process dies right after its commands returned: no destructor, no write-back.
TEST_F(JournalTest, KilledSessionsChangesReachTheFileAtTheNextLoad) {
    WriteFile(DicPath(), "apple\r\nbanana\r\ncherry\r\n");
    // The child works on the list and then dies by SIGKILL, which cannot be caught, so no
    // destructor or write-back runs. The parent then checks what reached the disk.
    const pid_t child = fork();
    if (child == 0) {
        auto list = List();
        list->Add("zebra");
        list->Add("mango");
        list->Delete(list->Find("banana"));
        list->Add("kiwi");
        list->Delete(list->Find("kiwi"));
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ("apple\r\nbanana\r\ncherry\r\n", ReadFile(DicPath()));
    // Each Add is journalled as "+word" and each Delete as "-word", in call order, with LF
    // endings. A word added and then deleted stays in the journal as two lines.
    EXPECT_EQ("+zebra\n+mango\n-banana\n+kiwi\n-kiwi\n", ReadFile(JournalPath()));
    {
        // Loading replays the journal: banana goes, kiwi's add and delete cancel out, and mango
        // and zebra are added. The dictionary is rewritten in sorted order and the journal is
        // removed while the list is still open.
        auto list = List();
        EXPECT_EQ("apple\r\ncherry\r\nmango\r\nzebra\r\n", ReadFile(DicPath()));
        EXPECT_EQ(Clean, Folder());
        EXPECT_EQ(4, list->GetCount());
    }
    EXPECT_EQ("apple\r\ncherry\r\nmango\r\nzebra\r\n", ReadFile(DicPath()));
}

struct TTwoCopiesCase {
    const char* Name;
    bool FirstClosesFirst;
};

void PrintTo(const TTwoCopiesCase& c, std::ostream* os) {
    *os << c.Name;
}

class TwoCopiesTest : public JournalTest, public ::testing::WithParamInterface<TTwoCopiesCase> {};

// Two copies on one folder, changes interleaved: each keeps its words, a
// word one deleted and the other never touched stays deleted, and a copy
// that changed nothing changes nothing.
TEST_P(TwoCopiesTest, BothKeepTheirChanges) {
    WriteFile(DicPath(), "apple\r\nbanana\r\ncherry\r\n");
    auto first = List();
    auto second = List();
    // idle changes nothing, but its loaded copy still holds banana. Closing it last must not bring
    // banana back.
    auto idle = List();
    first->Add("fig");
    second->Add("grape");
    first->Delete(first->Find("banana"));
    second->Add("date");
    second->Delete(second->Find("grape"));
    // second added grape and then deleted it, but first adds grape afterwards, so grape survives
    // in both closing orders.
    first->Add("grape");
    if (GetParam().FirstClosesFirst) {
        first.reset();
        second.reset();
    } else {
        second.reset();
        first.reset();
    }
    idle.reset();
    EXPECT_EQ("apple\r\ncherry\r\ndate\r\nfig\r\ngrape\r\n", ReadFile(DicPath()));
    EXPECT_EQ(Clean, Folder());
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoCopiesTest,
                         ::testing::Values(TTwoCopiesCase{"FirstClosesFirst", true},
                                           TTwoCopiesCase{"SecondClosesFirst", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(JournalTest, AnotherProgramsEditIsMergedNotOverwritten) {
    WriteFile(DicPath(), "apple\r\nbanana\r\n");
    auto list = List();
    list->Add("mine");
    // An editor saves its version under the same name.
    WriteFile(FDir.File("edited"), "apple\r\nbanan\r\nother\r\n");
    std::filesystem::rename(FDir.File("edited"), DicPath());
    list.reset();
    EXPECT_EQ("apple\r\nbanan\r\nmine\r\nother\r\n", ReadFile(DicPath()));
}

TEST_F(JournalTest, WhatFollowsANulIsKept) {
    // The length is given explicitly because the string starts with a NUL byte, and a plain
    // literal would end there.
    const std::string tail = std::string("\0\xFF\xFEu\0t\0f\0", 9) + "\r\n";
    WriteFile(DicPath(), "pear\r\nfig\r\n" + tail);
    // Opening and closing without a change leaves the file byte for byte, including the unsorted
    // pear-before-fig order.
    List().reset();
    EXPECT_EQ("pear\r\nfig\r\n" + tail, ReadFile(DicPath()));
    auto list = List();
    list->Add("kiwi");
    list.reset();
    // After a change, only the words before the NUL are sorted; the tail stays at the end
    // unchanged and is not counted as a word.
    EXPECT_EQ("fig\r\nkiwi\r\npear\r\n" + tail, ReadFile(DicPath()));
    EXPECT_EQ(3, List(false)->GetCount());
}

TEST_F(JournalTest, CutShortLinesAreIgnored) {
    WriteFile(DicPath(), "apple\r\n");
    // 24 bytes: "+whole\n" (7), "+tor\0\0\n" (7), "-apple\n" (7) and "+cu" with no LF (3).
    // Replaying this leaves only "whole", so the NUL-filled line and the unterminated one are
    // dropped, while the complete "-apple" line still applies.
    WriteFile(JournalPath(), std::string("+whole\n+tor\0\0\n-apple\n+cu", 24));
    auto reader = List(false);
    EXPECT_EQ(1, reader->GetCount());
    EXPECT_EQ("whole", reader->Get(0));
    // A list that only reads leaves file and journal to the next writer.
    reader.reset();
    EXPECT_EQ("apple\r\n", ReadFile(DicPath()));
    List().reset();
    EXPECT_EQ("whole\r\n", ReadFile(DicPath()));
    EXPECT_EQ(Clean, Folder());
}

TEST_F(JournalTest, FailedWriteKeepsTheJournalForTheNextRun) {
    WriteFile(DicPath(), "apple\r\n");
    auto list = List();
    list->Add("zebra");
    {
        // The 14-byte rewrite "apple\r\nzebra\r\n" exceeds the 4-byte limit, so WriteBack throws.
        TRestrictFileSize fullDisk(4);
        EXPECT_THROW(list->WriteBack(), EFileError);
        // Destroying the list after the failed write must keep the journal, so that zebra survives
        // to the next writer.
        list.reset();
    }
    EXPECT_EQ("apple\r\n", ReadFile(DicPath()));
    EXPECT_EQ("+zebra\n", ReadFile(JournalPath()));
    List().reset();
    EXPECT_EQ("apple\r\nzebra\r\n", ReadFile(DicPath()));
    EXPECT_EQ(Clean, Folder());
}

// A merge reads the list anew: the suggester's index over the old entries
// must not outlive it.
TEST_F(JournalTest, SuggestionsFollowAMergedList) {
    std::string words;
    // 3000 words: each digit d of k becomes 'a'+d, so 10000 gives "baaaa" and 12999 gives "bcjjj".
    for (int k = 10000; k < 13000; ++k) {
        std::string word = std::to_string(k);
        for (char& c : word)
            c = static_cast<char>('a' + (c - '0'));
        words += word + "\r\n";
    }
    WriteFile(DicPath(), words);
    auto first = List();
    TSuggester suggester(*first);
    auto offers = [&](const std::string& typo, const std::string& word) {
        const std::vector<std::string> found = suggester.Suggest(typo);
        return std::find(found.begin(), found.end(), word) != found.end();
    };
    EXPECT_TRUE(offers("baaaz", "baaaa"));
    {
        // second deletes baaaa, adds four words and writes them back when it goes out of scope,
        // while first and its suggester still index the old entries.
        auto second = List();
        second->Delete(second->Find("baaaa"));
        for (const char* word : {"aaaaa", "aaaab", "bzzzz", "zebra"})
            second->Add(word);
    }
    first->Add("mango");
    // The write-back merges second's changes: 3000 - 1 + 4 + 1 for mango gives 3004. The suggester
    // must then answer from the merged list, neither offering the deleted baaaa nor missing the
    // words added.
    first->WriteBack();
    EXPECT_EQ(3004, first->GetCount());
    EXPECT_TRUE(offers("zebrq", "zebra"));
    EXPECT_TRUE(offers("aaaac", "aaaab"));
    EXPECT_FALSE(offers("baaaz", "baaaa"));
    EXPECT_TRUE(offers("bzzzq", "bzzzz"));
    // A word added after the merge must reach the suggester as well.
    first->Add("abaaa");
    EXPECT_TRUE(offers("abaaq", "abaaa"));
}

} // namespace
