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
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return false;
    // Huge pages where the kernel can give them (the file read in 2 MiB
    // pieces and mapped by them): the first touch of each small page costs
    // about a microsecond here, and lookups miss the TLB far less. Then every
    // page is mapped at once, since the checks that follow read them all:
    // one populate costs far less than a page fault for each.
    madvise(data, size, MADV_HUGEPAGE);
    if (madvise(data, size, MADV_POPULATE_READ) != 0) madvise(data, size, MADV_WILLNEED);
    FData = data;
    FSize = size;
    return true;
}

void TMappedFile::Close() {
    if (FData) munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}
