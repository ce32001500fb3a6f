#include "platform/AtomicFile.h"

#include "tests/RestrictFileSize.h"
#include "tests/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(AtomicFile, ReplacesAndKeepsPermissions) {
    TTempDir dir;
    std::string path = dir.Write("words.dic", "old\r\n");
    chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(path, "new\r\n", error)) << error;
    EXPECT_EQ("new\r\n", TTempDir::Read(path));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

TEST(AtomicFile, FollowsSymbolicLinkToItsTarget) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    std::string target = dir.Write("real/words.dic", "old");
    std::filesystem::create_symlink("real/words.dic", dir.File("link.dic"));
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(dir.File("link.dic"), "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.dic")));
    EXPECT_EQ("new", TTempDir::Read(target));
}

TEST(AtomicFile, FullDiskLeavesOldFileAndNoTemporary) {
    TTempDir dir;
    std::string path = dir.Write("words.dic", "precious\r\n");
    std::string error;
    {
        TRestrictFileSize fullDisk(4);
        EXPECT_FALSE(ReplaceFileContents(path, std::string(4096, 'x'), error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("precious\r\n", TTempDir::Read(path));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

TEST(AtomicFile, MissingFolderAndEmptyPathFail) {
    TTempDir dir;
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(dir.File("no/such/file"), "x", error));
    EXPECT_FALSE(ReplaceFileContents("", "x", error));
}

TEST(AtomicFile, ReadWholeFile) {
    TTempDir dir;
    std::string data, error;
    std::string big(300000, 'a');
    big[12345] = '\0';
    ASSERT_TRUE(ReadWholeFile(dir.Write("big", big), data, error));
    EXPECT_EQ(big, data);
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), data, error));
    EXPECT_FALSE(ReadWholeFile(dir.Path, data, error));
}

} // namespace

namespace {

// A dictionary path that names a FIFO or a device must neither block the
// reader nor be replaced by a plain file.
TEST(AtomicFile, NonRegularFilesAreNeitherReadNorReplaced) {
    TTempDir dir;
    std::string fifo = dir.File("words.fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    std::string data, error;
    EXPECT_FALSE(ReadWholeFile(fifo, data, error));
    EXPECT_FALSE(ReplaceFileContents(fifo, "x", error));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", data, error));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

} // namespace
