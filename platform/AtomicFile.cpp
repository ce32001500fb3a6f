#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Our temporaries are ".<name>" + TempMarker + "<pid>-XXXXXX": no other
// program makes such a name, so a stale one is ours to remove.
const char* const TempMarker = ".lexora-tmp-";
// The first line of a rescue copy, before the old content.
const char* const RescueMagic = "lexora-rescue";

// The file a path finally names: symbolic links are followed, so the link
// itself survives and its target is the file replaced.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), target.data(), PATH_MAX);
        if (n < 0) return current;
        std::string link(target.data(), static_cast<size_t>(n));
        if (!link.empty() && link[0] == '/') {
            current = link;
        } else {
            auto slash = current.rfind('/');
            current =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    return current;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PWriteAll(int fd, std::string_view data) {
    off_t at = 0;
    while (!data.empty()) {
        ssize_t n = pwrite(fd, data.data(), data.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
        at += n;
    }
    return true;
}

bool ReadFd(int fd, std::string& data) {
    data.clear();
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        data.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

// Puts data in place as the whole content of the open file and flushes it.
bool Overwrite(int fd, std::string_view data) {
    return PWriteAll(fd, data) && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
           fdatasync(fd) == 0;
}

std::uint64_t ContentHash(std::string_view data) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : data)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

void SyncFolder(const std::string& folder) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

bool ProcessRunning(long pid) {
    return pid > 0 && pid <= INT_MAX && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Removes temporaries of ours for name whose writer is gone: its process no
// longer runs and nobody holds the lock every writer keeps on its temporary.
void RemoveStaleTemporariesIn(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + name + TempMarker;
    while (const dirent* entry = readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strncmp(entryName, prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(entryName + prefix.size(), &end, 10);
        if (end == entryName + prefix.size() || *end != '-' || ProcessRunning(pid)) continue;
        int fd = openat(dirfd(dir), entryName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entryName, 0);
        close(fd);
    }
    closedir(dir);
}

enum class TReplace { Done, Failed, InPlace };

// The temporary file + rename. InPlace when the folder refuses new files or
// the new file could not get the old one's owner and group. With keep, the
// new file stays open there, still locked.
TReplace ReplaceByRename(const std::string& target, const struct stat* old, std::string_view data,
                         std::string& error, int* keep = nullptr) {
    const std::string folder = FolderOf(target);
    std::string temp =
        folder + "/." + NameOf(target) + TempMarker + std::to_string(getpid()) + "-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int saved = errno;
        error = std::strerror(saved);
        return old && (saved == EACCES || saved == EPERM) ? TReplace::InPlace : TReplace::Failed;
    }
    // Held until the file is renamed or removed: a live temporary is never stale.
    flock(fd, LOCK_EX);
    auto fail = [&](int code, TReplace result) {
        close(fd);
        unlink(temp.c_str());
        error = std::strerror(code);
        return result;
    };
    mode_t mode = 0666 & ~[] {
        mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    if (old) {
        mode = old->st_mode & 07777;
        struct stat mine;
        if (fstat(fd, &mine) != 0) return fail(errno, TReplace::Failed);
        if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
            fchown(fd, old->st_uid, old->st_gid) != 0)
            return fail(errno, TReplace::InPlace);
    }
    // fchmod after fchown, which clears the set-id bits.
    if (!WriteAll(fd, data) || fchmod(fd, mode) != 0 || fsync(fd) != 0)
        return fail(errno, TReplace::Failed);
    if (rename(temp.c_str(), target.c_str()) != 0) return fail(errno, TReplace::Failed);
    if (keep)
        *keep = fd;
    else
        close(fd);
    SyncFolder(folder);
    return TReplace::Done;
}

// The rescue copy: magic, the new content's size and hash, then the old content.
std::string RescueHeader(std::string_view data) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %zu %016llx\n", RescueMagic, data.size(),
                  static_cast<unsigned long long>(ContentHash(data)));
    return line;
}

bool RewriteInPlace(const std::string& target, std::string_view data, std::string& error) {
    int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::string old;
    if (!ReadFd(fd, old)) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    if (old == data) {
        close(fd);
        return true;
    }
    const std::string rescue = SpareFileFor(target, "rescue", true);
    std::string rescueError;
    // The copy keeps the lock it was written under until the rewrite is over,
    // so no other process takes it for the remains of a crash.
    int rescueFd = -1;
    if (rescue.empty() || ReplaceByRename(rescue, nullptr, RescueHeader(data) + old, rescueError,
                                          &rescueFd) != TReplace::Done) {
        // Without a copy of the old content elsewhere, a crash could cut the file.
        error = rescue.empty() ? std::strerror(EACCES) : rescueError;
        close(fd);
        return false;
    }
    bool ok = Overwrite(fd, data);
    const int saved = errno;
    // The rescue copy stays for the next read only when the old content
    // could not be written back either.
    if (ok || Overwrite(fd, old)) unlink(rescue.c_str());
    close(rescueFd);
    close(fd);
    if (!ok) error = std::strerror(saved);
    return ok;
}

std::string HomeStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/lexora/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/lexora/";
    return "";
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view data, std::string& error) {
    if (path.empty()) {
        error = std::strerror(ENOENT);
        return false;
    }
    const std::string target = ResolveLinks(path);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    // Replacing a device, FIFO or folder with a plain file would destroy it.
    if (exists && !S_ISREG(old.st_mode)) {
        error = std::strerror(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    RemoveStaleTemporariesIn(FolderOf(target), NameOf(target));
    if (!exists) return ReplaceByRename(target, nullptr, data, error) == TReplace::Done;
    // The user's write protection holds even where the folder would allow a
    // replacement, and even for root.
    if ((old.st_mode & 0222) == 0) {
        error = std::strerror(EACCES);
        return false;
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A replacement would split the hard links.
    if (old.st_nlink > 1) return RewriteInPlace(target, data, error);
    switch (ReplaceByRename(target, &old, data, error)) {
    case TReplace::Done:
        return true;
    case TReplace::InPlace:
        return RewriteInPlace(target, data, error);
    case TReplace::Failed:
        break;
    }
    return false;
}

void RecoverInterruptedRewrite(const std::string& path) {
    if (path.empty()) return;
    const std::string target = ResolveLinks(path);
    const std::string rescue = SpareFileFor(target, "rescue", false);
    if (rescue.empty()) return;
    // A copy that a crash cut short was never the only one.
    RemoveStaleTemporariesIn(FolderOf(rescue), NameOf(rescue));
    struct stat info;
    if (stat(rescue.c_str(), &info) != 0) return;
    const int rescueFd = open(rescue.c_str(), O_RDONLY | O_CLOEXEC);
    if (rescueFd < 0) return;
    // Locked: its writer is still at work.
    if (flock(rescueFd, LOCK_EX | LOCK_NB) != 0) {
        close(rescueFd);
        return;
    }
    std::string copy;
    const bool read = ReadFd(rescueFd, copy);
    const auto eol = copy.find('\n');
    size_t size = 0;
    unsigned long long hash = 0;
    char magic[32] = {};
    if (!read || eol == std::string::npos ||
        std::sscanf(copy.c_str(), "%31s %zu %llx", magic, &size, &hash) != 3 ||
        std::strcmp(magic, RescueMagic) != 0) {
        close(rescueFd);
        return;
    }
    const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        std::string current;
        bool done = ReadFd(fd, current) && current.size() == size && ContentHash(current) == hash;
        if (!done) done = Overwrite(fd, std::string_view(copy).substr(eol + 1));
        close(fd);
        if (done) unlink(rescue.c_str());
    }
    close(rescueFd);
}

bool ReadWholeFile(const std::string& path, std::string& data, std::string& error) {
    data.clear();
    RecoverInterruptedRewrite(path);
    // Only regular files: a FIFO would block and a device never end.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read straight into the string; a file that grows meanwhile is read on.
    size_t size = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    data.resize(size + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) data.resize(data.size() * 2);
        ssize_t n = read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            close(fd);
            data.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    close(fd);
    return true;
}

void RemoveStaleTemporaries(const std::string& path) {
    if (path.empty()) return;
    const std::string target = ResolveLinks(path);
    RemoveStaleTemporariesIn(FolderOf(target), NameOf(target));
}

bool FileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string SpareFileFor(const std::string& path, const std::string& kind, bool create) {
    const std::string folder = HomeStateFolder();
    if (folder.empty() || path.empty()) return "";
    // The same file under any spelling of its path: the folder's real path.
    std::string absolute = path;
    char* real = realpath(FolderOf(path).c_str(), nullptr);
    if (real) {
        absolute = std::string(real) + "/" + NameOf(path);
        std::free(real);
    } else if (path[0] != '/') {
        std::error_code ec;
        absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    }
    if (create) {
        // The copies hold the user's data: the folder is the user's alone.
        std::error_code ec;
        std::filesystem::create_directories(FolderOf(folder.substr(0, folder.size() - 1)), ec);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
        if (access(folder.c_str(), W_OK | X_OK) != 0) return "";
    }
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(ContentHash(absolute)));
    // A name stays short: the file's own name, cut, and the path's hash.
    return folder + NameOf(absolute).substr(0, 100) + "-" + hash + "." + kind;
}

bool FolderWritable(const std::string& path) {
    return faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}
