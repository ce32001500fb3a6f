// The three files the program writes (dictionary, settings, history list):
// each write keeps the file's permissions and its symbolic link, and a full
// disk leaves the old file as it was.
#include "controls/BibleComboBox.h"
#include "core/LangUnit.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"
#include "tests/RestrictFileSize.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Collects the names of the folder's direct entries, sorts them and joins each with a trailing
// space, so two listings compare as one string. Any file a write leaves beside the target changes
// the result.
std::string Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
        out += name + " ";
    return out;
}

// One row per writer. OldContent is what the file holds before the write, spelled in the format
// that writer reads.
struct TWriterCase {
    const char* Name;
    const char* OldContent;
    // Writes the file at path the way the program does; the new content holds "fresh".
    std::function<void(const std::string& path)> Write;
};

// gtest calls this to print a parameter in test names and failure messages, so a row shows as its
// Name and not as its bytes.
void PrintTo(const TWriterCase& c, std::ostream* os) {
    *os << c.Name;
}

// Points AppDir at a throwaway program folder whose Languages.ini names path as the dictionary
// file. The inner block ends the language and the list before AppDir is restored.
void WriteDictionary(const std::string& path) {
    TTempDir programFolder;
    const std::string savedAppDir = AppDir;
    AppDir = programFolder.Path;
    programFolder.Write("Languages.ini", "[Test]\r\nDicFile=" + path + "\r\n");
    {
        TLanguage lang("Test");
        TLangWordList list(lang);
        list.Add("fresh");
        list.WriteBack();
    }
    AppDir = savedAppDir;
}

void WriteSettings(const std::string& path) {
    TMyIniFile ini(path);
    ini.WriteString("MainWindow", "Language", "fresh");
}

void WriteHistoryList(const std::string& path) {
    TBibleComboBox box;
    box.Add(1, "fresh", 45000.5);
    box.SaveToFile(path);
}

class WriterTest : public ::testing::TestWithParam<TWriterCase> {};

// The file sits in real/ and is reached only through the relative link. After the write, the link
// must still be a link and the target must hold the new content with mode 0640. Neither folder may
// hold an extra entry.
TEST_P(WriterTest, KeepsPermissionsAndWritesThroughALink) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    const std::string target = dir.Write("real/file", GetParam().OldContent);
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink("real/file", dir.File("link"));
    const std::string before = Listing(dir.Path);

    GetParam().Write(dir.File("link"));

    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link")));
    EXPECT_NE(std::string::npos, TTempDir::Read(target).find("fresh"));
    struct stat info;
    ASSERT_EQ(0, stat(target.c_str(), &info));
    // Masking with 07777 drops the file-type bits of st_mode and keeps the permission, setuid,
    // setgid and sticky bits.
    EXPECT_EQ(0640u, info.st_mode & 07777);
    EXPECT_EQ(before, Listing(dir.Path));
    EXPECT_EQ("file ", Listing(dir.File("real")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriterTest,
    ::testing::Values(TWriterCase{"Dictionary", "old\r\n", WriteDictionary},
                      TWriterCase{"Settings", "[MainWindow]\r\nLanguage=old\r\n", WriteSettings},
                      TWriterCase{"HistoryList", "1\r\n\r\n 1.00000000000000E+0000 1\r\nold\r\n",
                                  WriteHistoryList}),
    [](const auto& info) { return std::string(info.param.Name); });

// The dictionary and the INI engine have their own full-disk tests.
TEST(HistoryListWrite, FullDiskRaisesAndLeavesTheOldFile) {
    // Fifty items make the output far larger than the 16-byte limit. The failure must raise with
    // the path in its message and leave both the old bytes and the folder listing as they were.
    TTempDir dir;
    const std::string old = "1\r\nedit\r\n 1.00000000000000E+0000 1\r\nold\r\n";
    const std::string path = dir.Write("history.txt", old);
    TBibleComboBox box;
    for (int i = 0; i < 50; ++i)
        box.Add(static_cast<std::uint16_t>(i), "item " + std::to_string(i), 45000 + i);
    {
        // The block bounds the restriction, so the reads after it are not limited.
        TRestrictFileSize fullDisk(16);
        try {
            box.SaveToFile(path);
            // ADD_FAILURE records the failure but does not return, so the checks on the old file
            // below still run.
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            EXPECT_EQ("Unable to write to " + path, std::string(e.what()));
        }
    }
    EXPECT_EQ(old, TTempDir::Read(path));
    EXPECT_EQ("history.txt ", Listing(dir.Path));
}

} // namespace
