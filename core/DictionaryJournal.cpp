#include "core/DictionaryJournal.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<TJournalRecord> ParseRecords(const std::string& text) {
    std::vector<TJournalRecord> records;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // No LF: a last line that a crash cut short.
        if (end == std::string::npos) break;
        const std::string_view line(text.data() + start, end - start);
        // A NUL is what a power cut may leave of a line that never reached the disk.
        if (!line.empty() && (line[0] == '+' || line[0] == '-') &&
            line.find('\0') == std::string_view::npos)
            records.push_back({line[0], std::string(line.substr(1))});
        start = end + 1;
    }
    return records;
}

std::string ReadFd(int fd) {
    std::string text;
    char buffer[16384];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void SyncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

TDictionaryJournal::TDictionaryJournal(const std::string& dicPath, bool forWriting) {
    if (dicPath.empty()) return;
    if (FolderWritable(dicPath)) {
        const auto slash = dicPath.rfind('/');
        FPath = slash == std::string::npos ? "." + dicPath + ".lexora-journal"
                                           : dicPath.substr(0, slash + 1) + "." +
                                                 dicPath.substr(slash + 1) + ".lexora-journal";
    } else {
        FPath = SpareFileFor(dicPath, "journal", forWriting);
    }
}

bool TDictionaryJournal::HasChanges() const {
    struct stat info;
    return !FPath.empty() && stat(FPath.c_str(), &info) == 0 && info.st_size > 0;
}

std::vector<TJournalRecord> TDictionaryJournal::ReadUnlocked() const {
    const int fd = FPath.empty() ? -1 : open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const std::string text = ReadFd(fd);
    close(fd);
    return ParseRecords(text);
}

bool TDictionaryJournal::Append(char op, const std::string& word) const {
    TLock lock(*this);
    return lock.Append(op, word);
}

TDictionaryJournal::TLock::TLock(const TDictionaryJournal& journal) : FJournal(journal) {
    if (journal.FPath.empty()) return;
    // A copy that held the lock may have removed the journal meanwhile; the
    // lock counts only on the file the path still names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd =
            open(journal.FPath.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) return;
        int locked;
        do
            locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat mine;
        struct stat named;
        if (locked == 0 && fstat(fd, &mine) == 0 && stat(journal.FPath.c_str(), &named) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            FFd = fd;
            return;
        }
        close(fd);
    }
}

TDictionaryJournal::TLock::~TLock() {
    if (FFd < 0) return;
    // An empty journal is no journal: nothing is left in the folder. Once
    // removed, the path may name another copy's new journal.
    struct stat info;
    if (!FRemoved && fstat(FFd, &info) == 0 && info.st_size == 0) unlink(FJournal.FPath.c_str());
    close(FFd);
}

std::vector<TJournalRecord> TDictionaryJournal::TLock::Read() const {
    return FFd < 0 ? std::vector<TJournalRecord>() : ParseRecords(ReadFd(FFd));
}

bool TDictionaryJournal::TLock::Append(char op, const std::string& word) {
    if (FFd < 0 || word.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
    struct stat info;
    const bool fresh = fstat(FFd, &info) == 0 && info.st_size == 0;
    std::string line = op + word + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = write(FFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A part of the line would read as a cut-short change; take it back.
            if (fstat(FFd, &info) == 0 && left < line.size())
                ftruncate(FFd, info.st_size - static_cast<off_t>(line.size() - left));
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (fdatasync(FFd) != 0) return false;
    // The journal's own name must survive a power cut too.
    if (fresh) SyncFolderOf(FJournal.FPath);
    return true;
}

void TDictionaryJournal::TLock::Remove() {
    if (FFd < 0) return;
    if (FRemoved || ftruncate(FFd, 0) != 0) return;
    unlink(FJournal.FPath.c_str());
    FRemoved = true;
}
