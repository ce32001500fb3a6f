#include "platform/MappedFile.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mappings a SIGBUS may come from: a file cut short under them (another
// program truncated or rewrote it in place). Read by the signal handler, so
// only atomics; a slot is taken and given back under the mutex.
struct TMapping {
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::size_t> Size{0};
    std::atomic<bool> Damaged{false};
};
constexpr std::size_t MaxMappings = 64;
TMapping Mappings[MaxMappings];
std::mutex MappingsMutex;
struct sigaction Previous;
std::once_flag HandlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TMapping& m : Mappings) {
        const std::uintptr_t begin = m.Begin.load(std::memory_order_acquire);
        const std::size_t size = m.Size.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address - begin >= size) continue;
        // The pages read as zeros from now on: no word is found in them, and
        // the owner reads the file again when it sees the mapping damaged.
        mmap(reinterpret_cast<void*>(begin), size, PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        m.Damaged.store(true, std::memory_order_release);
        return;
    }
    if ((Previous.sa_flags & SA_SIGINFO) && Previous.sa_sigaction) {
        Previous.sa_sigaction(signal, info, context);
        return;
    }
    if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(signal);
        return;
    }
    // Not ours: the fault happens again, with the default action.
    std::signal(SIGBUS, SIG_DFL);
}

void InstallHandler() {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &Previous);
}

TMapping* Register(void* data, std::size_t size) {
    std::call_once(HandlerInstalled, InstallHandler);
    const std::lock_guard lock(MappingsMutex);
    for (TMapping& m : Mappings) {
        if (m.Begin.load() != 0) continue;
        m.Damaged.store(false);
        m.Size.store(size, std::memory_order_release);
        m.Begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
        return &m;
    }
    return nullptr;
}

void Unregister(TMapping* m) {
    if (!m) return;
    const std::lock_guard lock(MappingsMutex);
    m->Begin.store(0, std::memory_order_release);
    m->Size.store(0, std::memory_order_release);
}

} // namespace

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
    // Only the pages a lookup touches are read, so a start that checks a
    // few words costs a few pages; huge pages where the kernel can give them.
    madvise(data, size, MADV_HUGEPAGE);
    FData = data;
    FSize = size;
    FMapping = Register(data, size);
    return true;
}

bool TMappedFile::Damaged() const {
    return FMapping &&
           static_cast<const TMapping*>(FMapping)->Damaged.load(std::memory_order_acquire);
}

void TMappedFile::Close() {
    Unregister(static_cast<TMapping*>(FMapping));
    FMapping = nullptr;
    if (FData) munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}
