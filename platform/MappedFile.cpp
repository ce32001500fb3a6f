#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TMappedFile::~TMappedFile() {
    Close();
}

bool TMappedFile::Open(const std::string& path) {
    Close();
    // Non-blocking, so a FIFO in the file's place cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Every page is read at once by the checks that follow: one populate
    // costs far less than a page fault for each.
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return false;
    FData = data;
    FSize = size;
    return true;
}

void TMappedFile::Close() {
    if (FData) munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}
