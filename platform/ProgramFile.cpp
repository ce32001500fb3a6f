/*
 * Finds the running program's own file through the /proc link, and tells whether a folder lies on
 * read-only storage, by its file-system type or its mount flag.
 */
#include "platform/ProgramFile.h"

#include <climits>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

std::string ProgramFilePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating null, so the string is built from the returned length; a
    // failure gives an empty string.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

bool IsOnReadOnlyMedium(const std::string& folder) {
    constexpr long Iso9660Magic = 0x9660;
    constexpr long UdfMagic = 0x15013346;
    struct statfs fs;
    if (statfs(folder.c_str(), &fs) == 0 &&
        (static_cast<long>(fs.f_type) == Iso9660Magic || static_cast<long>(fs.f_type) == UdfMagic))
        return true;
    struct statvfs vfs;
    return statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}
