/*
 * Tests ReplaceFileContents and ReadWholeFile on real files in temporary folders. Replacing a file
 * must keep its mode, owner, group, hard links and symbolic links, and must leave the old content
 * and no temporary behind when the disk fills. Non-regular and write-protected files must be
 * refused. The AtomicFileTest fixture points XDG_STATE_HOME at a folder of its own, so Rescues can
 * list the rescue copies left by in-place rewrites and require them to be gone. Some tests run
 * only as root, drop privileges, fork children or SIGKILL a writer in the middle of a rewrite to
 * check what the next read finds.
 */
#include "platform/AtomicFile.h"

#include "tests/RestrictFileSize.h"
#include "tests/TempDir.h"
#include "tests/WithoutPrivileges.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // Exactly one entry in the folder means no temporary file was left beside words.dic.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

TEST(AtomicFile, FollowsSymbolicLinkToItsTarget) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    std::string target = dir.Write("real/words.dic", "old");
    // The relative link target resolves against the link's folder. The link must stay a link, and
    // its target must get the new content.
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
        // The scope ends the restriction before the old file is read back.
        TRestrictFileSize fullDisk(4);
        EXPECT_FALSE(ReplaceFileContents(path, std::string(4096, 'x'), error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("precious\r\n", TTempDir::Read(path));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

// Both a path into a missing folder and an empty path must return false.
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
    // A NUL byte in the middle must survive, so the read cannot stop at the first zero byte.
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
    // The FIFO must still be a FIFO, not replaced by a plain file. /dev/zero never ends, so
    // reading it must fail rather than run on.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", data, error));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path),
                               std::filesystem::directory_iterator()));
}

} // namespace

namespace {

// Sorted file names of a folder, so comparisons do not depend on directory order.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Rescue copies of in-place rewrites go to a state folder of the test's own.
class AtomicFileTest : public ::testing::Test {
protected:
    // The state folder is writable by any user, which the unprivileged run in OrdinaryUser needs
    // for its rescue copies. The 1 in setenv overwrites any value already in the environment.
    void SetUp() override {
        chmod(FState.Path.c_str(), 0777);
        chmod(FDir.Path.c_str(), 0755);
        setenv("XDG_STATE_HOME", FState.Path.c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // Rescue copies are expected in the lexora folder under the state folder. If that folder does
    // not exist, the result is an empty list.
    std::vector<std::string> Rescues() const {
        return std::filesystem::exists(FState.File("lexora")) ? Names(FState.File("lexora"))
                                                              : std::vector<std::string>();
    }

    TTempDir FState;
    TTempDir FDir;
};

struct TKeptCase {
    const char* Name;
    bool HardLink;
    bool OtherOwner;
};

void PrintTo(const TKeptCase& c, std::ostream* os) {
    *os << c.Name;
}

class KeepsTheFileTest : public AtomicFileTest, public ::testing::WithParamInterface<TKeptCase> {};

// A replacement made by root would belong to root, and one of a hard-linked
// file would leave the other names with the old content.
TEST_P(KeepsTheFileTest, KeepsOwnerGroupModeAndLinks) {
    const std::string path = FDir.Write("words.dic", "old\r\n");
    chmod(path.c_str(), 0620);
    if (GetParam().HardLink) {
        ASSERT_EQ(0, link(path.c_str(), FDir.File("other-name").c_str()));
    }
    if (GetParam().OtherOwner) {
        if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
    }
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    const std::vector<std::string> names = Names(FDir.Path);
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(path, "new, and longer\r\n", error)) << error;
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ("new, and longer\r\n", TTempDir::Read(path));
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    EXPECT_EQ(0620u, after.st_mode & 07777);
    // The same link count, and for the hard-linked case the same inode, show the file was
    // rewritten in place rather than replaced by a new one.
    EXPECT_EQ(before.st_nlink, after.st_nlink);
    if (GetParam().HardLink) {
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ("new, and longer\r\n", TTempDir::Read(FDir.File("other-name")));
    }
    // No new names in the folder and no rescue copies may remain after a successful rewrite.
    EXPECT_EQ(names, Names(FDir.Path));
    EXPECT_EQ(std::vector<std::string>(), Rescues());
}

INSTANTIATE_TEST_SUITE_P(Files, KeepsTheFileTest,
                         ::testing::Values(TKeptCase{"HardLinked", true, false},
                                           TKeptCase{"OwnedByAnotherUser", false, true},
                                           TKeptCase{"HardLinkedAndOwnedByAnother", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AtomicFileTest, WriteProtectedFileIsRefusedEvenInAWritableFolder) {
    const std::string path = FDir.Write("words.dic", "old\r\n");
    // A 0444 file must be refused with the EACCES message, even though the folder would allow
    // creating a replacement beside it.
    chmod(path.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(path, "new\r\n", error));
    EXPECT_EQ(std::strerror(EACCES), error);
    EXPECT_EQ("old\r\n", TTempDir::Read(path));
    EXPECT_EQ(std::vector<std::string>{"words.dic"}, Names(FDir.Path));
}

TEST_F(AtomicFileTest, RemovesOnlyItsOwnStaleTemporaries) {
    // A process that has ended leaves its pid free for a while.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string pid = std::to_string(dead);
    const std::string path = FDir.Write("words.dic", "old\r\n");
    // Of the files written here, only this one (a temporary of words.dic, from the dead pid,
    // unlocked) is missing from the expected list below. The others are held by a lock, carry this
    // process's pid, lack the lexora-tmp marker or belong to another file.
    FDir.Write(".words.dic.lexora-tmp-" + pid + "-Ab12Cd", "half a list");
    const std::string live = FDir.Write(".words.dic.lexora-tmp-" + pid + "-Xy34Zw", "written now");
    FDir.Write(".words.dic.lexora-tmp-" + std::to_string(getpid()) + "-Qr56St", "ours, running");
    FDir.Write(".words.dic.Ab12Cd", "an editor's");
    FDir.Write(".other.dic.lexora-tmp-" + pid + "-Ab12Cd", "another file's");
    // A writer in another pid namespace holds its temporary's lock.
    const int held = open(live.c_str(), O_RDONLY);
    // The exclusive lock stays held until close below, which comes after the replacement.
    ASSERT_EQ(0, flock(held, LOCK_EX));
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(path, "new\r\n", error)) << error;
    close(held);
    std::vector<std::string> expected = {
        ".other.dic.lexora-tmp-" + pid + "-Ab12Cd",
        ".words.dic.Ab12Cd",
        ".words.dic.lexora-tmp-" + pid + "-Xy34Zw",
        ".words.dic.lexora-tmp-" + std::to_string(getpid()) + "-Qr56St",
        "words.dic",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Names(FDir.Path));
}

// Folder and file as an ordinary user meets them: what can be written is,
// the old content survives every failure, and nothing is left behind.
TEST_F(AtomicFileTest, OrdinaryUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    const std::string folder = FDir.File("shared");
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0755);
    const std::string own = folder + "/own.dic";
    const std::string foreign = folder + "/foreign.dic";
    FDir.Write("shared/own.dic", "old\r\n");
    FDir.Write("shared/foreign.dic", "old\r\n");
    ASSERT_EQ(0, chown(own.c_str(), 65534, 65534));
    struct stat before;
    ASSERT_EQ(0, stat(own.c_str(), &before));

    // Each return code from 1 to 4 names the step that went wrong, and 0 means every step behaved.
    EXPECT_EQ(0, RunWithoutPrivileges([&] {
                  std::string error;
                  // Writable file, folder not writable: rewritten in place.
                  if (!ReplaceFileContents(own, "new, and longer\r\n", error)) return 1;
                  // A full disk in the middle of the rewrite puts the old content back.
                  TRestrictFileSize fullDisk(20);
                  // The restriction lasts to the end of the lambda, so the foreign write below
                  // also runs under it.
                  if (ReplaceFileContents(own, std::string(4096, 'x'), error)) return 2;
                  // Root's file, not writable for this user: refused.
                  if (ReplaceFileContents(foreign, "mine\r\n", error)) return 3;
                  return error == std::strerror(EACCES) ? 0 : 4;
              }));
    struct stat after;
    ASSERT_EQ(0, stat(own.c_str(), &after));
    // The same inode and owner show own.dic was rewritten in place. Its content is the first new
    // text, because the full-disk rewrite put it back.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(65534u, after.st_uid);
    EXPECT_EQ("new, and longer\r\n", TTempDir::Read(own));
    EXPECT_EQ("old\r\n", TTempDir::Read(foreign));
    EXPECT_EQ((std::vector<std::string>{"foreign.dic", "own.dic"}), Names(folder));
    EXPECT_EQ(std::vector<std::string>(), Rescues());
}

// A SIGKILL at any moment of in-place rewrites: the next read finds the old
// content or the new one, whole.
TEST_F(AtomicFileTest, KilledInPlaceRewriteIsRecoveredAtTheNextRead) {
    // 1 << 20 gives 1048576 'a' bytes, and 3 << 19 gives 1572864 'b' bytes plus CRLF. The sizes
    // differ, so the failure message shows which content was found.
    const std::string first(1 << 20, 'a');
    const std::string second = std::string(3 << 19, 'b') + "\r\n";
    const std::string path = FDir.Write("words.dic", first);
    // A second name forces the in-place rewrite, also for root.
    ASSERT_EQ(0, link(path.c_str(), FDir.File("twin").c_str()));
    // The fixed seed 7 makes the kill times repeat from run to run.
    std::mt19937 random(7);
    int recovered = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            // The child rewrites without end until it is killed. Even values of i write second,
            // and odd values write first.
            for (int i = 0;; ++i)
                ReplaceFileContents(path, i % 2 ? first : second, error);
        }
        // Waits 5000 µs plus 0 to 199999 µs before the kill.
        usleep(static_cast<useconds_t>(5000 + random() % 200000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // A round counts as recovered if the killed writer left a rescue copy. The read that
        // follows must restore the file whole and remove the copy.
        recovered += Rescues().empty() ? 0 : 1;
        std::string data, error;
        ASSERT_TRUE(ReadWholeFile(path, data, error)) << error;
        ASSERT_TRUE(data == first || data == second) << "round " << round << ": " << data.size();
        EXPECT_EQ(std::vector<std::string>(), Rescues());
    }
    // Most kills land during a rewrite, with its copy of the old content out.
    EXPECT_GT(recovered, 0);
}

} // namespace
